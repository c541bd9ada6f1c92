#pragma once

// A screen test whose terminal reaches the test server through the relay of
// the benchmarks, which can cut every connection (a server restart, a lost
// Wi-Fi) or freeze the link (a server that stops answering). The test
// database itself is read and checked over a connection of its own, past the
// relay.

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "LinkProxy.h"
#include "support/ScreenTest.h"

namespace testsupport {

class RelayedScreenTest : public ScreenTest {
protected:
    using ScreenTest::ScreenTest;

    // What the screen shows when the server does not answer in time.
    static QString noAnswer() { return QStringLiteral("Sunucu cevap vermiyor..\n\rAğ bağlantınızı kontrol edin"); }

    // Starts the terminal (ScreenTest::startTerminal) with its connection
    // through a new relay. Tests skip themselves without a test server
    // before calling it.
    void startTerminalOverRelay() {
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        const QStringList address = TestDb::serverAddress().split(QLatin1Char('/'));
        proxy = std::make_unique<netsim::LinkProxy>(address.value(0).toStdString(),
                                                    static_cast<std::uint16_t>(address.value(1).toUInt()));
        db.configure(terminal.connection(), true);
        terminal.connection().setHostName(QStringLiteral("127.0.0.1/%1").arg(proxy->port()));
    }

    void TearDown() override {
        if (proxy)
            proxy->setFrozen(false);
    }

    // Runs `action` with the link frozen and returns the milliseconds it
    // took. Should the action never be given up, the link thaws after 15 s,
    // so that the test fails instead of hanging.
    qint64 frozenDuring(const std::function<void()>& action) {
        proxy->setFrozen(true);
        std::jthread thaw([this](std::stop_token stop) {
            for (int i = 0; i < 150 && !stop.stop_requested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            proxy->setFrozen(false);
        });
        QElapsedTimer timer;
        timer.start();
        action();
        const qint64 took = timer.elapsed();
        thaw.request_stop();
        thaw.join();
        proxy->setFrozen(false);
        return took;
    }

    std::unique_ptr<netsim::LinkProxy> proxy;
};

} // namespace testsupport
