#pragma once

// A TCP relay on 127.0.0.1 that stands for the store's network between the
// terminal and its server: every byte is held back by a delay in each
// direction, and the link can be cut (as a server restart or a lost Wi-Fi
// cuts it) or frozen (as a server that stops answering freezes it). It needs
// no privileges, so benchmarks and tests run it anywhere.
//
// One thread of its own relays every connection; the terminal's side
// connects to port(), the relay connects on to the target for each one.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace netsim {

class LinkProxy {
public:
    // Relays to targetHost:targetPort (an IPv4 address).
    LinkProxy(std::string targetHost, std::uint16_t targetPort);
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    // The port it listens on, on 127.0.0.1.
    std::uint16_t port() const { return port_; }

    // Milliseconds each byte waits before it goes on, in each direction: a
    // round trip costs twice this.
    void setOneWayDelayMs(double ms) { delayUs_ = static_cast<int>(ms * 1000); }
    double oneWayDelayMs() const { return delayUs_ / 1000.0; }

    // Cuts every open connection at once (both ends see them closed); new
    // connections are relayed as before. Returns after the cut is done.
    void dropAll();
    // While frozen nothing moves: no byte is read, written or accepted, as
    // with a server process that was stopped. Unfreezing lets it all go on.
    void setFrozen(bool frozen);
    // While refusing, new connections are accepted and closed at once, as
    // with a server that is down; open ones go on.
    void setRefusing(bool refusing) { refusing_ = refusing; }
    // An answer the server starts more than `ms` milliseconds after the
    // request it answers is never delivered: the connection is cut as the
    // answer arrives, as a link that drops while the server works cuts it.
    // What the server did for the request is done all the same (a commit
    // is kept), and the terminal never learns it. 0 turns it off.
    void setSlowAnswersLost(int ms) { slowAnswerMs_ = ms; }

    // Runs `hook` on the relay's thread as each request turn begins, with
    // that turn's number (turns() counts them), before the request goes on:
    // what the hook does reaches the server between the terminal's last
    // answer and its next request. An empty hook turns it off.
    void setBeforeRequest(std::function<void(std::uint64_t turn)> hook) {
        std::lock_guard lock(mutex_);
        beforeRequest_ = std::move(hook);
    }

    // Request turns: how often the terminal's side sent after the server's
    // side had last spoken (or first on a connection), plus one for each TCP
    // connect. Each costs one network round trip.
    std::uint64_t turns() const { return turns_; }
    std::uint64_t connections() const { return connections_; }
    void resetCounters() {
        turns_ = 0;
        connections_ = 0;
    }

private:
    struct State;
    void run();
    void wake();

    std::string host_;
    std::uint16_t targetPort_;
    std::uint16_t port_ = 0;
    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::atomic<int> delayUs_{0};
    std::atomic<bool> frozen_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<int> slowAnswerMs_{0};
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> turns_{0};
    std::atomic<std::uint64_t> connections_{0};
    std::mutex mutex_;
    std::condition_variable dropped_;
    std::uint64_t dropRequests_ = 0;  // under mutex_
    std::uint64_t dropsDone_ = 0;     // under mutex_
    std::function<void(std::uint64_t)> beforeRequest_;  // under mutex_
    std::unique_ptr<State> state_;
    std::thread thread_;
};

} // namespace netsim
