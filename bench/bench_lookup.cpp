// What each of a clerk's lookups costs on a big store: the real screens,
// offscreen, play the lookups one by one on a given database (one that
// gen_store made), and every statement they run is reported by the data
// layer's statement observer with its plan and its time on the server. With
// a monitor attachment of its own, the benchmark also counts the rows the
// terminal's attachment read in table order and by index for each action
// (MON$RECORD_STATS).
//
//   bench_lookup [--runs R] FILE
//   bench_lookup [--runs R] --settings DIR
//
// Runs each action R times (default 5); the first run is shown apart (cold:
// a fresh attachment that prepares its statements, and server pages not yet
// read), the others as their median. With FILE, through the test server on
// loopback when TERMINAL_TEST_SERVER is set (no relay: the times are the
// server's and the loopback's), else with the embedded engine; with a
// settings folder (the one gen_store writes next to its database, say),
// wherever its server.txt points. Either way the clerk logs in through the
// login form, as ADMIN / 1234 unless the settings say otherwise.
//
// Every run of the sale's closing closes a new sale of three lines for the
// store's first customer: the database grows by one sale per run.
//
// Prints figures only; exit status 1 when an action showed an error box.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Screens.h"
#include "accounts/AccountsForm.h"
#include "app/LoginForm.h"
#include "core/Settings.h"
#include "purchase/PurchaseLinesForm.h"
#include "sales/PreviousSalesForm.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesLinesOpener.h"
#include "sales/SalesListForm.h"
#include "stock/ProductCardForm.h"
#include "stock/ProductQueryForm.h"
#include "stock/StockCountForm.h"
#include "support/TestDb.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

using testsupport::TestDb;

