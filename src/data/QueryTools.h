#pragma once

// Small steps that screens take on their queries in the same way.

#include <initializer_list>
#include <vector>

#include "data/Database.h"
#include "toolkit/Regional.h"

namespace data {

// Moves to the row whose `keyField` holds `key`; false when no row does.
inline bool locate(Query& q, const QString& keyField, qint64 key) {
    for (q.first(); !q.eof(); q.next()) {
        if (!q.fieldByName(keyField).isNull() && q.fieldByName(keyField).asInteger() == key)
            return true;
    }
    return false;
}

// The sum of an amount column over every row, each added at four places
// (tk::addAmount), so that 0,1 + 0,2 comes to exactly 0,3. Leaves the query
// after its last row.
inline double sumAmounts(Query& q, const char* field) {
    double total = 0;
    for (q.first(); !q.eof(); q.next())
        total = tk::addAmount(total, q.field(field).asFloat());
    return total;
}

// Suspends the controls bound to the queries until the scope ends, however
// it ends.
class SuspendedControls {
public:
    explicit SuspendedControls(std::initializer_list<Query*> queries) : queries_(queries) {
        for (Query* q : queries_)
            q->disableControls();
    }
    ~SuspendedControls() {
        for (Query* q : queries_)
            q->enableControls();
    }
    SuspendedControls(const SuspendedControls&) = delete;
    SuspendedControls& operator=(const SuspendedControls&) = delete;

private:
    std::vector<Query*> queries_;
};

} // namespace data
