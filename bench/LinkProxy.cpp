/*
 * Relays TCP connections through a single poll loop, holding each piece of data in a queue until
 * its due time. A pass of the loop settles pending cuts, works out what to wait for, accepts new
 * clients, then reads and writes the links. Other threads never touch the links while the loop
 * runs: they change atomics or mutex-guarded fields and write a byte to a pipe that ends the poll.
 * The destructor stops and joins the thread before it closes any descriptor.
 */
#include "LinkProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <vector>

namespace netsim {

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::string bytes;
};

// One direction of a connection: what was read from one end, waiting for
// its time to be written to the other.
struct Flow {
    std::deque<Chunk> queue;
    size_t written = 0;  // of the front chunk
    bool readerDone = false;  // the end it reads from has closed
    Clock::time_point lastDue{};
};

struct Link {
    int client = -1;
    int server = -1;
    Flow up;    // client -> server
    Flow down;  // server -> client
    // Starts true so that the first bytes from the client count as a request turn.
    bool serverSpokeLast = true;
    Clock::time_point requestAt{};  // when the terminal's side last began a request
    bool cut = false;
};

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void setNoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Leaves -1 behind, so a second call does nothing; the relay loop also takes a client of -1 as the
// sign of an ended link.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// Belongs to the relay thread while it runs; the destructor reads it only after the join, so it
// needs no lock.
struct LinkProxy::State {
    std::vector<std::unique_ptr<Link>> links;
};

LinkProxy::LinkProxy(std::string targetHost, std::uint16_t targetPort)
    : host_(std::move(targetHost)), targetPort_(targetPort), state_(std::make_unique<State>()) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("LinkProxy: no socket");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then writes the chosen one back into
    // addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        closeFd(listenFd_);
        throw std::runtime_error("LinkProxy: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    setNonBlocking(listenFd_);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed by hand.
        closeFd(listenFd_);
        throw std::runtime_error("LinkProxy: no pipe");
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    // Started last, because run() uses the descriptors set above.
    thread_ = std::thread([this] { run(); });
}

