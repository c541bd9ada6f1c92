#pragma once

// Private to the data layer: a select read a page at a time by its order,
// each page starting after the last row of the one before it, so that a row
// another writer inserts or deletes meanwhile shifts nothing.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace data::sql {

// One column of a select's ORDER BY.
struct OrderColumn {
    QString written;    // as the text writes it (qualified, quoted), for the condition
    QString name;       // the column's name as the server gives it (upper case unless quoted)
    // The server places nulls last in a descending order, where a condition
    // on the column would lose them: only a column that holds no null (one
    // of the key's) may be read by key descending.
    bool descending = false;
};

// A parsed select (placeholders written as ?) that reads the rows after a
// given row of its order: `text` adds, to the select's own condition, one
// that keeps only rows after that row in the order, and a limit. Its
// placeholders are the select's own, then one per entry of `boundary` (the
// index in `order` of the column whose value of the last row goes there),
// then the rows to read.
struct KeysetSelect {
    QString text;
    std::vector<OrderColumn> order;
    std::vector<int> boundary;
};

// Empty when the select is not ordered by plain columns alone, each
// ascending or descending (an expression, a position, a collation or a
// placement of nulls is not), or has a clause of its own after its
// condition that a condition cannot be added before (group by, having,
// union, plan), or limits or locks its rows.
std::optional<KeysetSelect> keysetSelect(const QString& parsedText);

} // namespace data::sql
