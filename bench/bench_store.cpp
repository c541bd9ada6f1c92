// A store's day under load, as hostile as a real one: N terminals at once,
// each a process of its own that drives the real screens offscreen, every
// one through a relay of its own to one Firebird server, while a desktop
// stand-in works on the same sales, purchases and products on a connection
// of its own. A share of the links loses answers, freezes and is cut. Then
// the whole database is checked.
//
//   bench_store                          the parent: prepares, runs, checks
//   bench_store --terminal K --seed S --sales M --db PATH --host H/P
//               --work DIR --out FILE    one terminal (started by the parent)
//
// What a clerk does, at a clerk's pace and mix:
//   - sales of 5-30 lines from a product set with a few top sellers: scan,
//     "+", now and then "-" and a grid edit of quantity or price, the
//     discount "Kaydet" on the sales list, "hesapla", the closing with its
//     slip (a slip again from a screen the closing left read-only);
//   - between sales, one of: a payment on the current accounts screen,
//     stock-count readings with a price and shelf change, a product card
//     save with an initial stock, purchase lines with the sale-price
//     question;
//   - two terminals on one sale: one adds and deletes lines while the other
//     closes, or both close at once;
//   - after an error box the clerk does what a clerk does: looks at the
//     screen, tries again or scans again, or leaves; told the link went
//     on a "-", presses "-" again at once;
//   - now and then the desktop acts between two steps of one clerk: it
//     stores a price between the scan and the stock count's "Gir", and
//     deletes a sale while the clerk's closing waits for it.
// The desktop stand-in changes prices and names of the products on the
// terminals' screens, closes and reopens sales and purchase invoices, adds
// lines without taking the terminals' header lock, and deletes a header.
//
// Prints per N: actions per second; p50, p95 and max per step; the errors
// shown to the clerks by kind with what the clerk did next, and those whose
// text is not Turkish (each a failure of the day); the check's
// findings by kind with their rows; the oldest snapshot's worst lag.
// Exit status 1 when the check finds anything.
//
// Knobs (printed in the run's header, so a failing day can be played again):
//   BENCH_TERMINALS ("1 10 25 50"), BENCH_SALES_PER_TERMINAL (3),
//   BENCH_RTT_MS (20), BENCH_THINK_MS ("100 300": a clerk's pause),
//   BENCH_TIME_LIMIT_S (per N, 300), BENCH_SEED (1: the terminals', the
//   desktop's and the links' draws), BENCH_HOSTILE_SHARE (30: percent of
//   the terminals whose links fail), BENCH_LOST_ANSWERS (5: percent of the
//   writing transactions of a failing link whose commit is slow and whose
//   answer is lost), BENCH_FREEZE_EVERY_S (40: mean time between short
//   freezes of a failing link), BENCH_FREEZE_S ("2 4"), BENCH_LONG_FREEZE_S
//   (17: once on half the failing links, longer than the terminal's 15 s
//   answer time), BENCH_DROP_EVERY_S (60: mean time between cuts).
// And: BENCH_SNAPSHOT_MS (1000: how often MON$DATABASE is sampled, 0 not
// at all), BENCH_KEEP_WORK (keep each terminal's log, results and slip),
// BENCH_KNOWN_FAULTS (kinds of findings printed but not failing the day),
// BENCH_TAMPER (spoil one thing of each kind after the day: the check must
// find each).
// Needs the test server (TERMINAL_TEST_SERVER).
//
// This file holds main and the order of the day: the store, the links, the
// terminals and the desktop, the table, the check. The rooms are in store/:
// the plan and its knobs (Plan), the store it makes (Store, Db), one clerk
// (Clerk, and a file per family of actions: ClerkSale, ClerkPurchase,
// ClerkCount, ClerkCard, ClerkPayment), the desktop stand-in (Desktop), the
// links' faults and the commit gate (Links), the snapshot watch
// (SnapshotWatch), the name of the step at the server in the data layer's
// warnings (StepName), the results and their table (Results, Boxes), the check
// by kind of finding (Check, Findings) and the faults made on purpose
// (Tamper).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "LinkProxy.h"
#include "Screens.h"
#include "store/Check.h"
#include "store/Clerk.h"
#include "store/Db.h"
#include "store/Desktop.h"
#include "store/Findings.h"
#include "store/Links.h"
#include "store/Plan.h"
#include "store/Results.h"
#include "store/SnapshotWatch.h"
#include "store/StepName.h"
#include "store/Store.h"
#include "store/Tamper.h"
#include "support/TestDb.h"

