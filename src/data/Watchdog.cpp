#include "data/Watchdog.h"

#include <ibase.h>

#include <algorithm>

using namespace Firebird;

namespace data {

Watchdog::Probe Watchdog::probeFor(const ConnectionSettings& settings, int answerSeconds) {
    Probe probe;
    // A third of the answer time, so that a silent link is still given up
    // at the answer time; whole seconds, as the client counts them.
    probe.timeout = std::chrono::seconds(std::clamp(answerSeconds / 3, 1, 5));
    fb::Status s;
    fb::Xpb spb(fb::util()->getXpbBuilder(s.get(), IXpbBuilder::SPB_ATTACH, nullptr, 0));
    s.check();
    if (!settings.userName.isEmpty())
        spb->insertString(s.get(), isc_spb_user_name, settings.userName.toUtf8().constData());
    if (!settings.password.isEmpty())
        spb->insertString(s.get(), isc_spb_password, settings.password.toUtf8().constData());
    spb->insertInt(s.get(), isc_spb_connect_timeout, static_cast<int>(probe.timeout.count()));
    s.check();
    const unsigned length = spb->getBufferLength(s.get());
    const unsigned char* buffer = spb->getBuffer(s.get());
    s.check();
    probe.spb.assign(buffer, buffer + length);
    probe.service = (settings.hostName.trimmed() + QStringLiteral(":service_mgr")).toStdString();
    return probe;
}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Watchdog::setProbe(Probe probe) {
    std::lock_guard lock(mutex_);
    probe_ = std::move(probe);
}

void Watchdog::setBusyLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    busyLimit_ = limit;
}

std::chrono::milliseconds Watchdog::probeLead(std::chrono::milliseconds limit) const {
    const std::chrono::milliseconds probe = probe_.service.empty() ? std::chrono::milliseconds(0) : probe_.timeout;
    // A limit too short to hold the probe twice waits it in full first.
    return limit >= 2 * probe ? limit - probe : limit;
}

void Watchdog::arm(IAttachment* attachment, std::chrono::milliseconds limit) {
    {
        std::lock_guard lock(mutex_);
        target_ = attachment;
        armedAt_ = std::chrono::steady_clock::now();
        limit_ = limit;
        deadline_ = armedAt_ + probeLead(limit);
        ++serial_;
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void Watchdog::heard() {
    std::lock_guard lock(mutex_);
    if (!target_)
        return;
    // The waiting thread wakes at the old deadline and finds the new one.
    armedAt_ = std::chrono::steady_clock::now();
    deadline_ = armedAt_ + probeLead(limit_);
    ++serial_;  // a probe under way speaks of a silence that has ended
}

void Watchdog::disarm() {
    std::lock_guard lock(mutex_);  // waits for an abort under way
    target_ = nullptr;
    ++serial_;
}

bool Watchdog::serverAnswers(const Probe& probe) {
    fb::Status s;
    fb::Ref<IProvider> provider(fb::master()->getDispatcher());
    IService* service = provider->attachServiceManager(s.get(), probe.service.c_str(),
                                                       static_cast<unsigned>(probe.spb.size()), probe.spb.data());
    if (!s.failed()) {
        fb::Status d;
        service->detach(d.get());
        if (d.failed())
            service->release();
        return true;
    }
    // Any answer but a network failure (a refused login, say) is the
    // server's own.
    return !s.connectionLost();
}

void Watchdog::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!target_) {
            changed_.wait(lock);
            continue;
        }
        if (changed_.wait_until(lock, deadline_) != std::cv_status::timeout || !target_ ||
            std::chrono::steady_clock::now() < deadline_)
            continue;
        // The call still waits. Whether the server is busy or out of reach
        // is asked without holding the lock, so that a call that ends
        // meanwhile is not held up; its end makes the verdict moot.
        const bool mayProbe = !probe_.service.empty() && std::chrono::steady_clock::now() - armedAt_ < busyLimit_;
        if (!mayProbe && std::chrono::steady_clock::now() < armedAt_ + limit_) {
            deadline_ = armedAt_ + limit_;  // no verdict to wait for: the full answer time
            continue;
        }
        if (mayProbe) {
            const std::uint64_t serial = serial_;
            const Probe probe = probe_;
            lock.unlock();
            const bool answers = serverAnswers(probe);
            lock.lock();
            if (serial != serial_ || stop_)
                continue;
            if (answers) {
                deadline_ = std::chrono::steady_clock::now() + probeLead(limit_);
                continue;
            }
        }
        // Cut the attachment's connection. The lock stays held, so the
        // attachment outlives the abort.
        fb::Status s;
        target_->cancelOperation(s.get(), fb_cancel_abort);
        fired_ = true;
        target_ = nullptr;
    }
}

} // namespace data
