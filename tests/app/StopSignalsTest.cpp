// The built program told to stop by SIGINT or SIGTERM, as a shell's Ctrl+C,
// a logout or "systemctl stop" tell it: it ends by itself, soon and with exit
// status 0, whether the Firebird client library has taken the two signals for
// itself (the embedded engine making the demo store, and after) or has not
// yet been called (a settings folder for a server, before the login).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include "support/TestDb.h"

using testsupport::TestDb;

namespace {

// Waits up to `seconds` for `ready`, checking every 20 ms.
bool waitFor(const std::function<bool()>& ready, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool buildingStore(const QString& demo) {
    return !QDir(demo).entryList({QStringLiteral("store.fdb.*.tmp")}, QDir::Files).isEmpty();
}

bool storeMade(const QString& demo) {
    return QFile::exists(QDir(demo).filePath(QStringLiteral("store.fdb"))) &&
           QFile::exists(QDir(demo).filePath(QStringLiteral("settings/firma.txt")));
}

enum class Moment {
    MakingTheDemoStore,  // an attachment of the embedded engine at work
    DemoAtTheLogin,      // the engine loaded, its attachment let go
    ServerAtTheLogin,    // the client library not yet called
};

struct Case {
    const char* name;
    Moment moment;
    int signal;
};

} // namespace

TEST(StopSignals, EndTheProgramWithExitStatusZero) {
    const Case cases[] = {
        {"SIGINT while the demo store is made", Moment::MakingTheDemoStore, SIGINT},
        {"SIGTERM while the demo store is made", Moment::MakingTheDemoStore, SIGTERM},
        {"SIGINT at the demo's login", Moment::DemoAtTheLogin, SIGINT},
        {"SIGTERM at the demo's login", Moment::DemoAtTheLogin, SIGTERM},
        {"SIGINT at a server's login", Moment::ServerAtTheLogin, SIGINT},
        {"SIGTERM at a server's login", Moment::ServerAtTheLogin, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.moment == Moment::ServerAtTheLogin && !TestDb::serverAvailable()) {
            std::printf("skipped without a test server (TERMINAL_TEST_SERVER): %s\n", c.name);
            continue;
        }
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString demo = QDir(home.path()).filePath(QStringLiteral("demo"));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);

        std::unique_ptr<TestDb> db;
        std::function<bool()> ready;
        if (c.moment == Moment::ServerAtTheLogin) {
            db = std::make_unique<TestDb>();
            QFile settings(QDir(home.path()).filePath(QStringLiteral("server.txt")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write(QStringLiteral("%1\r\nADMIN\r\n1234\r\n%2\r\nCOM1:\r\n")
                               .arg(TestDb::serverAddress(), db->path())
                               .toUtf8());
            settings.close();
            program.start(QStringLiteral(TERMINAL_PROGRAM), {QStringLiteral("--settings"), home.path()});
            // Nothing shows from outside that the login is up: the program
            // is given the time it takes to start.
            ready = [] {
                QThread::msleep(1500);
                return true;
            };
        } else {
            program.start(QStringLiteral(TERMINAL_PROGRAM), {QStringLiteral("--demo=") + demo});
            // A store made too quickly to be caught at it still shows
            // the signal ending a program whose engine is loaded.
            if (c.moment == Moment::MakingTheDemoStore)
                ready = [&] { return buildingStore(demo) || storeMade(demo); };
            else
                ready = [&] {
                    if (!storeMade(demo))
                        return false;
                    QThread::msleep(1000);
                    return true;
                };
        }
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(waitFor(ready, 30)) << program.readAll().toStdString();
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();

        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        // The rest of the store is made first, which takes its time on a
        // busy machine.
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "still running 10 s after the signal";
        std::printf("%s: ended %lld ms after the signal\n", c.name, static_cast<long long>(clock.elapsed()));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
        if (c.moment == Moment::MakingTheDemoStore) {
            // The store was finished, not torn down under the program.
            EXPECT_TRUE(storeMade(demo));
            EXPECT_FALSE(buildingStore(demo));
        }
    }
}
