// A whole sale on the sales lines screen, as the store staff play it: the
// list hands the sale over, then N times a scan and a line added with "+",
// then "hesapla", the slip printed to a file, and "Sat.Kapat"; and a
// delivery of N lines booked on the purchase lines screen the same way (a
// scan and "+" each). Round trips
// (data::Connection::roundTrips) and time of each step, for N = 10 and
// N = 100, embedded and through the loopback test server when
// TERMINAL_TEST_SERVER is set. The screen's handlers are called directly,
// on an offscreen form; the message boxes are answered by a seam here.
//
// With the test server, the same sale and delivery of BENCH_NET_LINES lines
// (default 20) are also played through a relay that adds a network's round
// trip of 0, 5 and 20 ms. For those, each step shows the network round trips
// the relay saw, the ones the time itself shows ((ms - ms at 0) / RTT), the
// floor (the statements the step needs, times the RTT, plus its time at 0 ms)
// and the ratio of its time to that floor.
//
//   bench_sale [N ...]     (default 10 100)
//
// BENCH_IDLE_COMMIT=1 plays a clerk who pauses before each scan and each
// "+" longer than the terminal's idle commit (2 s): the transaction is ended
// before the step, as that commit ends it, without the wait.
//
// Prints figures only; it never fails on timing. Exit status 1 means the
// sale itself failed (an error box, or an error of the database).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "LinkProxy.h"
#include "Screens.h"
#include "core/Settings.h"
#include "app/LoginForm.h"
#include "purchase/PurchaseLinesForm.h"
#include "sales/SalesLinesOpener.h"
#include "sales/SalesListForm.h"
#include "sales/SalesLinesForm.h"
#include "support/TestDb.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

using testsupport::TestDb;

namespace {

// Yes to every question (the closing's confirmation; the print question is
// not reached since the slip is printed by its own button); any error box
// ends the run.
class Answers : public tk::DialogSeam {
public:
    void message(QWidget*, const QString&) override {}
    bool question(QWidget*, const QString& text) override { return text.startsWith(QStringLiteral("Satışı Kapat")); }
    void error(QWidget*, const QString& text) override { errors << text; }
    QStringList errors;
};

struct Step {
    int count = 0;
    std::uint64_t trips = 0;
    std::uint64_t turns = 0;  // network round trips the relay saw
    double ms = 0;
};

// Where the terminal's connection goes: the embedded engine, the test
// server, or the test server through the relay at a round trip of rttMs.
struct Route {
    std::string name;
    bool viaServer = false;
    netsim::LinkProxy* proxy = nullptr;
    double rttMs = 0;
};

struct Run {
    std::string path;
    double rttMs = -1;  // through the relay; -1 otherwise
    int lines = 0;
    // Which sale of its terminal this is: the first pays the preparing of
    // the statements on a fresh attachment, a later one finds them kept.
    std::string sale = "-";
    std::vector<std::pair<std::string, Step>> steps;
};

class Recorder {
public:
    Recorder(data::Connection& conn, Answers& answers, netsim::LinkProxy* proxy)
        : conn_(conn), answers_(answers), proxy_(proxy) {}

    void operator()(const std::string& name, const std::function<void()>& work) {
        const std::uint64_t before = conn_.roundTrips().total();
        const std::uint64_t turnsBefore = proxy_ ? proxy_->turns() : 0;
        QElapsedTimer t;
        t.start();
        work();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (!answers_.errors.isEmpty())
            throw std::runtime_error(name + ": " + answers_.errors.join(QStringLiteral(" / ")).toStdString());
        Step& s = find(name);
        ++s.count;
        s.trips += conn_.roundTrips().total() - before;
        s.turns += proxy_ ? proxy_->turns() - turnsBefore : 0;
        s.ms += ms;
    }
    std::vector<std::pair<std::string, Step>> steps;

private:
    Step& find(const std::string& name) {
        for (auto& s : steps)
            if (s.first == name)
                return s.second;
        steps.push_back({name, Step{}});
        return steps.back().second;
    }
    data::Connection& conn_;
    Answers& answers_;
    netsim::LinkProxy* proxy_;
};

void configure(const TestDb& db, data::Connection& conn, const Route& route) {
    db.configure(conn, route.viaServer);
    if (route.proxy)
        conn.setHostName(QStringLiteral("127.0.0.1/%1").arg(route.proxy->port()));
}

Run startRun(const Route& route, int lines) {
    Run run;
    run.path = route.name;
    run.rttMs = route.proxy ? route.rttMs : -1;
    run.lines = lines;
    return run;
}

// The demo store's barcodes, in the order of its products, to scan in turn.
QStringList productBarcodes(const TestDb& db) {
    const QStringList barcodes =
        db.scalar(QStringLiteral("select list(ubarkod, ' ') from (select ubarkod from urunler order by uid)"))
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (barcodes.isEmpty())
        throw std::runtime_error("the demo store has no products");
    return barcodes;
}

// Ends the transaction as the idle commit does, when BENCH_IDLE_COMMIT asks
// for a clerk's pause before each step of a line.
void clerkPause(data::Connection& conn) {
    if (qEnvironmentVariableIntValue("BENCH_IDLE_COMMIT") > 0)
        conn.transaction().commitKeepingRows();
}

void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(text.toUtf8());
}