using testsupport::TestDb;
using namespace storeday;

namespace {

int runStore(const QString& self, int n, int salesEach, double rttMs, int limitS, const QString& server,
             const Hostility& h) {
    TestDb store(TestDb::Content::SchemaOnly);
    // A store's database waits for the disk at every commit; the test
    // template does not.
    store.setForcedWrites(true);
    Db db(server, store.path());
    {
        const StepName step("setting up the store");
        prepareStore(db, n, salesEach, h);
    }

    const QStringList address = server.split(QLatin1Char('/'));
    auto relay = [&] {
        auto p = std::make_unique<netsim::LinkProxy>(
            address.value(0).toStdString(), static_cast<std::uint16_t>(address.value(1, QStringLiteral("3050")).toUInt()));
        p->setOneWayDelayMs(rttMs / 2);
        return p;
    };
    // Every terminal has a link of its own, so that one that fails fails
    // alone; the desktop works over a sound one.
    std::mt19937 draw(h.seed * 7919u + static_cast<unsigned>(n));
    std::vector<std::unique_ptr<netsim::LinkProxy>> links;
    std::vector<netsim::LinkProxy*> failing;
    std::vector<bool> hostile;
    for (int k = 0; k < n; ++k) {
        links.push_back(relay());
        hostile.push_back(std::uniform_int_distribution<int>(0, 99)(draw) < h.sharePercent);
        if (hostile.back()) {
            links.back()->setSlowAnswersLost(h.lostAfterMs);
            failing.push_back(links.back().get());
        }
    }
    const auto deskLink = relay();
    Db deskDb(QStringLiteral("127.0.0.1/%1").arg(deskLink->port()), store.path(), 5);
    Desktop desk(deskDb, n, salesEach, h.seed * 4242u + static_cast<unsigned>(n));
    SnapshotWatch snapshots(db);
    CommitGate gate(server, store.path(), h.gateHoldMs);

    // BENCH_KEEP_WORK keeps each terminal's log, results and last slip.
    QTemporaryDir work;
    if (qEnvironmentVariableIsSet("BENCH_KEEP_WORK")) {
        work.setAutoRemove(false);
        std::printf("terminals' folders: %s\n", work.path().toUtf8().constData());
    }
    std::vector<std::unique_ptr<QProcess>> children;
    QElapsedTimer clock;
    clock.start();
    QStringList seeds;
    for (int k = 0; k < n; ++k) {
        auto p = std::make_unique<QProcess>();
        const QString dir = QDir(work.path()).filePath(QStringLiteral("t%1").arg(k));
        const unsigned seed = h.seed * 1000003u + static_cast<unsigned>(k) * 7919u;
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardOutputFile(dir + QStringLiteral(".log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_N"), QString::number(n));
        p->setProcessEnvironment(env);
        p->start(self, {QStringLiteral("--terminal"), QString::number(k), QStringLiteral("--seed"), QString::number(seed),
                        QStringLiteral("--sales"), QString::number(salesEach), QStringLiteral("--db"), store.path(),
                        QStringLiteral("--host"), QStringLiteral("127.0.0.1/%1").arg(links[static_cast<std::size_t>(k)]->port()),
                        QStringLiteral("--work"), dir, QStringLiteral("--out"), dir + QStringLiteral(".txt")});
        if (hostile[static_cast<std::size_t>(k)]) {
            p->waitForStarted(10000);
            const StepName step("noting a failing link's terminal");
            db.exec(QStringLiteral("insert into bench_lossy (pid) values (:p)"), {static_cast<qint64>(p->processId())});
            db.commit();
            seeds << QString::number(k);
        }
        children.push_back(std::move(p));
    }
    std::printf("\nN = %d: failing links on terminals %s\n", n, seeds.isEmpty() ? "none" : seeds.join(' ').toUtf8().constData());
    LinkFaults faults(failing, h, h.seed * 31u + static_cast<unsigned>(n));
    std::mt19937 rng(h.seed + 7);
    auto running = [&] {
        int count = 0;
        for (auto& p : children)
            if (p->state() != QProcess::NotRunning)
                ++count;
        return count;
    };
    while (running() > 0 && clock.elapsed() < limitS * 1000LL) {
        desk.step();
        const int pauseMs = std::uniform_int_distribution<int>(150, 400)(rng);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < pauseMs) {
            snapshots.sample();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }
    int killed = 0;
    for (auto& p : children)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
            ++killed;
        }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    faults.stop();
    desk.closeAllReopened();

