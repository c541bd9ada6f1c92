#pragma once

// Private to the data layer: writing the statements that send a query's
// cached changes to its table, when the query was given none of its own.
// Texts and values only; running them is the query's business.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "data/Database.h"

namespace data::sql {

// A column of the select's table as the result holds it for one row, in the
// order of the result (a column the select reads twice comes twice).
struct ChangeColumn {
    QString name;       // the table's column, as stored
    bool blob = false;  // compared in no where-clause: the server cannot
    QVariant value;     // what the row holds now
    QVariant original;  // what was read from the server
};

// A statement with ? placeholders and the values they take, in order.
struct ChangeStatement {
    QString text;
    std::vector<QVariant> values;
};

// `keys` are the table's key columns, in the key's order. Unless the result
// holds every one of them, the statements make do without a key: a row is
// then found by all its columns, and an insert asks for nothing back.

// Inserts the columns that are not null (default values when none is),
// returning the key columns.
ChangeStatement insertStatement(const QString& table, const std::vector<ChangeColumn>& columns,
                                const QStringList& keys);

// Sets the changed columns of the row found as `mode` says; no text when
// nothing changed.
ChangeStatement updateStatement(const QString& table, const std::vector<ChangeColumn>& columns,
                                const QStringList& keys, UpdateMode mode);

// Deletes the row found as `mode` says, by its original values.
ChangeStatement deleteStatement(const QString& table, const std::vector<ChangeColumn>& columns,
                                const QStringList& keys, UpdateMode mode);

// An insert written out in full, asking for `keys` back unless there are
// none. `storedNames`: the keys come from the system tables, where a plain
// name is kept in upper case only.
QString withReturning(const QString& insert, const QStringList& keys, bool storedNames);

} // namespace data::sql
