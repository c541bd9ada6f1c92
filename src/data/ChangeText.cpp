/*
 * Builds the statements that write one row back: a text with "?" marks and the values to bind to
 * them. The key names are first matched to columns, then a condition on the row's original values
 * is made from the key, the changed columns or all comparable ones, as the update mode asks. Marks
 * are matched to values by position, so each value must be appended in the order its mark enters
 * the text. withReturning() stands apart: it extends an insert that the caller already has.
 */
#include "data/ChangeText.h"

#include <QRegularExpression>

#include <algorithm>

#include "data/FbApi.h"
#include "data/SqlText.h"

namespace data::sql {

namespace {

// Nulls are settled before the comparison: two nulls are the same, a null and a value differ.
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = fb::isNullValue(a), bn = fb::isNullValue(b);
    if (an || bn)
        return an == bn;
    return a == b;
}

// Where each key column sits among the columns; empty unless every one is
// there.
std::vector<size_t> keyColumns(const std::vector<ChangeColumn>& columns, const QStringList& keys) {
    std::vector<size_t> out;
    for (const QString& k : keys) {
        const auto it = std::find_if(columns.begin(), columns.end(), [&](const ChangeColumn& c) {
            return c.name.compare(k, Qt::CaseInsensitive) == 0;
        });
        // One missing key column discards the whole key: with keys ID and LINE but no LINE column,
        // a condition on ID alone could match several rows.
        if (it == columns.end())
            return {};
        out.push_back(static_cast<size_t>(it - columns.begin()));
    }
    return out;
}

QString columnName(const ChangeColumn& c) { return quoteIdent(c.name); }

// The condition that finds the row, its values appended to `values`. With
// no key, or when asked to, by every column the server can compare: a row
// someone else changed meanwhile is then not found.
QString where(const std::vector<ChangeColumn>& columns, const std::vector<size_t>& keyCols,
              const std::vector<size_t>& changedCols, UpdateMode mode, std::vector<QVariant>& values) {
    std::vector<size_t> by;
    if (mode == UpdateMode::WhereKeyOnly && !keyCols.empty()) {
        by = keyCols;
    } else if (mode == UpdateMode::WhereChanged && !keyCols.empty()) {
        by = keyCols;
        // A key column that was itself changed is already in the list and isn't added twice: key 0
        // with changes in 0 and 2 gives 0, 2.
        for (size_t c : changedCols)
            if (std::find(by.begin(), by.end(), c) == by.end())
                by.push_back(c);
    } else {
        for (size_t c = 0; c < columns.size(); ++c)
            if (!columns[c].blob)
                by.push_back(c);
    }
    QStringList parts;
    for (size_t c : by) {
        // With "=" a null never matches, not even another null, and a row with a null in such a
        // column would not be found.
        parts << columnName(columns[c]) + QStringLiteral(" is not distinct from ?");
        // The original value, since the stored row still holds it; this also finds a row whose key
        // is being changed.
        values.push_back(columns[c].original);
    }
    return parts.join(QStringLiteral(" and "));
}

// A key column as written in a RETURNING clause: a plain name as it is
// (unquoted names match without regard to case), anything else quoted.
QString keyName(const QString& k, bool stored) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    // An unquoted name is folded to upper case by the server, so a stored name such as "Id" must
    // be quoted, while "ID" can stay plain.
    const bool asIs = plain.match(k).hasMatch() && (!stored || k == k.toUpper());
    return asIs ? k : quoteIdent(k);
}

} // namespace

ChangeStatement insertStatement(const QString& table, const std::vector<ChangeColumn>& columns,
                                const QStringList& keys) {
    ChangeStatement out;
    QStringList names, marks;
    // Null columns are left out rather than sent as null, which lets the server apply their
    // defaults.
    for (const ChangeColumn& c : columns)
        if (!fb::isNullValue(c.value)) {
            names << columnName(c);
            marks << QStringLiteral("?");
            out.values.push_back(c.value);
        }
    out.text = names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(quoteIdent(table))
                               : QStringLiteral("insert into %1 (%2) values (%3)")
                                     .arg(quoteIdent(table), names.join(QStringLiteral(", ")),
                                          marks.join(QStringLiteral(", ")));
    // The key is asked back so that values the server filled in can be read; with an incomplete
    // key the clause is left off.
    QStringList returning;
    for (size_t c : keyColumns(columns, keys))
        returning << columnName(columns[c]);
    if (!returning.isEmpty())
        out.text += QStringLiteral(" returning ") + returning.join(QStringLiteral(", "));
    return out;
}

ChangeStatement updateStatement(const QString& table, const std::vector<ChangeColumn>& columns,
                                const QStringList& keys, UpdateMode mode) {
    ChangeStatement out;
    std::vector<size_t> changedCols;
    for (size_t c = 0; c < columns.size(); ++c)
        if (!sameValue(columns[c].value, columns[c].original))
            changedCols.push_back(c);
    // An empty text tells the caller that there is nothing to write.
    if (changedCols.empty())
        return out;
    QStringList sets;
    for (size_t c : changedCols) {
        sets << columnName(columns[c]) + QStringLiteral(" = ?");
        out.values.push_back(columns[c].value);
    }
    // Called after the loop because it appends to the same list: for "set A = ? where ID is not
    // distinct from ?" the values are the new A, then the old ID.
    const QString cond = where(columns, keyColumns(columns, keys), changedCols, mode, out.values);
    out.text = QStringLiteral("update %1 set %2").arg(quoteIdent(table), sets.join(QStringLiteral(", ")));
    if (!cond.isEmpty())
        out.text += QStringLiteral(" where ") + cond;
    return out;
}

ChangeStatement deleteStatement(const QString& table, const std::vector<ChangeColumn>& columns,
                                const QStringList& keys, UpdateMode mode) {
    ChangeStatement out;
    // Nothing counts as changed in a deletion, so with a key WhereChanged gives the same condition
    // as WhereKeyOnly.
    const QString cond = where(columns, keyColumns(columns, keys), {}, mode, out.values);
    out.text = QStringLiteral("delete from %1").arg(quoteIdent(table));
    if (!cond.isEmpty())
        out.text += QStringLiteral(" where ") + cond;
    return out;
}

QString withReturning(const QString& insert, const QStringList& keys, bool storedNames) {
    if (keys.isEmpty())
        return insert;
    QStringList returning;
    for (const QString& k : keys)
        returning << keyName(k, storedNames);
    // The line break keeps the clause out of a "--" comment that might end the insert.
    return trimStatement(insert) + QStringLiteral("\nreturning ") + returning.join(QStringLiteral(", "));
}

} // namespace data::sql
