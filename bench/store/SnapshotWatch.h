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
    void sample() {
        if (everyMs_ == 0 || clock_.elapsed() - last_ < everyMs_)
            return;
        last_ = clock_.elapsed();
        try {
            const auto r = db_.rows(QStringLiteral("select mon$next_transaction, mon$oldest_snapshot from mon$database"));
            db_.commit();
            const qint64 next = r[0][0].toLongLong();
            const qint64 oldest = r[0][1].toLongLong();
            const double now = static_cast<double>(clock_.elapsed()) / 1000.0;
            seen_.push_back({now, next});
            worstTx_ = std::max(worstTx_, next - oldest);
            // The oldest snapshot's transaction started about when the next
            // transaction first passed its number.
            const auto started = std::find_if(seen_.begin(), seen_.end(),
                                              [&](const auto& s) { return s.second > oldest; });
            if (started != seen_.end())
                worstS_ = std::max(worstS_, now - started->first);
            ++samples_;
        } catch (const std::exception&) {
            db_.rollback();
        }
    }
    void print() const {
        std::printf("oldest snapshot: worst lag %lld transactions, %.0f s (%d samples)\n",
                    static_cast<long long>(worstTx_), worstS_, samples_);
    }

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