std::vector<Run> playSale(const Route& route, int lines) {
    Answers answers;
    tk::setDialogSeam(&answers);
    struct Restore {
        ~Restore() { tk::setDialogSeam(nullptr); }
    } restore;

    QTemporaryDir settings;
    if (!settings.isValid())
        throw std::runtime_error("no temporary folder");
    TestDb db(TestDb::Content::Demo);
    const QString slipPath = QDir(settings.path()).filePath(QStringLiteral("slip.prn"));
    core::setSettingsDir(settings.path());
    writeFile(QDir(settings.path()).filePath(QStringLiteral("server.txt")),
              QStringLiteral("\r\nADMIN\r\n1234\r\n%1\r\n%2\r\n").arg(db.path(), slipPath));
    writeFile(QDir(settings.path()).filePath(QStringLiteral("prntr.txt")), QString());
    writeFile(QDir(settings.path()).filePath(QStringLiteral("firma.txt")), QStringLiteral("ZEMA KUTS\r\n"));

    // Open sales for the demo store's first customer, numbered from 100 and
    // played in turn on one terminal (BENCH_SALES_PER_TERMINAL, default 2),
    // and the barcodes of its products to scan. The first sale and the last
    // are measured: the first on a fresh attachment, as after a login or a
    // long pause; the last as a terminal that has worked a while.
    const int sales = qEnvironmentVariableIsSet("BENCH_SALES_PER_TERMINAL")
                          ? std::max(1, qEnvironmentVariableIntValue("BENCH_SALES_PER_TERMINAL"))
                          : 2;
    for (int s = 0; s < sales; ++s)
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, "
                               "satfirmaadi, satekiskyuzde, satak, satkul) values (?, ?, current_date, current_date, "
                               "'PEŞİN', '1', 'ALİ''NİN BAKKALI', 10, 'A', 'ADMIN')"),
                {100 + s, QString::number(100 + s)});
    const QStringList barcodes = productBarcodes(db);

    core::Terminal terminal;
    TForm1 login(terminal);
    configure(db, terminal.connection(), route);
    // What a login leaves behind.
    terminal.setUserName(QStringLiteral("ADMIN"));
    terminal.setMenuUser(QStringLiteral("ADMIN"));
    terminal.setSlipPath(slipPath);
    TForm6 list(terminal, &login);

    std::vector<Run> runs;
    Recorder step(terminal.connection(), answers, route.proxy);

    sales::salesLinesStandIn = [&](TForm6& from, const QString& fatNo, const QString& firmaAdi,
                                   const QString& firmaId) {
        // What the real opener does, without the modal loop.
        std::unique_ptr<TForm8> form;
        step("open the screen", [&] {
            form = std::make_unique<TForm8>(terminal, nullptr, from);
            form->setCaption(fatNo + QStringLiteral("./.") + firmaAdi);
            form->Label6->setCaption(fatNo);
            form->Edit3->setText(firmaId);
            form->show();
        });
        TForm8& f = *form;
        for (int i = 0; i < lines; ++i) {
            clerkPause(terminal.connection());
            step("scan", [&] {
                bench::scanInto(f, barcodes[i % barcodes.size()]);
                if (!f.ib1.active() || f.ib1.isEmpty())
                    throw std::runtime_error("scan found no product");
            });
            clerkPause(terminal.connection());
            step("add line (+)", [&] {
                f.Edit2->setText(QStringLiteral("2"));
                f.Edit5->setText(QStringLiteral("12,5"));
                f.Button1Click();
            });
        }
        step("hesapla", [&] { f.Button5Click(); });
        step("print slip (file)", [&] { f.BitBtn1Click(); });
        step("close sale (Sat.Kapat)", [&] { f.Button3Click(); });
    };
    struct Unhook {
        ~Unhook() { sales::salesLinesStandIn = nullptr; }
    } unhook;

    for (int s = 0; s < sales; ++s) {
        const QString fatNo = QString::number(100 + s);
        step.steps.clear();
        bench::goToOpenSale(list, fatNo);
        list.Button3Click();
        if (!answers.errors.isEmpty())
            throw std::runtime_error(answers.errors.join(QStringLiteral(" / ")).toStdString());

        if (db.scalar(QStringLiteral("select satak from sbaslik where satid = ?"), {100 + s}) != QStringLiteral("K") ||
            db.scalar(QStringLiteral("select count(*) from sfatdetay where sfatbasid = ?"), {100 + s}).toInt() != lines)
            throw std::runtime_error("the sale was not stored and closed");
        if (s == 0 || s == sales - 1) {
            Run run = startRun(route, lines);
            run.sale = std::to_string(s + 1) + (s == 0 ? " fresh" : " kept");
            run.steps = step.steps;
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

// A delivery of `lines` lines on the purchase lines screen, opened as the
// purchase list opens it on an open header of the demo store.
Run playPurchase(const Route& route, int lines) {
    Answers answers;
    tk::setDialogSeam(&answers);
    struct Restore {
        ~Restore() { tk::setDialogSeam(nullptr); }
    } restore;

    QTemporaryDir settings;
    if (!settings.isValid())
        throw std::runtime_error("no temporary folder");
    TestDb db(TestDb::Content::Demo);
    core::setSettingsDir(settings.path());
    writeFile(QDir(settings.path()).filePath(QStringLiteral("server.txt")),
              QStringLiteral("\r\nADMIN\r\n1234\r\n%1\r\n\r\n").arg(db.path()));
    db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaid, alfatfirmaadi, alfatak, alfatkul) "
                           "values (100, '100', '6', 'DOĞAN İÇECEK DAĞITIM', 'A', 'ADMIN')"));
    const QStringList barcodes = productBarcodes(db);

    core::Terminal terminal;
    TForm1 login(terminal);
    configure(db, terminal.connection(), route);

    Run run = startRun(route, lines);
    Recorder step(terminal.connection(), answers, route.proxy);

    std::unique_ptr<TForm7> form;
    step("purchase: open", [&] {
        form = std::make_unique<TForm7>(terminal, nullptr);
        form->Label6->setCaption(QStringLiteral("100"));
        form->setCaption(QStringLiteral("Ürün Alımı:DOĞAN İÇECEK DAĞITIM"));
        form->show();
    });
    TForm7& f = *form;
    for (int i = 0; i < lines; ++i) {
        clerkPause(terminal.connection());
        step("purchase: scan", [&] {
            bench::scanInto(f, barcodes[i % barcodes.size()]);
            if (!f.ib1.active() || f.ib1.isEmpty())
                throw std::runtime_error("scan found no product");
        });
        clerkPause(terminal.connection());
        // The sale price is left as found: no question.
        step("purchase: add line (+)", [&] {
            f.Edit2->setText(QStringLiteral("2"));
            f.Edit4->setText(QStringLiteral("12,5"));
            f.Button1Click();
        });
    }
    form->close();
    if (db.scalar(QStringLiteral("select count(*) from alfatdetay where alfbasid = 100")).toInt() != lines)
        throw std::runtime_error("the purchase lines were not stored");
    run.steps = step.steps;
    return run;
}

