#pragma once

// The store the day plays in: customers, products, the documents each
// terminal works on, and the tables and triggers that let the day log and
// slow its writes.

#include "store/Db.h"
#include "store/Plan.h"

namespace storeday {

void prepareStore(Db& db, int terminals, int salesEach, const Hostility& h);

} // namespace storeday