    Results r;
    for (int k = 0; k < n; ++k) {
        const QString dir = QDir(work.path()).filePath(QStringLiteral("t%1").arg(k));
        readResults(k, hostile[static_cast<std::size_t>(k)], dir + QStringLiteral(".txt"), r);
        if (children[static_cast<std::size_t>(k)]->exitCode() != 0) {
            QFile log(dir + QStringLiteral(".log"));
            if (log.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "terminal %d (exit %d): %s\n", k, children[static_cast<std::size_t>(k)]->exitCode(),
                             log.readAll().right(600).constData());
        }
    }
    printTable(n, seconds, r, desk, faults, static_cast<int>(failing.size()));
    snapshots.print();
    if (killed)
        std::printf("  %d terminals still working after %d s were stopped\n", killed, limitS);
    Db checker(server, store.path());
    const bool tampered = qEnvironmentVariableIsSet("BENCH_TAMPER");
    if (tampered) {
        const StepName step("tampering");
        tamper(checker);
    }
    Findings findings;
    int found = 0;
    {
        const StepName step("the check");
        found = check(checker, r, desk, findings);
    }
    if (tampered) {
        children.clear();
        return missedTampers(findings);
    }
    // The database file goes with `store`: nothing may hold it open then.
    children.clear();
    int unreadable = 0;
    for (const auto& [text, count] : r.notTurkish)
        unreadable += count;
    return found + r.missing + unreadable;
}

// A terminal that dies of a signal leaves its stack in its log, on a stack
// of its own so that an overflow can still be told of.
void tellCrashes() {
    static char altStack[1 << 16];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sa.sa_handler = [](int sig) {
        void* frames[64];
        const int n = backtrace(frames, 64);
        const char text[] = "terminal died of a signal; its stack:\n";
        [[maybe_unused]] const auto w = ::write(2, text, sizeof text - 1);
        backtrace_symbols_fd(frames, n, 2);
        ::raise(sig);
    };
    sigaction(SIGSEGV, &sa, nullptr);
    sigaction(SIGABRT, &sa, nullptr);
}

QString argValue(const QStringList& args, const QString& name) {
    const int i = args.indexOf(name);
    return i >= 0 ? args.value(i + 1) : QString();
}

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::startScreens(argc, argv);
    const QStringList args = app->arguments();
    try {
        if (args.contains(QStringLiteral("--terminal"))) {
            tellCrashes();
            TerminalDay day(argValue(args, QStringLiteral("--terminal")).toInt(),
                            argValue(args, QStringLiteral("--seed")).toUInt(),
                            argValue(args, QStringLiteral("--sales")).toInt(), argValue(args, QStringLiteral("--out")));
            day.run(argValue(args, QStringLiteral("--db")), argValue(args, QStringLiteral("--host")),
                    argValue(args, QStringLiteral("--work")));
            return 0;
        }
        StepName::install();
        if (!TestDb::serverAvailable()) {
            std::printf("bench_store: no test server (TERMINAL_TEST_SERVER is not set)\n");
            return 1;
        }
        const std::vector<int> sizes = envList("BENCH_TERMINALS", {1, 10, 25, 50});
        const int salesEach = std::max(1, envInt("BENCH_SALES_PER_TERMINAL", 3));
        const double rtt = envInt("BENCH_RTT_MS", 20);
        const int limit = std::max(1, envInt("BENCH_TIME_LIMIT_S", 300));
        const Hostility h = Hostility::fromEnvironment();
        std::printf("store day: terminals %s, %d sales each, %.0f ms round trip, clerk's pause %s ms, at most %d s per N\n",
                    qEnvironmentVariable("BENCH_TERMINALS", QStringLiteral("1 10 25 50")).toUtf8().constData(), salesEach,
                    rtt, qEnvironmentVariable("BENCH_THINK_MS", QStringLiteral("100 300")).toUtf8().constData(), limit);
        h.print();
        int found = 0;
        for (int n : sizes) {
            found += runStore(QCoreApplication::applicationFilePath(), n, salesEach, rtt, limit, TestDb::serverAddress(), h);
            std::fflush(stdout);
        }
        return found == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_store: %s\n", e.what());
        return 2;
    }
}