// Statements each step needs at the least: what its floor is made of.
int statementsNeeded(const std::string& step) {
    static const std::vector<std::pair<std::string, int>> needs = {
        {"open the screen", 1}, {"scan", 1}, {"add line (+)", 1}, {"hesapla", 1},
        {"print slip (file)", 2}, {"close sale (Sat.Kapat)", 5}, {"purchase: open", 1},
        {"purchase: scan", 1}, {"purchase: add line (+)", 1}};
    for (const auto& [name, n] : needs)
        if (name == step)
            return n;
    return 0;
}

void print(const std::vector<Run>& runs) {
    std::printf("%-22s %5s %-8s %-24s %6s %12s %12s %10s\n", "path", "lines", "sale", "step", "times",
                "trips/step", "ms/step", "ms total");
    for (const Run& r : runs) {
        if (r.rttMs >= 0)
            continue;
        for (const auto& [name, s] : r.steps)
            std::printf("%-22s %5d %-8s %-24s %6d %12.1f %12.3f %10.1f\n", r.path.c_str(), r.lines, r.sale.c_str(),
                        name.c_str(), s.count, static_cast<double>(s.trips) / s.count, s.ms / s.count, s.ms);
        std::printf("\n");
    }
    // Through the relay: each step against its time at 0 ms.
    auto atZero = [&](const Run& like, const std::string& step) -> const Step* {
        for (const Run& r : runs)
            if (r.rttMs == 0 && r.lines == like.lines && r.sale == like.sale &&
                r.steps.front().first == like.steps.front().first)
                for (const auto& [name, s] : r.steps)
                    if (name == step)
                        return &s;
        return nullptr;
    };
    bool header = false;
    for (const Run& r : runs) {
        if (r.rttMs < 0)
            continue;
        if (!header) {
            std::printf("%-8s %5s %-8s %-24s %6s %10s %9s %9s %10s %10s %7s\n", "RTT ms", "lines", "sale", "step",
                        "needs", "trips/step", "net RT", "RT(time)", "ms/step", "floor ms", "ratio");
            header = true;
        }
        for (const auto& [name, s] : r.steps) {
            const Step* zero = atZero(r, name);
            const double ms = s.ms / s.count;
            const double ms0 = zero ? zero->ms / zero->count : 0;
            const int needs = statementsNeeded(name);
            const double floor = needs * r.rttMs + ms0;
            char fromTime[32] = "-";
            if (r.rttMs > 0)
                std::snprintf(fromTime, sizeof fromTime, "%.1f", (ms - ms0) / r.rttMs);
            std::printf("%-8.0f %5d %-8s %-24s %6d %10.1f %9.1f %9s %10.1f %10.1f %6.1fx\n", r.rttMs, r.lines,
                        r.sale.c_str(), name.c_str(), needs, static_cast<double>(s.trips) / s.count,
                        static_cast<double>(s.turns) / s.count, fromTime, ms, floor, floor > 0 ? ms / floor : 0.0);
        }
        std::printf("\n");
    }
}

