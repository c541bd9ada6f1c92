#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "store/Db.h"
#include "store/Plan.h"

namespace storeday {

// The oldest snapshot against the next transaction, sampled through the
// day on a connection of the parent, a new transaction per sample.
class SnapshotWatch {
public:
    explicit SnapshotWatch(Db& db) : db_(db), everyMs_(envInt("BENCH_SNAPSHOT_MS", 1000)) { clock_.start(); }
    void sample();
    void print() const;

private:
    Db& db_;
    int everyMs_;
    QElapsedTimer clock_;
    qint64 last_ = -100000;
    std::vector<std::pair<double, qint64>> seen_;
    qint64 worstTx_ = 0;
    double worstS_ = 0;
    int samples_ = 0;
};

} // namespace storeday
