#pragma once

// Small steps that screens take on their queries in the same way.

#include <exception>
#include <initializer_list>
#include <vector>

#include "data/Database.h"
#include "base/Regional.h"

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

// Whether `select` (with the placeholder :KEY) finds a row for `key`: for
// reading back whether work whose commit went unanswered was kept.
inline bool rowExists(Connection& connection, const QString& select, const QVariant& key) {
    Query q(connection);
    q.readOnly = true;
    q.setSql(select);
    q.param("KEY").setValue(key);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

// Runs `commit`. A commit whose answer was lost on the way back (the link
// dropped while the server was committing) may have been kept all the same:
// the connection went with the link, and `kept` reads, on a fresh
// attachment, whether the work is stored. Returns normally when it is;
// otherwise the commit's failure goes on. So a write is never offered again,
// and stored twice, because its answer went missing. A commit the server
// answered with a refusal kept nothing: the transaction, which still holds
// the work and would show it to a read-back as stored, is rolled back and
// the refusal goes on.
template <class Commit, class Kept>
void commitOrReadBack(Transaction& transaction, Commit&& commit, Kept&& kept) {
    try {
        commit();
    } catch (const DatabaseError& e) {
        if (!e.connectionLost()) {
            try {
                transaction.rollback();
            } catch (const std::exception&) {
                // The refusal is the one to show.
            }
            throw;
        }
        bool stored = false;
        try {
            stored = kept();
        } catch (const std::exception&) {
            // Nothing can be read back: the commit's failure is the one to show.
        }
        if (!stored)
            throw;
    }
}

// Runs `work` so that the transaction keeps all of it or none: when a step
// fails, what the earlier steps sent is rolled back (which also closes the
// connection's queries, dropping the changes not yet sent) before the error
// goes on to its handler.
template <class Work>
void allOrNothing(Transaction& transaction, Work&& work) {
    try {
        work();
    } catch (...) {
        try {
            transaction.rollback();
        } catch (const std::exception&) {
            // The transaction went with the connection: nothing of it was kept.
        }
        throw;
    }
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