namespace {

// Yes to closing the sale, No to every other question (print again, make
// a product of an unknown code, ...); every box is kept for the action.
class Answers : public tk::DialogSeam {
public:
    void message(QWidget*, const QString& text) override { boxes << text; }
    bool question(QWidget*, const QString& text) override { return text.startsWith(QStringLiteral("Satışı Kapat")); }
    void error(QWidget*, const QString& text) override { errors << text; }
    void bell() override {}
    QStringList boxes, errors;
};

struct RowsRead {
    qint64 natural = -1, indexed = -1;  // -1: not known
};

// One action's runs: the statements of each run, in order, and the rows
// its attachment read.
struct Action {
    std::string name;
    std::vector<std::vector<data::StatementTrace>> runs;
    // When each run began and ended: a statement belongs to the run it was
    // executed in, even when its cursor is closed by a later one.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>> windows;
    std::vector<RowsRead> reads;
    std::vector<double> wallMs;
    std::vector<qint64> peakKb;  // the program's peak memory after each run
    QStringList errors;
};

// The program's peak resident memory so far, in kB (0 where /proc does not
// tell it).
qint64 peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class Bench {
public:
    // An empty `settingsDir` makes a folder of its own for `path`.
    Bench(const QString& path, const QString& settingsDir, int runs);
    int run();

private:
    // Plays `work` as action `name`, once per call.
    void act(const std::string& name, const std::function<void()>& work);
    RowsRead rowsRead(qint64 attachment);
    qint64 terminalAttachment();
    void attribute();
    void configure(data::Connection& c) const {
        c.setHostName(server_);
        c.setDatabaseName(path_);
        c.setUserName(TestDb::user());
        c.setPassword(TestDb::password());
    }
    QVariant scalar(const QString& sql, const std::vector<std::pair<const char*, QVariant>>& params = {});
    void writeSettings();
    void readSettings(const QString& dir);
    void print() const;

    QString path_;
    QString server_;
    int runs_;
    QTemporaryDir settings_;
    Answers answers_;
    data::Connection helper_;   // sample values and the sales to close
    data::Connection monitor_;  // the terminal's record statistics
    core::Terminal terminal_;
    std::vector<Action> actions_;
    std::vector<data::StatementTrace> traces_;
};

Bench::Bench(const QString& path, const QString& settingsDir, int runs)
    : path_(path), server_(TestDb::serverAddress()), runs_(runs) {
    if (!settings_.isValid())
        throw std::runtime_error("no temporary folder");
    if (settingsDir.isEmpty())
        writeSettings();
    else
        readSettings(settingsDir);
    configure(helper_);
    configure(monitor_);
}

QVariant Bench::scalar(const QString& sql, const std::vector<std::pair<const char*, QVariant>>& params) {
    data::Query q(helper_);
    q.setSql(sql);
    for (const auto& [name, value] : params)
        q.param(name).setValue(value);
    q.open();
    const QVariant v = q.isEmpty() ? QVariant() : q.field(0).value();
    q.close();
    helper_.transaction().commit();
    return v;
}

qint64 Bench::terminalAttachment() {
    data::Query q(terminal_.connection());
    q.setSql(QStringLiteral("select current_connection c from rdb$database"));
    q.open();
    const qint64 id = q.field("c").asInteger();
    q.close();
    return id;
}

RowsRead Bench::rowsRead(qint64 id) {
    RowsRead r;
    if (id < 0)
        return r;
    data::Query q(monitor_);
    q.setSql(QStringLiteral("select r.mon$record_seq_reads s, r.mon$record_idx_reads i from mon$attachments a "
                            "join mon$record_stats r on r.mon$stat_id = a.mon$stat_id "
                            "where a.mon$attachment_id = :ID"));
    q.param("ID").setAsInteger(id);
    q.open();
    if (!q.isEmpty()) {
        r.natural = q.field("s").asInteger();
        r.indexed = q.field("i").asInteger();
    }
    q.close();
    monitor_.transaction().commit();  // the next reading needs a new snapshot
    return r;
}

void Bench::act(const std::string& name, const std::function<void()>& work) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](const Action& a) { return a.name == name; });
    if (it == actions_.end()) {
        actions_.push_back(Action{name, {}, {}, {}, {}, {}, {}});
        it = actions_.end() - 1;
    }
    // The action's own statements only: the record statistics are read
    // on the monitor's attachment, before and after it.
    // Before the login the terminal knows no database yet, and the login
    // attaches afresh: its rows read are not counted.
    const qint64 attachment = terminal_.userName().isEmpty() ? -1 : terminalAttachment();
    const RowsRead before = rowsRead(attachment);
    answers_.errors.clear();
    const auto start = std::chrono::steady_clock::now();
    tk::runGuarded(work, tk::OnFailure::Quiet);
    // What the terminal does once the clerk pauses: the transaction ends,
    // the screens keeping their rows; whatever that reads counts for the
    // action.
    tk::runGuarded([this] { terminal_.transaction().commitKeepingRows(); }, tk::OnFailure::Quiet);
    const auto end = std::chrono::steady_clock::now();
    it->peakKb.push_back(peakResidentKb());
    it->windows.emplace_back(start, end);
    it->wallMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    const RowsRead after = rowsRead(attachment);
    RowsRead delta;
    if (before.natural >= 0 && after.natural >= 0) {
        delta.natural = after.natural - before.natural;
        delta.indexed = after.indexed - before.indexed;
    }
    it->reads.push_back(delta);
    it->errors << answers_.errors;
}

