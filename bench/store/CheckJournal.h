#pragma once

// The terminal's journal after the day, held against what it records: the
// row of a write goes in with the write, so every stored write of a
// terminal has its row, a write that was not stored has none, and every
// row's key is its own.

#include "store/Db.h"
#include "store/Desktop.h"
#include "store/Findings.h"
#include "store/Results.h"

namespace storeday {

void checkJournal(Db& db, const Results& r, const Desktop& desk, Findings& f);

} // namespace storeday
