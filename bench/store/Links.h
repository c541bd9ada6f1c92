#pragma once

// The failing links' faults, and the gate that makes a failing link's
// commit slow enough to lose its answer.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "LinkProxy.h"
#include "store/Db.h"
#include "store/Plan.h"

namespace storeday {

// The gate that slow commits wait for: held by a transaction of its own,
// let go for a moment every `holdMs`, on a connection and thread of its own.
class CommitGate {
public:
    CommitGate(QString server, QString path, int holdMs)
        : thread_([this, server = std::move(server), path = std::move(path), holdMs] { run(server, path, holdMs); }) {}
    ~CommitGate();

private:
    void run(const QString& server, const QString& path, int holdMs);
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The failing links: short and long freezes and cuts, drawn from the seed,
// on a thread of their own so that a desktop step waiting for a lock does
// not hold a freeze longer than drawn.
class LinkFaults {
public:
    LinkFaults(std::vector<netsim::LinkProxy*> links, const Hostility& h, unsigned seed);
    ~LinkFaults() { stop(); }
    void stop();
    std::atomic<int> shortFreezes{0}, longFreezes{0}, cuts{0};

private:
    void run();
    std::vector<netsim::LinkProxy*> links_;
    Hostility h_;
    std::mt19937 rng_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

} // namespace storeday
