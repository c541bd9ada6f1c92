#pragma once

// Private to the data layer: reading statement texts the way the server will,
// so that :NAME placeholders inside string literals, quoted names and
// comments are left alone.

#include <QString>
#include <QStringList>

#include <vector>

namespace data::sql {

struct Parsed {
    QString text;        // the statement with every :NAME replaced by ?
    QStringList names;   // one per placeholder, in order, upper case ("" for a bare ?)
};

// Replaces :NAME (letters, digits, _ and $; or :"quoted") outside string
// literals ('it''s', q'{..}'), quoted names ("a b") and comments (-- and /* */).
Parsed parseParams(const QString& text);

// A parsed text (placeholders written as ?) with the placeholder at position
// i (0-based, in order of appearance) replaced by replacements[i] when that
// is not empty; "?" inside literals, quoted names and comments is no
// placeholder and stays.
QString replacePlaceholders(const QString& parsedText, const QStringList& replacements);

// The distinct names of parseParams(text).names, in order of first appearance.
QStringList paramNames(const QString& text);

// The text with literals, quoted names (unless kept) and comments blanked
// out (same length), for keyword searches.
QString codeOnly(const QString& text, bool keepQuotedNames = false);

// Whether the statement has a RETURNING clause (outside literals and comments).
bool hasReturning(const QString& text);

// The declared precision of every result column a select casts to an exact
// numeric ("cast(x as numeric(10,2)) alias"), by the column's name as the
// server gives it (upper case unless quoted). The server describes such a
// column by its storage alone, which holds far more digits than declared.
struct CastPrecision {
    QString column;
    int precision = 0;
};
std::vector<CastPrecision> castPrecisions(const QString& text);

// The table of an "insert into T ..." statement, as the server stores its
// name (upper case unless quoted); empty when the text is no insert.
QString insertTable(const QString& text);

// A parsed select (placeholders written as ?) made to read one page of its
// rows: two more placeholders follow the last of the text's own, for the rows
// to skip and the rows to read. Empty when the text is no plain select, or
// already limits, skips or locks its rows, and must be read as written.
QString pagedSelect(const QString& parsedText);

// The clause that makes a select read one page, with `skip` and `rows` as its
// placeholders ("?" or ":NAME"), on a line of its own so that a comment
// ending the select ends no more.
QString pageClause(const QString& skip, const QString& rows);

// The text without trailing blanks and semicolons.
QString trimStatement(const QString& text);

// "NAME" quoted for dialect 3.
QString quoteIdent(const QString& name);

// The statements of a script written for isql, in order, each without its
// terminator. "set term X" changes the terminator from the next statement on
// and is consumed here, so that the bodies of triggers and blocks come out
// whole; a terminator inside a literal, quoted name or comment ends nothing.
// A last statement without a terminator is kept; text that is only blanks
// and comments is dropped.
std::vector<QString> scriptStatements(const QString& script);

} // namespace data::sql
