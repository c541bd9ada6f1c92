#pragma once

// The check against faults made on purpose (BENCH_TAMPER): after the day,
// before the check, each case spoils one thing as a faulty writer would,
// and the check must find it by its kind.

#include "store/Db.h"
#include "store/Findings.h"

namespace storeday {

void tamper(Db& db);
// Prints each case found or missed; returns the cases missed.
int missedTampers(const Findings& f);

} // namespace storeday
