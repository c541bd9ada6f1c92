#pragma once

// Small steps that screens take on their queries in the same way.

#include <initializer_list>
#include <vector>

#include "data/Database.h"

namespace data {

// Moves to the row whose `keyField` holds `key`; false when no row does.
inline bool locate(Query& q, const QString& keyField, qint64 key) {
    for (q.first(); !q.eof(); q.next()) {
        if (!q.fieldByName(keyField).isNull() && q.fieldByName(keyField).asInteger() == key)
            return true;
    }
    return false;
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
