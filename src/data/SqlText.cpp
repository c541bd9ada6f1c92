/*
 * Reads SQL statement texts with one scanner, walk, which tells code apart from literals, quoted
 * names and comments. parseParams, replacePlaceholders and codeOnly run it with callbacks of their
 * own, and the keyword searches apply their regular expressions to what codeOnly returns. codeOnly
 * gives one character for each one it reads, so a position found in its result also holds in the
 * original text; placeholdersEnd and scriptStatements depend on that.
 */
#include "data/SqlText.h"

#include <QRegularExpression>

namespace data::sql {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// $ may follow in a name but not start it, so :A$B is one name and :$A is no placeholder.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QChar closingOf(QChar open) {
    switch (open.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    case '<':
        return QLatin1Char('>');
    default:
        // A character without a partner closes itself: q'!it's!' ends at the second ! because a
        // quote follows it.
        return open;
    }
}

// Walks the text, calling `code` for each character outside literals, quoted
// names and comments, and `skipped` for each character inside them (with the
// character that opened them: ' " q - /). `code` may consume more characters
// by advancing the index it is given.
template <class Code, class Skipped>
void walk(const QString& s, Code code, Skipped skipped) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    QChar kind;
    // The end may lie past the text, as it does for an unclosed literal; it is clipped to n, so
    // the callers add the length of the closing mark without checking.
    auto skipTo = [&](qsizetype end) {
        for (; i < end && i < n; ++i)
            skipped(i, kind);
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        kind = c;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // In 'it''s' the two middle quotes are stepped over together and the scan stops at the
            // last one. An unclosed quote runs to the end of the text.
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {  // doubled quote inside
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            skipTo(j + 1);
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n &&
                   (i == 0 || !isNameChar(s[i - 1]))) {
            // The check of the character before keeps a name that ends in q from opening such a
            // literal. A lone quote inside ends nothing; only the closing character followed by a
            // quote does.
            const QChar close = closingOf(s[i + 2]);
            qsizetype j = i + 3;
            while (j + 1 < n && !(s[j] == close && s[j + 1] == QLatin1Char('\'')))
                ++j;
            skipTo(j + 2);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The newline is not part of the comment: it reaches `code` on the next round.
            qsizetype j = s.indexOf(QLatin1Char('\n'), i);
            skipTo(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
            skipTo(j < 0 ? n : j + 2);
        } else {
            // `code` has to advance i by at least one, or this loop never ends.
            code(i);
        }
    }
}

} // namespace

