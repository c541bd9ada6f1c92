#pragma once

// Private to the data layer: giving up a call the server does not answer.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/FbApi.h"

namespace data {

// Gives up a call that the server does not answer: while armed, a thread of
// its own waits for the deadline and then aborts the attachment from the
// client's side (fb_cancel_abort closes its socket), which makes the
// blocked call return with a network error.
//
// A server that is only busy (a long statement, a slow commit) must not be
// given up: the outcome of an aborted commit is unknown. So before it gives
// up, the watchdog asks the server over a connection of its own (the
// service manager, which does not wait behind the busy attachment) whether
// it still answers. The probe starts early enough that a silent link is
// given up at the deadline all the same; a server that answers gets another
// period, up to the busy limit counted from the last answer on the
// attachment.
class Watchdog {
public:
    // How to reach the server's service manager; an empty service does
    // without the probe.
    struct Probe {
        std::string service;  // "host:service_mgr"
        std::vector<unsigned char> spb;  // attach parameters: user, password, connect timeout
        std::chrono::seconds timeout{0};
    };
    // The probe for the server of `settings`, when calls to it wait
    // `answerSeconds` for an answer; none for a local database or when
    // calls wait for ever.
    static Probe probeFor(const ConnectionSettings& settings, int answerSeconds);
    // Whether the server answers a connection of the probe's own.
    static bool serverAnswers(const Probe& probe);

    ~Watchdog();
    void setProbe(Probe probe);
    void setBusyLimit(std::chrono::milliseconds limit);
    // The deadline is `limit` from now; arming again moves it.
    void arm(Firebird::IAttachment* attachment, std::chrono::milliseconds limit);
    // The server has just sent something for the call under way: its
    // answer time counts again from now, so that a call that goes on
    // receiving (a long fetch over a slow link) is never cut, however long
    // it takes in all. Nothing happens while disarmed.
    void heard();
    // Returns once no abort is under way.
    void disarm();
    bool fired() const { return fired_; }
    void clearFired() { fired_ = false; }

private:
    void run();
    // When the probe must start so that its verdict comes by `limit`.
    std::chrono::milliseconds probeLead(std::chrono::milliseconds limit) const;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    Firebird::IAttachment* target_ = nullptr;  // under mutex_
    std::chrono::steady_clock::time_point deadline_;  // the next check
    std::chrono::steady_clock::time_point armedAt_;  // the last answer on the attachment
    std::chrono::milliseconds limit_{0};
    std::chrono::milliseconds busyLimit_{std::chrono::seconds(120)};
    std::uint64_t serial_ = 0;  // moves at every arm and disarm
    Probe probe_;
    bool stop_ = false;
    std::atomic<bool> fired_{false};
};

} // namespace data
