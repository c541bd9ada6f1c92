#include "app/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "data/Database.h"
#include "toolkit/Application.h"

namespace app {

namespace {

// A signal handler and the client library's thread may only write a byte
// into this pipe; the message loop reads it and does the closing.
int wakeUp[2] = {-1, -1};
std::atomic<bool> asked{false};

void ask() {
    asked.store(true);
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

void onSignal(int) { ask(); }

void stop() {
    // The loops are told to end before the screens close, so that a box a
    // closing screen shows (a commit the lost server refuses) returns at
    // once instead of waiting for a clerk who asked for nothing.
    QCoreApplication::exit(0);
    tk::Application::terminate();
}

} // namespace

void stopOnSignals() {
    if (wakeUp[0] >= 0)
        return;
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("store-terminal: no pipe for SIGINT and SIGTERM: %s", strerror(errno));
        return;
    }
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
        }
        stop();
    });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM})
        ::sigaction(signal, &action, nullptr);
    if (!data::handOverStopSignals(ask))
        qWarning("store-terminal: the Firebird client library keeps SIGINT and SIGTERM to itself");
}

bool stopAsked() { return asked.load(); }

} // namespace app