void append(std::vector<Run>& to, std::vector<Run> more) {
    for (Run& r : more)
        to.push_back(std::move(r));
}

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::startScreens(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = {10, 100};
    int netLines = qEnvironmentVariableIntValue("BENCH_NET_LINES");
    if (netLines <= 0)
        netLines = 20;
    try {
        std::vector<Run> runs;
        const Route embedded{"embedded", false, nullptr, 0};
        for (int n : sizes) {
            append(runs, playSale(embedded, n));
            runs.push_back(playPurchase(embedded, n));
        }
        if (TestDb::serverAvailable()) {
            const Route direct{"server " + TestDb::serverAddress().toStdString(), true, nullptr, 0};
            for (int n : sizes) {
                append(runs, playSale(direct, n));
                runs.push_back(playPurchase(direct, n));
            }
            const QStringList address = TestDb::serverAddress().split(QLatin1Char('/'));
            netsim::LinkProxy proxy(address.value(0).toStdString(),
                                    static_cast<std::uint16_t>(address.value(1, QStringLiteral("3050")).toUInt()));
            for (double rtt : {0.0, 5.0, 20.0}) {
                proxy.setOneWayDelayMs(rtt / 2);
                const Route relayed{"relay", true, &proxy, rtt};
                append(runs, playSale(relayed, netLines));
                runs.push_back(playPurchase(relayed, netLines));
            }
        } else {
            std::printf("(no test server: TERMINAL_TEST_SERVER is not set; embedded figures only)\n");
        }
        print(runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sale: %s\n", e.what());
        return 1;
    }
    return 0;
}
