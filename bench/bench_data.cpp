// Round trips and time of the data layer's commonest work, on a fresh demo
// database: the login's user lookup (select from kul by kulad,
// last row, read KULSIFRE), a whole login attempt, and the disconnect /
// connect cycle that screens go through all the time. Embedded, and through
// the loopback test server when TERMINAL_TEST_SERVER is set.
//
// With the test server, the same work also goes through a relay that adds
// a network's round trip of 0, 5 and 20 ms; for those each scenario shows
// the network round trips the relay saw, the ones the time itself shows
// ((ms - ms at 0) / RTT), the floor (the statements it needs, times the RTT,
// plus its time at 0 ms) and the ratio of its time to that floor.
//
//   bench_data [runs]      (default 50; env BENCH_RUNS also works)
//
// Prints figures only; it never fails on timing. Exit status 1 means the
// work itself failed (an error of the database or of the data layer).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "LinkProxy.h"
#include "data/Database.h"
#include "support/TestDb.h"
#include "base/Regional.h"

using testsupport::TestDb;

namespace {

struct Result {
    std::string scenario;
    std::string path;
    int runs = 0;
    data::RoundTrips trips;  // summed over the runs
    std::uint64_t turns = 0;  // network round trips the relay saw, summed
    double rttMs = -1;        // through the relay; -1 otherwise
    double meanMs = 0;
    double minMs = 0;
    double maxMs = 0;
};

// Runs `work` `runs` times after one warm-up run; round trips are counted
// over the measured runs only.
Result measure(const std::string& scenario, const std::string& path, data::Connection& conn, int runs,
               netsim::LinkProxy* proxy, const std::function<void()>& work) {
    work();  // warm-up: caches, first attach of the engine
    conn.resetRoundTrips();
    if (proxy)
        proxy->resetCounters();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    Result r;
    r.scenario = scenario;
    r.path = path;
    r.runs = runs;
    r.trips = conn.roundTrips();
    if (proxy) {
        r.turns = proxy->turns();
        r.rttMs = proxy->oneWayDelayMs() * 2;
    }
    double sum = 0;
    for (double v : times)
        sum += v;
    r.meanMs = sum / runs;
    r.minMs = *std::min_element(times.begin(), times.end());
    r.maxMs = *std::max_element(times.begin(), times.end());
    return r;
}

// The lookup of the login form: close ib1, set its SQL, bind the user name,
// open, last, read KULSIFRE.
void lookup(data::Query& ib1, const QString& user, QString& password) {
    ib1.close();
    ib1.setSql(QStringLiteral("select * from kul where kulad = :kulad"));
    ib1.paramByName(QStringLiteral("kulad")).setAsString(user);
    ib1.open();
    ib1.last();
    password = ib1.isEmpty() ? QString() : ib1.fieldByName(QStringLiteral("KULSIFRE")).asString();
}

std::vector<Result> runPath(const TestDb& db, bool viaServer, int runs, netsim::LinkProxy* proxy = nullptr) {
    const std::string path = proxy ? "relay"
                             : viaServer ? "server " + TestDb::serverAddress().toStdString()
                                         : "embedded";
    std::vector<Result> out;
    data::Connection conn;
    db.configure(conn, viaServer);
    if (proxy)
        conn.setHostName(QStringLiteral("127.0.0.1/%1").arg(proxy->port()));
    data::Query ib1(conn, QStringLiteral("ib1"));
    QString password;

    // 1. The lookup on a connection that stays up (statement prepared once).
    conn.connect();
    out.push_back(measure("login lookup (connected)", path, conn, runs, proxy, [&] {
        lookup(ib1, QStringLiteral("ADMIN"), password);
        if (password != QStringLiteral("1234"))
            throw std::runtime_error("the lookup did not find ADMIN's password");
    }));

    // 2. A whole login attempt as the login form makes it: connect, look up, close,
    //    commit, disconnect.
    conn.disconnect();
    out.push_back(measure("login attempt (connect..disconnect)", path, conn, runs, proxy, [&] {
        conn.connect();
        lookup(ib1, QStringLiteral("AYSE"), password);
        ib1.close();
        conn.transaction().commit();
        conn.disconnect();
    }));

    // 3. Disconnect / connect alone.
    out.push_back(measure("connect + disconnect", path, conn, runs, proxy, [&] {
        conn.connect();
        conn.disconnect();
    }));

    // 4. What a screen pays when its query opens after another screen
    //    disconnected: the open connects by itself.
    out.push_back(measure("open after disconnect", path, conn, runs, proxy, [&] {
        ib1.open();
        conn.disconnect();
    }));
    return out;
}

// Statements each scenario needs at the least: what its floor is made of.
int statementsNeeded(const std::string& scenario) {
    if (scenario == "connect + disconnect")
        return 0;
    return 1;  // the lookup
}

void print(const std::vector<Result>& results) {
    std::printf("%-38s %-24s %5s %7s  %-58s %9s %9s %9s\n", "scenario", "path", "runs", "trips",
                "per run (attach/start/prepare/execute/fetch/commit/detach)", "mean ms", "min ms", "max ms");
    for (const Result& r : results) {
        if (r.rttMs >= 0)
            continue;
        const auto per = [&](std::uint64_t v) { return static_cast<double>(v) / r.runs; };
        char breakdown[128];
        std::snprintf(breakdown, sizeof breakdown, "%.1f/%.1f/%.1f/%.1f/%.1f/%.1f/%.1f", per(r.trips.attach),
                      per(r.trips.start), per(r.trips.prepare), per(r.trips.execute), per(r.trips.fetch),
                      per(r.trips.commit), per(r.trips.detach));
        std::printf("%-38s %-24s %5d %7.1f  %-58s %9.3f %9.3f %9.3f\n", r.scenario.c_str(), r.path.c_str(), r.runs,
                    per(r.trips.total()), breakdown, r.meanMs, r.minMs, r.maxMs);
    }
    bool header = false;
    for (const Result& r : results) {
        if (r.rttMs < 0)
            continue;
        if (!header) {
            std::printf("\n%-8s %-38s %6s %10s %9s %9s %10s %10s %7s\n", "RTT ms", "scenario", "needs", "trips/run",
                        "net RT", "RT(time)", "mean ms", "floor ms", "ratio");
            header = true;
        }
        double ms0 = 0;
        for (const Result& z : results)
            if (z.rttMs == 0 && z.scenario == r.scenario)
                ms0 = z.meanMs;
        const int needs = statementsNeeded(r.scenario);
        const double floor = needs * r.rttMs + ms0;
        char fromTime[32] = "-";
        if (r.rttMs > 0)
            std::snprintf(fromTime, sizeof fromTime, "%.1f", (r.meanMs - ms0) / r.rttMs);
        std::printf("%-8.0f %-38s %6d %10.1f %9.1f %9s %10.3f %10.3f %6.1fx\n", r.rttMs, r.scenario.c_str(), needs,
                    static_cast<double>(r.trips.total()) / r.runs, static_cast<double>(r.turns) / r.runs, fromTime,
                    r.meanMs, floor, floor > 0 ? r.meanMs / floor : 0.0);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tk::setRegional(tk::RegionalSettings::turkish());
    int runs = qEnvironmentVariableIntValue("BENCH_RUNS");
    if (argc > 1)
        runs = std::atoi(argv[1]);
    if (runs <= 0)
        runs = 50;
    try {
        TestDb db(TestDb::Content::Demo);
        std::vector<Result> results = runPath(db, false, runs);
        if (TestDb::serverAvailable()) {
            const std::vector<Result> server = runPath(db, true, runs);
            results.insert(results.end(), server.begin(), server.end());
            const QStringList address = TestDb::serverAddress().split(QLatin1Char('/'));
            netsim::LinkProxy proxy(address.value(0).toStdString(),
                                    static_cast<std::uint16_t>(address.value(1, QStringLiteral("3050")).toUInt()));
            for (double rtt : {0.0, 5.0, 20.0}) {
                proxy.setOneWayDelayMs(rtt / 2);
                const std::vector<Result> relayed = runPath(db, true, runs, &proxy);
                results.insert(results.end(), relayed.begin(), relayed.end());
            }
        } else {
            std::printf("(no test server: TERMINAL_TEST_SERVER is not set; embedded figures only)\n");
        }
        print(results);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
