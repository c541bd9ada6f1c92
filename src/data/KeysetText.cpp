#include "data/KeysetText.h"

#include <QRegularExpression>

#include "data/SqlText.h"

namespace data::sql {

namespace {

// The positions of `word` (a keyword or two, as a pattern) in `code` that
// are outside every parenthesis.
std::vector<qsizetype> topLevel(const QString& code, const QRegularExpression& word) {
    std::vector<int> depth(static_cast<size_t>(code.size()) + 1, 0);
    int d = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] == QLatin1Char('('))
            ++d;
        else if (code[i] == QLatin1Char(')'))
            --d;
        depth[static_cast<size_t>(i) + 1] = d;
    }
    std::vector<qsizetype> out;
    auto it = word.globalMatch(code);
    while (it.hasNext()) {
        const auto m = it.next();
        if (depth[static_cast<size_t>(m.capturedStart())] == 0)
            out.push_back(m.capturedStart());
    }
    return out;
}

QRegularExpression keyword(const char* pattern) {
    return QRegularExpression(QStringLiteral("\\b(?:%1)\\b").arg(QLatin1String(pattern)),
                              QRegularExpression::CaseInsensitiveOption);
}

QString unquoted(const QString& part) {
    if (part.startsWith(QLatin1Char('"')))
        return part.mid(1, part.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return part.toUpper();
}

// The rows beyond the boundary's value of `c` in its direction, or at it
// too. A descending column's bound only filters: the server cannot walk an
// ascending index backwards, and would instead read the index's whole
// range below the bound, the whole table near the top, to intersect it
// with the select's own index; "is true" keeps the index out and the rows
// the same.
QString bound(const OrderColumn& c, bool orAt) {
    const QString op = QLatin1Char(c.descending ? '<' : '>') + (orAt ? QStringLiteral("=") : QString());
    if (!c.descending)
        return QStringLiteral("%1 %2 ?").arg(c.written, op);
    return QStringLiteral("(%1 %2 ?) is true").arg(c.written, op);
}

// The condition that keeps the rows after the boundary row, for columns
// from `from` on: the first column's bound stands alone in front, so that
// the server can start an index on it there.
QString after(const std::vector<OrderColumn>& order, size_t from, std::vector<int>& boundary) {
    const OrderColumn& c = order[from];
    boundary.push_back(static_cast<int>(from));
    if (from + 1 == order.size())
        return bound(c, false);
    boundary.push_back(static_cast<int>(from));
    const QString rest = after(order, from + 1, boundary);
    return QStringLiteral("(%1 or (%2 = ? and %3))").arg(bound(c, false), c.written, rest);
}

} // namespace

std::optional<KeysetSelect> keysetSelect(const QString& parsedText) {
    static const QRegularExpression name(QStringLiteral(
        "^\\s*((?:[A-Za-z_][A-Za-z0-9_$]*|\"(?:[^\"]|\"\")+\")(?:\\s*\\.\\s*(?:[A-Za-z_][A-Za-z0-9_$]*|\"(?:[^\"]|\"\")+\"))?)"
        "\\s*(asc|ascending|desc|descending)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderBy = keyword("order\\s+by");
    static const QRegularExpression where = keyword("where");
    static const QRegularExpression clash = keyword("group\\s+by|having|union|plan|collate|nulls");
    static const QStringList reserved = {QStringLiteral("ASC"), QStringLiteral("ASCENDING"), QStringLiteral("DESC"),
                                         QStringLiteral("DESCENDING")};

    if (pagedSelect(parsedText).isEmpty())
        return std::nullopt;
    const QString text = trimStatement(parsedText);
    const QString code = codeOnly(text);
    const std::vector<qsizetype> orders = topLevel(code, orderBy);
    if (orders.size() != 1 || !topLevel(code, clash).empty())
        return std::nullopt;
    const qsizetype orderAt = orders.front();
    // Only the ORDER BY's own list is read by name: the code with quoted
    // names kept, since they may be among its columns.
    const QString list = codeOnly(text, true).mid(orderAt).section(QRegularExpression(QStringLiteral("\\s+")), 2);
    KeysetSelect out;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const auto m = name.match(item);
        if (!m.hasMatch())
            return std::nullopt;
        OrderColumn column;
        column.written = m.captured(1);
        const QString last = column.written.section(QLatin1Char('.'), -1).trimmed();
        if (reserved.contains(last.toUpper()))
            return std::nullopt;
        column.name = unquoted(last);
        column.descending = m.captured(2).startsWith(QLatin1String("desc"), Qt::CaseInsensitive);
        out.order.push_back(column);
    }
    if (out.order.empty())
        return std::nullopt;

    QString condition = after(out.order, 0, out.boundary);
    if (out.order.size() > 1) {
        out.boundary.insert(out.boundary.begin(), 0);
        condition = QStringLiteral("%1 and %2").arg(bound(out.order.front(), true), condition);
    }
    std::vector<qsizetype> wheres;
    for (qsizetype at : topLevel(code, where))
        if (at < orderAt)
            wheres.push_back(at);
    // On lines of their own, so that a comment ending a line ends no more.
    QString head;
    if (wheres.empty()) {
        head = text.left(orderAt) + QStringLiteral("\nwhere ") + condition + QLatin1Char('\n');
    } else {
        const qsizetype condAt = wheres.back() + 5;
        head = text.left(condAt) + QStringLiteral(" (") + text.mid(condAt, orderAt - condAt) +
               QStringLiteral("\n) and ") + condition + QLatin1Char('\n');
    }
    out.text = head + text.mid(orderAt) + QStringLiteral("\nfetch first ? rows only");
    return out;
}

} // namespace data::sql
