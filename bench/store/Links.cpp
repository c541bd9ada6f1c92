/*
 * Runs two background disturbances until told to stop: one thread holds a database lock and
 * releases it periodically, the other freezes, thaws and cuts the proxied links on a random
 * schedule. Both poll an atomic stop flag between short sleeps and are joined before their object
 * goes away.
 */
#include "store/Links.h"

namespace storeday {

// The flag must be set before the join, or the loop would never end.
CommitGate::~CommitGate() {
    stop_ = true;
    thread_.join();
}

void CommitGate::run(const QString& server, const QString& path, int holdMs) {
    try {
        Db db(server, path);
        while (!stop_) {
            // The update changes nothing but locks the gate's rows until the commit, when a
            // waiting transaction can get in before the next round.
            db.exec(QStringLiteral("update bench_gate set id = id"));
            // Sleeps in slices of 50 ms so a stop is noticed soon; 5000 ms makes 100 slices.
            for (int held = 0; held < holdMs && !stop_; held += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            db.commit();
        }
    } catch (const std::exception& e) {
        // Caught here because an exception leaving a thread's function terminates the program.
        std::fprintf(stderr, "bench_store: the commit gate failed: %s\n", e.what());
    }
}

LinkFaults::LinkFaults(std::vector<netsim::LinkProxy*> links, const Hostility& h, unsigned seed)
    : links_(std::move(links)), h_(h), rng_(seed) {
    if (!links_.empty())
        thread_ = std::thread([this] { run(); });
}

// Can run twice, as the destructor calls it too, hence the joinable check. Thawing comes after the
// join, or the loop could freeze a link again.
void LinkFaults::stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    for (auto* l : links_)
        l->setFrozen(false);
}

void LinkFaults::run() {
    using Clock = std::chrono::steady_clock;
    struct Plan {
        Clock::time_point nextFreeze, nextCut, longAt, thawAt;
        bool frozen = false, longDone = false;
    };
    const auto start = Clock::now();
    // A random wait with the given mean in seconds. The floor of 1 avoids dividing by zero when a
    // knob is 0; the loop itself then leaves that fault out.
    auto after = [&](double meanS) {
        return std::chrono::milliseconds(
            static_cast<long>(1000 * std::exponential_distribution<double>(1.0 / std::max(1.0, meanS))(rng_)));
    };
    std::vector<Plan> plans(links_.size());
    for (Plan& p : plans) {
        p.nextFreeze = start + after(h_.freezeEveryS);
        p.nextCut = start + after(h_.dropEveryS);
        // About half the links start with their long freeze marked as done and so never get one.
        p.longDone = std::uniform_int_distribution<int>(0, 1)(rng_) == 0 || h_.longFreezeS == 0;
        p.longAt = start + std::chrono::seconds(std::uniform_int_distribution<int>(10, 90)(rng_));
    }
    while (!stop_) {
        const auto now = Clock::now();
        for (std::size_t i = 0; i < links_.size(); ++i) {
            Plan& p = plans[i];
            // A frozen link takes no other fault; one that falls due meanwhile waits until after
            // the thaw.
            if (p.frozen) {
                if (now >= p.thawAt) {
                    links_[i]->setFrozen(false);
                    p.frozen = false;
                }
                continue;
            }
            // At most one fault per link and pass, the long freeze first.
            if (!p.longDone && now >= p.longAt) {
                links_[i]->setFrozen(true);
                p.frozen = p.longDone = true;
                p.thawAt = now + std::chrono::seconds(h_.longFreezeS);
                ++longFreezes;
            } else if (h_.freezeEveryS > 0 && now >= p.nextFreeze) {
                links_[i]->setFrozen(true);
                p.frozen = true;
                p.thawAt = now + std::chrono::milliseconds(
                                     std::uniform_int_distribution<int>(h_.freezeMinS * 1000, h_.freezeMaxS * 1000)(rng_));
                // Counted from the thaw, so the mean is the gap between freezes, not between their
                // starts.
                p.nextFreeze = p.thawAt + after(h_.freezeEveryS);
                ++shortFreezes;
            } else if (h_.dropEveryS > 0 && now >= p.nextCut) {
                links_[i]->dropAll();
                p.nextCut = now + after(h_.dropEveryS);
                ++cuts;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace storeday