void Bench::writeSettings() {
    const QString slip = QDir(settings_.path()).filePath(QStringLiteral("slip.prn"));
    const std::vector<std::pair<const char*, QString>> files = {
        {"server.txt", QStringLiteral("%1\r\nADMIN\r\n1234\r\n%2\r\n%3\r\n").arg(server_, path_, slip)},
        {"prntr.txt", QString()},
        {"firma.txt", QStringLiteral("BÜYÜK MARKET\r\n")}};
    for (const auto& [name, text] : files) {
        QFile f(QDir(settings_.path()).filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error(std::string("cannot write ") + name);
        f.write(text.toUtf8());
    }
    core::setSettingsDir(settings_.path());
}

// The benchmark's own attachments go where the terminal's login will.
void Bench::readSettings(const QString& dir) {
    core::setSettingsDir(dir);
    const QStringList lines = core::ConnectionFile::load(QStringLiteral("server.txt"));
    server_ = lines.value(0).trimmed();
    path_ = lines.value(3).trimmed();
}

int Bench::run() {
    tk::setDialogSeam(&answers_);
    TForm1 login(terminal_);
    login.show();

    // What the clerk types: a product of the middle of the table with a
    // plain EAN-13, a top seller (product 1), ten digits of a code, five
    // from the middle of one, and the start of a name.
    const qint64 products = scalar(QStringLiteral("select max(uid) from urunler")).toLongLong();
    auto codeFrom = [&](qint64 uid) {
        return scalar(QStringLiteral("select first 1 ubarkod from urunler where uid >= :U and char_length(ubarkod) = 13 "
                                     "order by uid"),
                      {{"U", uid}})
            .toString();
    };
    const QString middle = codeFrom(products / 2);
    const QString other = codeFrom(products / 3);
    const QString top = codeFrom(1);
    const QString prefix = middle.left(10);
    const QString fragment = middle.mid(5, 5);
    const QString nameStart = scalar(QStringLiteral("select left(uad, 3) from urunler where uid = 2")).toString();
    const QString nameWord = QStringLiteral("ÇAY");
    const QString firmText = QStringLiteral("MAR");
    std::printf("lookup benchmark on %s (%lld products), %s; %d runs per action\n"
                "  full code %s, top seller %s, prefix %s, fragment %s, names \"%s\" (begins) and \"%s\" (contains), "
                "firm \"%s\"\n\n",
                path_.toUtf8().constData(), static_cast<long long>(products),
                server_.isEmpty() ? "embedded engine" : ("test server " + server_ + ", loopback, no relay").toUtf8().constData(),
                runs_, middle.toUtf8().constData(), top.toUtf8().constData(), prefix.toUtf8().constData(),
                fragment.toUtf8().constData(), nameStart.toUtf8().constData(), nameWord.toUtf8().constData(),
                firmText.toUtf8().constData());
    std::fflush(stdout);

    data::setStatementObserver([this](const data::StatementTrace& t) { traces_.push_back(t); });
    act("login (the user's lookup)", [&] { login.Button6Click(); });
    if (terminal_.userName().isEmpty()) {
        attribute();
        print();
        throw std::runtime_error("the login did not get through");
    }
    struct Off {
        ~Off() {
            data::setStatementObserver(nullptr);
            tk::setDialogSeam(nullptr);
            sales::salesLinesStandIn = nullptr;
        }
    } off;

    // A purchase of the store's first firm to scan into.
    const qint64 purchase = scalar(QStringLiteral("select gen_id(g_alfatbaslik, 1) from rdb$database")).toLongLong();
    helper_.executeImmediate(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaid, alfatfirmaadi, alfatak, "
                                            "alfatkul) values (:ID, :NO, :FIRMID, :FIRM, :OPEN, :USER)"),
                             {purchase, QString::number(purchase), QStringLiteral("1"), QStringLiteral("BENCH TOPTAN"),
                              QStringLiteral("A"), QStringLiteral("ADMIN")});
    helper_.transaction().commit();

    {
        TForm4 query(terminal_, nullptr);
        query.show();
        TForm7 lines(terminal_, nullptr);
        lines.Label6->setCaption(QString::number(purchase));
        lines.setCaption(QStringLiteral("Ürün Alımı:BENCH TOPTAN"));
        lines.show();
        TForm2 count(terminal_, nullptr);
        count.show();
        count.Edit4->setText(QStringLiteral("1"));
        TForm3 card(terminal_, nullptr);
        card.show();
        TForm9 accounts(terminal_, nullptr);
        accounts.show();
        for (int r = 0; r < runs_; ++r) {
            act("product query, full code (begins with)",
                [&] { bench::scanInto(query, middle); });
            act("product query, 10-digit prefix", [&] { bench::scanInto(query, prefix); });
            act("product query, top seller (stock on hand)",
                [&] { bench::scanInto(query, top); });
            act("purchase lines scan, full code", [&] {
                lines.rb1->setChecked(true);
                bench::scanInto(lines, middle);
            });
            act("purchase lines name search, 3 letters", [&] {
                lines.rb2->setChecked(true);
                bench::scanInto(lines, nameStart);
            });
            act("stock count lookup (exact code)", [&] { bench::scanInto(count, middle); });
            act("product card search (exact code)", [&] {
                card.Edit1->setText(middle);
                card.Button2Click();
            });
            act("current accounts firm search", [&] {
                accounts.Edit1->setText(firmText);
                accounts.Button1Click();
            });
            act("previous sales of a top seller (customer 1)", [&] {
                TForm10 previous(terminal_, nullptr);
                previous.Label2->setCaption(QStringLiteral("1"));
                previous.Label6->setCaption(QStringLiteral("1"));
                previous.show();
                previous.close();
            });
        }
        lines.close();
        count.SpeedButton1Click();
    }

    // Sales: each run opens a new sale of the first customer from the list,
    // scans on its lines screen, adds three lines, prints the slip and
    // closes it.
    auto list = std::make_unique<TForm6>(terminal_, &login);
    QString fatNo;
    sales::salesLinesStandIn = [&](TForm6& from, const QString& no, const QString& firmaAdi, const QString& firmaId) {
        TForm8 f(terminal_, nullptr, from);
        f.setCaption(no + QStringLiteral("./.") + firmaAdi);
        f.Label6->setCaption(no);
        f.Edit3->setText(firmaId);
        f.show();
        auto lineScan = [&](const QString& text) { bench::scanInto(f, text); };
        act("sales lines scan, full code (contains)", [&] {
            f.rb1->setChecked(true);
            lineScan(middle);
        });
        act("sales lines scan, 5-digit fragment (contains)", [&] { lineScan(fragment); });
        // Every code holds it, and the first page found is the top sellers,
        // whose stock on hand sums the most movements.
        act("sales lines scan, \"8690\" (top sellers first)", [&] { lineScan(QStringLiteral("8690")); });
        act("sales lines name search, 3 letters (contains)", [&] {
            f.rb2->setChecked(true);
            lineScan(nameWord);
            f.rb1->setChecked(true);
        });
        for (const QString& code : {middle, top, other}) {
            act("sale: scan and + (one line)", [&] {
                lineScan(code);
                f.Edit2->setText(QStringLiteral("2"));
                f.Button1Click();
            });
        }
        act("sale of 3 lines: slip", [&] { f.BitBtn1Click(); });
        act("sale of 3 lines: closing", [&] { f.Button3Click(); });
    };
    const QString firm = scalar(QStringLiteral("select cfirmaadi from cari where cid = 1")).toString();
    for (int r = 0; r < runs_; ++r) {
        const qint64 id = scalar(QStringLiteral("select gen_id(g_sbaslik, 1) from rdb$database")).toLongLong();
        fatNo = QString::number(id);
        helper_.executeImmediate(
            QStringLiteral("insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, satfirmaadi, "
                           "satekiskyuzde, satak, satkul) values (:ID, :NO, :DAY, :DUE, :KIND, :FIRMID, :FIRM, :DISCOUNT, "
                           ":OPEN, :USER)"),
            {id, fatNo, QDate::currentDate(), QDate::currentDate(), QStringLiteral("PEŞİN"), QStringLiteral("1"), firm, 0,
             QStringLiteral("A"), QStringLiteral("ADMIN")});
        helper_.transaction().commit();
        // The clerk scrolls the list to the sale: the list's rows are
        // fetched within the action.
        bool listed = false;
        act("sales list, open sales, scrolled to the new one", [&] {
            bench::goToOpenSale(*list, fatNo);
            listed = true;
        });
        if (!listed)
            throw std::runtime_error("the new sale is not listed");
        list->Button3Click();
    }
    list.reset();  // its cursors are reported as they close
    attribute();
    print();
    for (const Action& a : actions_)
        if (!a.errors.isEmpty())
            return 1;
    return 0;
}

