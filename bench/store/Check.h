#pragma once

// The whole database after the day, held against what the clerks were told
// and what the desktop did.

#include "store/Db.h"
#include "store/Desktop.h"
#include "store/Findings.h"
#include "store/Results.h"

namespace storeday {

// Prints the findings; returns the number of inconsistencies.
int check(Db& db, const Results& r, const Desktop& desk, Findings& f);

} // namespace storeday
