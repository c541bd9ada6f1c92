#pragma once

// The terminal's journal: a row for every write of the terminal, written in
// the same statement or transaction as the write it records, so that both
// are stored or neither. Each row carries an operation key made before the
// write is sent: after an answer lost on the way back, finding the key tells
// exactly whether the write was stored, where the written values alone
// could not tell it from the same change made by someone else meanwhile.
//
// The table belongs to the store's admin, who makes it once (db/journal.sql);
// the terminal never changes the schema. Without it nothing is journaled and
// every write goes on as before.

#include <QHash>
#include <QString>

#include "data/Database.h"

namespace data {

class Journal {
public:
    explicit Journal(Connection& connection) : conn_(connection) {}

    // The table, as the store's admin makes it.
    static const QString Table;

    // A new operation key: 16 random bytes, in hex.
    static QString newKey();

    // Who writes, on which handheld: stored with every row of the
    // connection.
    void setOrigin(const QString& user, const QString& handheld);

    // Whether the store has the journal. Asked once per database and
    // program run; the first answer that it has none is logged.
    bool on();

    // Writes `entry` on the connection's transaction, to be committed with
    // the write it records; nothing when the journal is off. A text too long
    // for its column is refused (tk::AppError), never cut.
    void write(const JournalEntry& entry);

    // For a write that is one execute block, so that the journal's row
    // goes in the same statement: the block's further inputs (", ..."
    // to follow its own), its insert, run when `condition` holds, with
    // some values given by the block (a column to the variable that holds
    // it, ":o_id"), and the values for them. All empty when off.
    QString blockInputs();
    QString blockInsert(const QString& condition, const QHash<QString, QString>& fromBlock = {});
    void bind(Query& block, const JournalEntry& entry);

    // Whether the write of `key` is stored: asked of the database, on a new
    // attachment when the link was lost, after an answer that went missing.
    bool stored(const QString& key);

private:
    void check(const JournalEntry& entry) const;
    Connection& conn_;
};

} // namespace data
