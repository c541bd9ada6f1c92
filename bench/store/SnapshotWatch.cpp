/*
 * Reads the server's transaction counters at most once per interval and keeps the worst lag seen,
 * in transactions and in seconds, for print to report.
 */
#include "store/SnapshotWatch.h"

namespace storeday {

void SnapshotWatch::sample() {
    if (everyMs_ == 0 || clock_.elapsed() - last_ < everyMs_)
        return;
    // Set before the query, so that a failing read also waits a full interval before the next.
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
        // With samples (10 s, 500) and (20 s, 900), an oldest of 700 is dated to 20 s; at 50 s its
        // age is 30 s.
        if (started != seen_.end())
            worstS_ = std::max(worstS_, now - started->first);
        ++samples_;
    } catch (const std::exception&) {
        db_.rollback();
    }
}

void SnapshotWatch::print() const {
    std::printf("oldest snapshot: worst lag %lld transactions, %.0f s (%d samples)\n",
                static_cast<long long>(worstTx_), worstS_, samples_);
}

} // namespace storeday