namespace {
// Where the body of an "execute block" begins: its values are bound in the
// parameter list before it, while in the body a colon marks the block's own
// variables. The end of the text for any other statement.
qsizetype placeholdersEnd(const QString& s) {
    static const QRegularExpression head(QStringLiteral("^\\s*execute\\s+block\\b\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A comment before the statement is blank here, so the anchored pattern still finds the words
    // after it.
    const QString code = codeOnly(s);
    const QRegularExpressionMatch m = head.match(code);
    if (!m.hasMatch())
        return s.size();
    qsizetype i = m.capturedEnd();
    if (i >= code.size() || code[i] != QLatin1Char('('))
        return i;
    // Depth allows for nested brackets such as numeric(10,2). In "execute block (x int = :X) as"
    // the list opens at 14 and closes at 25, so the result is 26. A list that never closes gives
    // the end of the text.
    int depth = 0;
    for (; i < code.size(); ++i) {
        if (code[i] == QLatin1Char('('))
            ++depth;
        else if (code[i] == QLatin1Char(')') && --depth == 0)
            return i + 1;
    }
    return s.size();
}
} // namespace

Parsed parseParams(const QString& s) {
    Parsed out;
    out.text.reserve(s.size());
    const qsizetype end = placeholdersEnd(s);
    walk(
        s,
        [&](qsizetype& i) {
            const QChar c = s[i];
            const qsizetype n = s.size();
            // From here on neither :NAME nor ? adds to names; the text is copied as it stands.
            if (i >= end) {
                out.text += c;
                ++i;
                return;
            }
            if (c == QLatin1Char(':') && i + 1 < n) {
                const QChar next = s[i + 1];
                if (isNameStart(next)) {
                    qsizetype j = i + 1;
                    while (j < n && isNameChar(s[j]))
                        ++j;
                    // "a = :id and b = ?" gives the text "a = ? and b = ?" and the names "ID" and
                    // "".
                    out.names << s.mid(i + 1, j - i - 1).toUpper();
                    out.text += QLatin1Char('?');
                    i = j;
                    return;
                }
                // The colon arrives before its quote, so the name is taken here before walk can
                // skip it as a quoted name. Its case is kept. Without a closing quote the colon is
                // copied and walk skips the rest.
                if (next == QLatin1Char('"')) {
                    const qsizetype j = s.indexOf(QLatin1Char('"'), i + 2);
                    if (j > 0) {
                        out.names << s.mid(i + 2, j - i - 2);
                        out.text += QLatin1Char('?');
                        i = j + 1;
                        return;
                    }
                }
            }
            // The empty name keeps names in step with the question marks in the text.
            if (c == QLatin1Char('?'))
                out.names << QString();
            out.text += c;
            ++i;
        },
        [&](qsizetype i, QChar) { out.text += s[i]; });
    return out;
}

QString replacePlaceholders(const QString& s, const QStringList& replacements) {
    QString out;
    out.reserve(s.size());
    qsizetype placeholder = 0;
    walk(
        s,
        [&](qsizetype& i) {
            if (s[i] == QLatin1Char('?')) {
                // The count moves on even where the ? stays. value() gives an empty string past
                // the end of the list, so a short list leaves the later placeholders alone.
                const QString with = replacements.value(placeholder++);
                out += with.isEmpty() ? QStringLiteral("?") : with;
            } else {
                out += s[i];
            }
            ++i;
        },
        [&](qsizetype i, QChar) { out += s[i]; });
    return out;
}

QStringList paramNames(const QString& text) {
    QStringList out;
    // The spelling met first is kept: :"Id" followed by :ID yields just Id.
    for (const QString& name : parseParams(text).names)
        if (!name.isEmpty() && !out.contains(name, Qt::CaseInsensitive))
            out << name;
    return out;
}

QString codeOnly(const QString& s, bool keepQuotedNames) {
    QString out;
    out.reserve(s.size());
    walk(
        s,
        [&](qsizetype& i) {
            out += s[i];
            ++i;
        },
        [&](qsizetype i, QChar kind) {
            // The quotes are kept along with the name, so the patterns can recognise a quoted name
            // by them.
            out += keepQuotedNames && kind == QLatin1Char('"') ? s[i] : QLatin1Char(' ');
        });
    return out;
}

std::vector<QString> scriptStatements(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral("^set\\s+term\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString code = codeOnly(script);
    std::vector<QString> out;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    while (start < script.size()) {
        // The terminator is never empty, since the pattern above takes at least one character, so
        // start moves forward on every round.
        qsizetype end = code.indexOf(terminator, start);
        const qsizetype next = end < 0 ? script.size() : end + terminator.size();
        if (end < 0)
            end = script.size();
        const QString words = code.mid(start, end - start).simplified();
        const QString statement = script.mid(start, end - start).trimmed();
        start = next;
        if (words.isEmpty())
            continue;
        // With ; in force, "set term ^ ;" is cut to "set term ^" and makes ^ the terminator; later
        // "set term ; ^" is cut at the ^ and brings ; back.
        if (const auto m = setTerm.match(words); m.hasMatch())
            terminator = m.captured(1);
        else
            out.push_back(statement);
    }
    return out;
}

bool hasReturning(const QString& text) {
    static const QRegularExpression re(QStringLiteral("\\breturning\\b"), QRegularExpression::CaseInsensitiveOption);
    return re.match(codeOnly(text)).hasMatch();
}

std::vector<CastPrecision> castPrecisions(const QString& text) {
    // The two closing brackets end the type and the cast, and the name must follow directly:
    // "cast(x as numeric(10,2)) as total" gives TOTAL with 10, while a cast followed by a comma or
    // an operator gives nothing.
    static const QRegularExpression re(
        QStringLiteral("\\bas\\s+(?:numeric|decimal)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\)\\s*\\)"
                       "\\s*(?:as\\s+)?(\"(?:[^\"]|\"\")+\"|[A-Za-z_][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // A cast compared in a condition, or one with no name of its own, is
    // followed by a keyword, not by the name of a result column.
    static const QStringList keywords = {
        QStringLiteral("FROM"),  QStringLiteral("WHERE"), QStringLiteral("AND"),    QStringLiteral("OR"),
        QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("UNION"),
        QStringLiteral("JOIN"),  QStringLiteral("INTO"),  QStringLiteral("IS"),     QStringLiteral("NOT"),
        QStringLiteral("IN"),    QStringLiteral("LIKE"),  QStringLiteral("ROWS"),   QStringLiteral("PLAN")};
    std::vector<CastPrecision> out;
    auto it = re.globalMatch(codeOnly(text, true));
    while (it.hasNext()) {
        const auto m = it.next();
        QString name = m.captured(2);
        if (name.startsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        else if (keywords.contains(name.toUpper()))
            continue;
        else
            name = name.toUpper();
        out.push_back({name, m.captured(1).toInt()});
    }
    return out;
}

QString insertTable(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:update\\s+or\\s+)?insert\\s+into\\s+(\"(?:[^\"]|\"\")+\"|[A-Za-z_][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // The match is anchored, so an insert further inside the text, as in the body of a block, does
    // not count.
    const auto m = re.match(codeOnly(text, true));
    if (!m.hasMatch())
        return {};
    const QString raw = m.captured(1);
    if (raw.startsWith(QLatin1Char('"')))
        return raw.mid(1, raw.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return raw.toUpper();
}

QString pagedSelect(const QString& parsedText) {
    static const QRegularExpression plainSelect(QStringLiteral("^\\s*(select|with)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    // A clause of its own that limits or skips rows would clash with the
    // page's; one that locks rows has to read them in one go.
    static const QRegularExpression ownLimit(QStringLiteral("\\b(first|skip|rows|offset|fetch|lock|update)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Trimmed first, so that the page clause does not land behind a semicolon.
    const QString text = trimStatement(parsedText);
    const QString code = codeOnly(text);
    // Whole words count anywhere in the code, subselects included: first_name passes, and so does
    // a quoted "FIRST", which is blanked, but an inner "rows" rules paging out.
    if (!plainSelect.match(code).hasMatch() || ownLimit.match(code).hasMatch())
        return {};
    return text + pageClause(QStringLiteral("?"), QStringLiteral("?"));
}

QString pageClause(const QString& skip, const QString& rows) {
    // The two-argument arg fills both marks in one pass, so a % inside skip is not taken for a
    // mark.
    return QStringLiteral("\noffset %1 rows fetch next %2 rows only").arg(skip, rows);
}

QString trimStatement(const QString& text) {
    qsizetype end = text.size();
    // Blanks and semicolons may alternate: "select 1 ; ;" becomes "select 1".
    while (end > 0 && (text[end - 1].isSpace() || text[end - 1] == QLatin1Char(';')))
        --end;
    return text.left(end);
}

// A quote inside is doubled, so a"b becomes "a""b". The case is kept, so the name has to be given
// as the server stores it.
QString quoteIdent(const QString& name) {
    QString n = name;
    n.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace data::sql
