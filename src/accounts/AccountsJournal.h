#pragma once

// What the journal records of the current accounts' writes, for their
// queries' journalEntry: a firm added or changed, a payment.

#include <QString>

#include <optional>

#include "data/Database.h"

namespace accounts {

// "firma eklendi" with its name, or "firma değişti" with each detail
// changed, old → new. `key` is the write's operation key; empty: one is made.
std::optional<data::JournalEntry> firmEntry(const data::RowChange& change, const QString& key = {});

// "ödeme" with its amount, side, kind and date.
std::optional<data::JournalEntry> paymentEntry(const data::RowChange& change);

} // namespace accounts