LinkProxy::~LinkProxy() {
    // Set before the wake: a thread woken first could find stop_ still false and go back into a
    // poll without a timeout.
    stop_ = true;
    wake();
    if (thread_.joinable())
        thread_.join();
    for (auto& l : state_->links) {
        closeFd(l->client);
        closeFd(l->server);
    }
    closeFd(listenFd_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

void LinkProxy::wake() {
    const char c = 1;
    // The result can be ignored: if the pipe is full, unread bytes are already there to end the
    // poll.
    [[maybe_unused]] const auto n = ::write(wakeWrite_, &c, 1);
}

void LinkProxy::dropAll() {
    std::unique_lock lock(mutex_);
    // The ticket marks this call's place: with two calls waiting on tickets 4 and 5, one pass that
    // sets dropsDone_ to 5 releases both.
    const std::uint64_t ticket = ++dropRequests_;
    wake();
    dropped_.wait(lock, [&] { return dropsDone_ >= ticket || stop_; });
}

void LinkProxy::setFrozen(bool frozen) {
    frozen_ = frozen;
    wake();
}

void LinkProxy::run() {
    std::vector<std::unique_ptr<Link>>& links = state_->links;
    char buffer[65536];

    auto connectUpstream = [&]() -> int {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(targetPort_);
        ::inet_pton(AF_INET, host_.c_str(), &addr.sin_addr);
        // Connects while the socket is still blocking, so the result is known here; the relay
        // thread does nothing else meanwhile.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        setNoDelay(fd);
        setNonBlocking(fd);
        return fd;
    };

    // Reads what `from` has and queues it on `flow`; false when `from` closed.
    auto readInto = [&](Link& link, int from, Flow& flow, bool upward) {
        for (;;) {
            const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
            if (n > 0) {
                const auto now = Clock::now();
                const int slowMs = slowAnswerMs_;
                // Only the first piece of an answer is tested, since serverSpokeLast turns true
                // after it. The time runs from reading the request to reading the answer, so it
                // includes the upward delay but not the downward one. With a limit of 100, an
                // answer read after 150 ms cuts the link and one after exactly 100 ms passes.
                if (!upward && !link.serverSpokeLast && slowMs > 0 &&
                    now - link.requestAt > std::chrono::milliseconds(slowMs)) {
                    link.cut = true;  // the answer is dropped with the link
                    return;
                }
                if (upward && link.serverSpokeLast)
                    link.requestAt = now;
                auto due = now + std::chrono::microseconds(delayUs_.load());
                // For example, a piece read at 0 ms with a 20 ms delay is due at 20; if the delay
                // then drops to 0, a piece read at 5 ms is moved from 5 to 20.
                if (due < flow.lastDue)
                    due = flow.lastDue;  // a delay changed on the way keeps the order
                flow.lastDue = due;
                flow.queue.push_back({due, std::string(buffer, static_cast<size_t>(n))});
                if (upward && link.serverSpokeLast) {
                    const std::uint64_t turn = ++turns_;
                    std::function<void(std::uint64_t)> hook;
                    {
                        std::lock_guard lock(mutex_);
                        // Copied so that the hook runs without the mutex and may itself call
                        // setBeforeRequest. It must not call dropAll, which waits for this very
                        // thread.
                        hook = beforeRequest_;
                    }
                    if (hook)
                        hook(turn);
                }
                link.serverSpokeLast = !upward;
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                flow.readerDone = true;
            return;
        }
    };

    // Writes what is due of `flow` to `to`; false when `to` failed.
    auto writeDue = [&](Flow& flow, int to) {
        const auto now = Clock::now();
        while (!flow.queue.empty() && flow.queue.front().due <= now) {
            Chunk& c = flow.queue.front();
            // A short send keeps its place in `written`: after 600 of 1000 bytes, the next call
            // sends the remaining 400. MSG_NOSIGNAL turns a closed peer into an error return
            // instead of a SIGPIPE.
            const ssize_t n = ::send(to, c.bytes.data() + flow.written, c.bytes.size() - flow.written, MSG_NOSIGNAL);
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            flow.written += static_cast<size_t>(n);
            if (flow.written < c.bytes.size())
                return true;
            flow.queue.pop_front();
            flow.written = 0;
        }
        return true;
    };

    std::vector<pollfd> fds;
    while (!stop_) {
        {
            std::lock_guard lock(mutex_);
            if (dropsDone_ < dropRequests_) {
                for (auto& l : links) {
                    closeFd(l->client);
                    closeFd(l->server);
                }
                links.clear();
                // Covers every request made so far; the mutex is held throughout, so none can slip
                // in between the closing and this line.
                dropsDone_ = dropRequests_;
                dropped_.notify_all();
            }
        }
        const bool frozen = frozen_;
        const auto now = Clock::now();
        // -1 waits without limit; only a queued piece that is not yet due shortens it.
        int timeoutMs = -1;
        fds.clear();
        fds.push_back({wakeRead_, POLLIN, 0});
        if (!frozen)
            fds.push_back({listenFd_, POLLIN, 0});
        for (auto& l : links) {
            if (frozen)
                break;
            // A closed end stays readable, so asking for POLLIN again would make poll return at
            // once, over and over.
            short c = l->up.readerDone ? 0 : POLLIN;
            short s = l->down.readerDone ? 0 : POLLIN;
            for (Flow* f : {&l->up, &l->down}) {
                if (f->queue.empty())
                    continue;
                const auto due = f->queue.front().due;
                if (due <= now) {
                    (f == &l->up ? s : c) |= POLLOUT;
                } else {
                    // The cast rounds down, so 1 is added to avoid waking early: 0.4 ms left gives
                    // 1, 5.7 ms gives 6.
                    const auto wait =
                        std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
                    if (timeoutMs < 0 || wait < timeoutMs)
                        timeoutMs = static_cast<int>(wait);
                }
            }
            fds.push_back({l->client, c, 0});
            fds.push_back({l->server, s, 0});
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN)
            while (::read(wakeRead_, buffer, sizeof buffer) > 0) {
            }
        // When the pass began frozen, fds holds only the wake pipe and fds[1] does not exist.
        // Testing frozen_ again also catches a freeze that came during the poll.
        if (frozen_ || frozen)
            continue;
        if (fds[1].revents & POLLIN) {
            for (;;) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                if (refusing_) {
                    ::close(fd);
                    continue;
                }
                const int up = connectUpstream();
                if (up < 0) {
                    ::close(fd);
                    continue;
                }
                setNoDelay(fd);
                setNonBlocking(fd);
                auto link = std::make_unique<Link>();
                link->client = fd;
                link->server = up;
                links.push_back(std::move(link));
                ++connections_;
                ++turns_;  // the TCP handshake
            }
        }
        // Serve the links; a link that ended on one side ends once what it
        // still carries towards the other side is delivered.
        for (auto& l : links) {
            bool ok = true;
            // Every link is tried whatever poll reported; the sockets are non-blocking, so an idle
            // one just returns. Reading comes first, so with no delay a piece can leave in the
            // same pass.
            readInto(*l, l->client, l->up, true);
            readInto(*l, l->server, l->down, false);
            ok = writeDue(l->up, l->server) && writeDue(l->down, l->client);
            const bool upDone = l->up.readerDone && l->up.queue.empty();
            const bool downDone = l->down.readerDone && l->down.queue.empty();
            if (!ok || upDone || downDone || l->cut) {
                closeFd(l->client);
                closeFd(l->server);
            }
        }
        // Removed after the loop, as erasing inside it would invalidate the iteration.
        std::erase_if(links, [](const std::unique_ptr<Link>& l) { return l->client < 0; });
    }
    std::lock_guard lock(mutex_);
    // Reached on a stop or a failed poll; marking all requests done releases callers still waiting
    // in dropAll.
    dropsDone_ = dropRequests_;
    dropped_.notify_all();
}

} // namespace netsim