void Bench::attribute() {
    for (Action& a : actions_)
        a.runs.assign(a.windows.size(), {});
    for (const data::StatementTrace& t : traces_)
        for (Action& a : actions_)
            for (size_t r = 0; r < a.windows.size(); ++r)
                if (t.started >= a.windows[r].first && t.started <= a.windows[r].second)
                    a.runs[r].push_back(t);
    // Reported as their cursors closed; shown as they ran.
    for (Action& a : actions_)
        for (auto& run : a.runs)
            std::stable_sort(run.begin(), run.end(), [](const data::StatementTrace& x, const data::StatementTrace& y) {
                return x.started < y.started;
            });
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString shortened(QString text, int width) {
    text = text.simplified();
    return text.size() > width ? text.left(width - 1) + QStringLiteral("…") : text;
}

void Bench::print() const {
    for (const Action& a : actions_) {
        std::printf("%s\n", a.name.c_str());
        if (!a.reads.empty() && a.reads.front().natural >= 0) {
            std::printf("  rows read: in table order %lld, by index %lld (cold); median %lld and %lld\n",
                        static_cast<long long>(a.reads.front().natural),
                        static_cast<long long>(a.reads.front().indexed),
                        static_cast<long long>(median([&] {
                            std::vector<double> v;
                            for (size_t i = 1; i < a.reads.size(); ++i)
                                v.push_back(static_cast<double>(a.reads[i].natural));
                            return v;
                        }())),
                        static_cast<long long>(median([&] {
                            std::vector<double> v;
                            for (size_t i = 1; i < a.reads.size(); ++i)
                                v.push_back(static_cast<double>(a.reads[i].indexed));
                            return v;
                        }())));
        }
        std::vector<double> fetched;
        for (const auto& run : a.runs) {
            double rows = 0;
            for (const auto& t : run)
                rows += t.rows;
            fetched.push_back(rows);
        }
        if (!fetched.empty())
            std::printf("  rows fetched: %.0f (cold), median %.0f; program's peak memory after it: %.1f MB\n",
                        fetched.front(), median(std::vector<double>(fetched.begin() + 1, fetched.end())),
                        a.peakKb.empty() ? 0.0 : static_cast<double>(a.peakKb.back()) / 1024);
        std::printf("  %8s %8s %6s  %s\n", "cold ms", "ms", "rows", "statement (rows: fetched on the last run) / plan");
        // The statements of the runs, matched by text in the order they ran.
        std::vector<QString> texts;
        for (const auto& run : a.runs)
            for (const auto& t : run)
                if (std::find(texts.begin(), texts.end(), t.text) == texts.end())
                    texts.push_back(t.text);
        for (const QString& text : texts) {
            double cold = -1;
            std::vector<double> warm;
            int rows = 0;
            QString plan;
            for (size_t r = 0; r < a.runs.size(); ++r)
                for (const auto& t : a.runs[r]) {
                    if (t.text != text)
                        continue;
                    if (r == 0)
                        cold = cold < 0 ? t.ms : cold + t.ms;
                    else
                        warm.push_back(t.ms);
                    rows = t.rows;
                    plan = t.plan;
                }
            std::printf("  %8s %8s %6d  %s\n", cold < 0 ? "-" : QString::number(cold, 'f', 2).toUtf8().constData(),
                        warm.empty() ? "-" : QString::number(median(warm), 'f', 2).toUtf8().constData(), rows,
                        shortened(text, 110).toUtf8().constData());
            const QStringList planLines = plan.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& line : planLines)
                std::printf("  %8s %8s %6s    %s\n", "", "", "", shortened(line, 140).toUtf8().constData());
            if (planLines.isEmpty())
                std::printf("  %8s %8s %6s    (no plan)\n", "", "", "");
        }
        const std::vector<double> warm(a.wallMs.size() > 1 ? a.wallMs.begin() + 1 : a.wallMs.end(), a.wallMs.end());
        std::printf("  whole action: %.2f ms cold, %s ms median\n", a.wallMs.empty() ? 0 : a.wallMs.front(),
                    warm.empty() ? "-" : QString::number(median(warm), 'f', 2).toUtf8().constData());
        for (const QString& e : a.errors)
            std::printf("  error box: %s\n", e.simplified().toUtf8().constData());
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::startScreens(argc, argv);
    QStringList args = app->arguments();
    int runs = 5;
    if (const int i = args.indexOf(QStringLiteral("--runs")); i > 0 && i + 1 < args.size()) {
        runs = std::max(1, args[i + 1].toInt());
        args.remove(i, 2);
    }
    QString settings;
    if (const int i = args.indexOf(QStringLiteral("--settings")); i > 0 && i + 1 < args.size()) {
        settings = QFileInfo(args[i + 1]).absoluteFilePath();
        args.remove(i, 2);
    }
    if (args.size() != (settings.isEmpty() ? 2 : 1)) {
        std::fprintf(stderr, "usage: bench_lookup [--runs R] FILE | bench_lookup [--runs R] --settings DIR\n");
        return 2;
    }
    try {
        Bench bench(settings.isEmpty() ? QFileInfo(args[1]).absoluteFilePath() : QString(), settings, runs);
        return bench.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_lookup: %s\n", e.what());
        return 2;
    }
}
