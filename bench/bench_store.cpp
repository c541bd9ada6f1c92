// A store's day under load: N terminals at once, each a process of its own
// that drives the real screens offscreen, all through the delaying relay to
// one Firebird server, while a desktop stand-in works on the same sales and
// products on a connection of its own. Then the whole database is checked.
//
//   bench_store                          the parent: prepares, runs, checks
//   bench_store --terminal K --seed S --sales M --db PATH --host H/P
//               --work DIR --out FILE    one terminal (started by the parent)
//
// Each terminal plays a clerk's day with a pause between actions: sales of
// 5-30 lines drawn from a shared set of products with a few top sellers,
// "hesapla", the closing and its slip. Every third terminal also books
// stock-count readings with a price change, every third another a delivery
// on the purchase lines. Terminals pair up on a customer.
//
// The desktop stand-in adds lines to open sales, reopens closed sales and
// closes them again, and changes prices, while the terminals work.
//
// Prints per N: actions per second; p50, p95 and max of scan, "+",
// "hesapla" and the closing; the errors by kind and the box that showed
// them. Then checks every closed sale (header total against its lines, the
// account movement against its grand total, one stock movement per active
// line), lines stored twice, open sales with movements, and that every
// reading, price change and line a terminal (or the desktop) reported as
// stored is stored once. Exit status 1 when the check finds anything.
//
// Knobs: BENCH_TERMINALS ("1 10 25 50"), BENCH_SALES_PER_TERMINAL (3),
// BENCH_RTT_MS (20), BENCH_THINK_MS ("100 300": pause range),
// BENCH_TIME_LIMIT_S (per N, 300; terminals still running then are killed).
// Needs the test server (TERMINAL_TEST_SERVER).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "LinkProxy.h"
#include "Screens.h"
#include "app/LoginForm.h"
#include "core/Settings.h"
#include "purchase/PurchaseLinesForm.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesLinesOpener.h"
#include "sales/SalesListForm.h"
#include "stock/StockCountForm.h"
#include "support/TestDb.h"
#include "toolkit/Dialogs.h"
#include "base/Regional.h"

using testsupport::TestDb;

namespace {

// --- What the store is made of -------------------------------------------------

constexpr int ProductCount = 60;
constexpr int TopSellers = 5;          // the first products: drawn 40% of the time
constexpr int PassiveEvery = 13;       // every 13th product is passive: its lines post no stock
constexpr int CustomerBase = 100;      // customer ids: 100 + K / 2, two terminals each
constexpr int DesktopCustomer = 99;
constexpr int DesktopLineQty = 1000;   // desktop lines carry quantities from here; a terminal's are below

int saleId(int terminal, int sale) { return 10000 + terminal * 100 + sale; }
int purchaseId(int terminal) { return 20000 + terminal; }
int countNumber(int terminal) { return 5000 + terminal; }
// A terminal's price changes are told apart by their value.
double terminalPrice(int terminal, int k) { return 1000.0 * (terminal + 1) + k + 0.5; }
double desktopPrice(int k) { return 100.0 + k + 0.25; }
QString barcodeOf(int product) { return QStringLiteral("8690%1").arg(product + 1, 6, 10, QLatin1Char('0')); }

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

std::vector<int> envList(const char* name, std::vector<int> fallback) {
    const QString text = qEnvironmentVariable(name);
    std::vector<int> out;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts))
        if (const int v = part.toInt(); v > 0)
            out.push_back(v);
    return out.empty() ? fallback : out;
}

QString oneLine(QString text) {
    text.replace(QLatin1String("\n\r"), QLatin1String(" / "));
    text.replace(QLatin1Char('\n'), QLatin1String(" / "));
    text.replace(QLatin1Char('\r'), QLatin1String(" / "));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Lock conflicts and time-outs are what load brings; anything else is a
// fault of its own kind.
QString errorKind(const QString& text) {
    const QString t = text.toLower();
    if (t.contains(QLatin1String("time-out")) || t.contains(QLatin1String("timeout")) ||
        t.contains(data::Connection::noAnswerText().toLower().left(18)))
        return QStringLiteral("time-out");
    if (t.contains(QLatin1String("deadlock")) || t.contains(QLatin1String("lock conflict")) ||
        t.contains(QLatin1String("update conflicts")))
        return QStringLiteral("lock conflict");
    return QStringLiteral("other");
}

// --- One terminal ----------------------------------------------------------------

// Yes to the questions a clerk answers Yes on a normal day (close, print,
// store the reading, store the price); No to the rest (make a new product
// of an unknown barcode, delete a line). Every box is kept, as the clerk
// saw it.
class ClerkAnswers : public tk::DialogSeam {
public:
    void message(QWidget*, const QString& text) override { boxes.push_back({QStringLiteral("message box"), text}); }
    bool question(QWidget*, const QString& text) override {
        return text.startsWith(QStringLiteral("Satışı Kapat")) || text.startsWith(QStringLiteral("Yazıcı Onayı")) ||
               text.startsWith(QStringLiteral("Stok Sayımı")) || text.startsWith(QStringLiteral("Ürün Bilgisi Değişimi"));
    }
    void error(QWidget*, const QString& text) override { boxes.push_back({QStringLiteral("error box"), text}); }
    void bell() override {}
    std::vector<std::pair<QString, QString>> boxes;
};

class TerminalDay {
public:
    TerminalDay(int terminal, unsigned seed, int sales, QString out)
        : k_(terminal), rng_(seed), sales_(sales), outFile_(std::move(out)) {
        const QStringList think = qEnvironmentVariable("BENCH_THINK_MS", QStringLiteral("100 300")).split(QLatin1Char(' '));
        thinkMin_ = std::max(0, think.value(0).toInt());
        thinkMax_ = std::max(thinkMin_, think.value(1, think.value(0)).toInt());
    }

    void run(const QString& dbPath, const QString& host, const QString& work);

private:
    int pickProduct() {
        std::uniform_real_distribution<double> u(0, 1);
        if (u(rng_) < 0.4)
            return std::uniform_int_distribution<int>(0, TopSellers - 1)(rng_);
        return std::uniform_int_distribution<int>(TopSellers, ProductCount - 1)(rng_);
    }
    void pause() { QThread::msleep(static_cast<unsigned long>(std::uniform_int_distribution<int>(thinkMin_, thinkMax_)(rng_))); }

    // Runs one action of the clerk's; true when no box told of trouble.
    bool act(const QString& step, const std::function<void()>& work, bool timed = true) {
        QElapsedTimer t;
        t.start();
        // As a real key or click runs it: an error ends the handler in the
        // error box, and a scan's or a "+"'s rings the bell too.
        const bool scanning = step.endsWith(QLatin1String("scan")) || step.endsWith(QLatin1String("+"));
        tk::runGuarded(work, scanning ? tk::OnFailure::Bell : tk::OnFailure::Quiet);
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (timed)
            out_ << "T\t" << step << '\t' << QString::number(ms, 'f', 2) << '\n';
        ++actions_;
        // A box belongs to the innermost action that saw it: the opening of
        // a sale holds the whole of it.
        bool clean = true;
        for (std::size_t i = reported_; i < answers_.boxes.size(); ++i) {
            const auto& [box, text] = answers_.boxes[i];
            // A box the step is meant to show is no error.
            if (box == QLatin1String("message box") && expectedMessage(text))
                continue;
            clean = false;
            out_ << "E\t" << step << '\t' << box << '\t' << errorKind(text) << '\t' << oneLine(text) << '\n';
        }
        reported_ = answers_.boxes.size();
        return clean;
    }
    // The slip's own report that it was written.
    static bool expectedMessage(const QString& text) { return text.startsWith(QStringLiteral("Satış Yazdırıldı")); }

    void playSale(TForm6& list, int s);
    void playCount(core::Terminal& terminal);
    void playPurchase(core::Terminal& terminal);

    int k_;
    std::mt19937 rng_;
    int sales_;
    QString outFile_;
    QString out_text_;
    QTextStream out_{&out_text_};
    ClerkAnswers answers_;
    int thinkMin_ = 100, thinkMax_ = 300;
    long actions_ = 0;
    std::size_t reported_ = 0;  // boxes already told of
    int priceChanges_ = 0;
    int readings_ = 0;
    int delivered_ = 0;
    std::function<void(TForm8&)> onLines_;
};

void TerminalDay::playSale(TForm6& list, int s) {
    const int id = saleId(k_, s);
    const QString fatNo = QString::number(id);
    const int lines = std::uniform_int_distribution<int>(5, 30)(rng_);
    bool closed = false;

    onLines_ = [&](TForm8& f) {
        for (int i = 0; i < lines; ++i) {
            const int product = pickProduct();
            pause();
            act(QStringLiteral("scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
            pause();
            // Quantities 1..30 name the line within its sale.
            const bool stored = act(QStringLiteral("+"), [&] {
                f.Edit2->setText(QString::number(i + 1));
                f.Button1Click();
            });
            if (stored)
                out_ << "A\t" << id << '\t' << (i + 1) << '\n';
        }
        pause();
        act(QStringLiteral("hesapla"), [&] { f.Button5Click(); });
        pause();
        closed = act(QStringLiteral("closing"), [&] { f.Button3Click(); });
    };

    act(QStringLiteral("open sale"), [&] {
        bench::goToOpenSale(list, fatNo);
        list.Button3Click();
    }, false);
    if (closed)
        out_ << "C\t" << id << '\n';
}

// Readings of a count and a price change on products the sales sell too.
void TerminalDay::playCount(core::Terminal& terminal) {
    std::unique_ptr<TForm2> form;
    act(QStringLiteral("count: open"), [&] {
        form = std::make_unique<TForm2>(terminal, nullptr);
        form->show();
        form->Edit4->setText(QString::number(countNumber(k_)));
    }, false);
    if (!form)
        return;
    TForm2& f = *form;
    for (int r = 0; r < 3; ++r) {
        const int product = pickProduct();
        pause();
        act(QStringLiteral("count: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
        pause();
        const int qty = ++readings_;
        const bool stored = act(QStringLiteral("count: reading"), [&] {
            f.Edit2->setText(QString::number(qty));
            f.Button1Click();
        });
        if (stored && f.Label7->caption() == QStringLiteral("Stok Eklendi.."))
            out_ << "R\t" << countNumber(k_) << '\t' << qty << '\n';
    }
    {
        const int product = pickProduct();
        pause();
        act(QStringLiteral("count: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
        const QString uid = f.Edit5->text();
        const double price = terminalPrice(k_, priceChanges_++);
        pause();
        const bool stored = act(QStringLiteral("price change"), [&] {
            f.Edit3->setText(tk::floatToStr(price));
            f.Button2Click();
        });
        if (stored && f.Label7->caption() == QStringLiteral("Fiyat&Reyon Güncellendi"))
            out_ << "P\t" << uid << '\t' << qRound64(price * 100) << '\n';
    }
    act(QStringLiteral("count: close"), [&] { f.SpeedButton1Click(); }, false);
}

// A delivery booked line by line on this terminal's own purchase invoice.
void TerminalDay::playPurchase(core::Terminal& terminal) {
    std::unique_ptr<TForm7> form;
    act(QStringLiteral("purchase: open"), [&] {
        form = std::make_unique<TForm7>(terminal, nullptr);
        form->Label6->setCaption(QString::number(purchaseId(k_)));
        form->setCaption(QStringLiteral("Ürün Alımı:BENCH TOPTAN"));
        form->show();
    }, false);
    if (!form)
        return;
    TForm7& f = *form;
    const int lines = std::uniform_int_distribution<int>(3, 8)(rng_);
    for (int i = 0; i < lines; ++i) {
        const int product = pickProduct();
        pause();
        act(QStringLiteral("purchase: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
        pause();
        const int qty = ++delivered_;  // names the line within the invoice
        const bool stored = act(QStringLiteral("purchase: +"), [&] {
            f.Edit2->setText(QString::number(qty));
            f.Edit4->setText(QStringLiteral("7,5"));
            f.Button1Click();
        });
        if (stored)
            out_ << "L\t" << purchaseId(k_) << '\t' << qty << '\n';
    }
    act(QStringLiteral("purchase: close"), [&] { f.close(); }, false);
}

void TerminalDay::run(const QString& dbPath, const QString& host, const QString& work) {
    tk::setDialogSeam(&answers_);
    QDir().mkpath(work);
    const QString slipPath = QDir(work).filePath(QStringLiteral("slip.prn"));
    core::setSettingsDir(work);
    // What a login leaves: the connection file with the slip path; an empty
    // printer file, so the slip goes to that path, a file.
    const QByteArray server =
        QStringLiteral("%1\r\nADMIN\r\n1234\r\n%2\r\n%3\r\n").arg(host, dbPath, slipPath).toUtf8();
    for (const auto& [name, text] : {std::pair<const char*, QByteArray>{"server.txt", server},
                                     std::pair<const char*, QByteArray>{"firma.txt", "BENCH MARKET\r\n"},
                                     std::pair<const char*, QByteArray>{"prntr.txt", ""}}) {
        QFile f(QDir(work).filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error(std::string("cannot write ") + name);
        f.write(text);
    }
    core::Terminal terminal;
    TForm1 login(terminal);
    data::Connection& conn = terminal.connection();
    conn.setHostName(host);
    conn.setDatabaseName(dbPath);
    conn.setUserName(TestDb::user());
    conn.setPassword(TestDb::password());
    terminal.setUserName(QStringLiteral("K%1").arg(k_));
    terminal.setMenuUser(QStringLiteral("K%1").arg(k_));
    terminal.setSlipPath(slipPath);
    TForm6 list(terminal, &login);

    sales::salesLinesStandIn = [&](TForm6& from, const QString& fatNo, const QString& firmaAdi, const QString& firmaId) {
        // What the real opener does, without the modal loop.
        auto form = std::make_unique<TForm8>(terminal, nullptr, from);
        form->setCaption(fatNo + QStringLiteral("./.") + firmaAdi);
        form->Label6->setCaption(fatNo);
        form->Edit3->setText(firmaId);
        form->show();
        if (onLines_)
            onLines_(*form);
    };

    QElapsedTimer day;
    day.start();
    for (int s = 0; s < sales_; ++s) {
        playSale(list, s);
        if (k_ % 3 == 1)
            playCount(terminal);
        if (k_ % 3 == 2 && s == 0)
            playPurchase(terminal);
    }
    sales::salesLinesStandIn = nullptr;
    tk::setDialogSeam(nullptr);
    out_ << "D\t" << QString::number(day.elapsed() / 1000.0, 'f', 3) << '\t' << actions_ << '\n';
    out_.flush();
    QFile f(outFile_);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + outFile_.toStdString());
    f.write(out_text_.toUtf8());
}

// --- The parent: the store, the desktop, the table and the check ------------------

struct Db {
    data::Connection conn;
    explicit Db(const QString& host, const QString& path) {
        conn.setHostName(host);
        conn.setDatabaseName(path);
        conn.setUserName(TestDb::user());
        conn.setPassword(TestDb::password());
        conn.setKeepAttachedSeconds(0);
        conn.connect();
    }
    void exec(const QString& sql, const std::vector<QVariant>& values = {}) { conn.executeImmediate(sql, values); }
    // Rows of a select, every column as text.
    std::vector<QStringList> rows(const QString& sql, const std::vector<QVariant>& values = {}) {
        data::Query q(conn);
        q.setSql(sql);
        const auto names = paramNames(sql);
        for (std::size_t i = 0; i < values.size() && i < names.size(); ++i)
            q.paramByName(names[i]).setValue(values[i]);
        q.open();
        std::vector<QStringList> out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            for (int c = 0; c < q.fieldCount(); ++c)
                row << q.field(c).value().toString();  // numbers with a point, whatever the locale
            out.push_back(row);
        }
        q.close();
        return out;
    }
    void commit() { conn.transaction().commit(); }
    void rollback() {
        try {
            conn.transaction().rollback();
        } catch (...) {
        }
    }
    static std::vector<QString> paramNames(const QString& sql) {
        std::vector<QString> names;
        static const QRegularExpression re(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        for (auto it = re.globalMatch(sql); it.hasNext();)
            names.push_back(it.next().captured(1));
        return names;
    }
};

void prepareStore(Db& db, int terminals, int salesEach) {
    db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi, ciskonto) values (:c, 'MÜŞTERİ', 'MASA MÜŞTERİSİ', 0)"),
            {DesktopCustomer});
    for (int c = 0; c < (terminals + 1) / 2; ++c)
        db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi, ciskonto) values (:c, 'MÜŞTERİ', :n, :i)"),
                {CustomerBase + c, QStringLiteral("MÜŞTERİ %1").arg(c), c % 3 * 5});
    db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi) values (98, 'TEDARİKÇİ', 'BENCH TOPTAN')"));
    for (int p = 0; p < ProductCount; ++p)
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, "
                               "ukdvmatrah, uotv, uakpas) values (:u, :k, :b, :a, 'ADET', :al, :sat, 10, 0, :ak)"),
                {p + 1, QStringLiteral("B%1").arg(p + 1), barcodeOf(p), QStringLiteral("ÜRÜN %1").arg(p + 1),
                 2.0 + p, 2.5 + p * 1.25, p % PassiveEvery == PassiveEvery - 1 ? QStringLiteral("P") : QStringLiteral("A")});
    for (int k = 0; k < terminals; ++k) {
        const int customer = CustomerBase + k / 2;
        for (int s = 0; s < salesEach; ++s)
            db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, "
                                   "satfirmaadi, satekiskyuzde, satak, satkul) values (:i, :n, current_date, current_date, "
                                   "'PEŞİN', :f, :fa, :y, 'A', 'ADMIN')"),
                    {saleId(k, s), QString::number(saleId(k, s)), QString::number(customer),
                     QStringLiteral("MÜŞTERİ %1").arg(k / 2), (k / 2) % 3 * 5});
        db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaid, alfatfirmaadi, alfatak, alfatkul) "
                               "values (:i, :n, '98', 'BENCH TOPTAN', 'A', 'ADMIN')"),
                {purchaseId(k), QString::number(purchaseId(k))});
    }
    // Every change of a sale price, whoever made it: a change reported once
    // must be here once, and a change nobody reported is a stale row written
    // back over a newer price.
    db.exec(QStringLiteral("create table bench_price_log (uid bigint, old_price double precision, "
                           "new_price double precision)"));
    db.commit();
    db.exec(QStringLiteral("create trigger bench_price_au for urunler active after update as begin "
                           "if (new.usonsatfiy is distinct from old.usonsatfiy) then "
                           "insert into bench_price_log (uid, old_price, new_price) "
                           "values (new.uid, old.usonsatfiy, new.usonsatfiy); end"));
    db.commit();
}

// The store's desktop program, as far as the terminals meet it.
class Desktop {
public:
    Desktop(Db& db, int terminals, int salesEach, unsigned seed)
        : db_(db), terminals_(terminals), salesEach_(salesEach), rng_(seed) {}

    void step() {
        const int what = std::uniform_int_distribution<int>(0, 9)(rng_);
        try {
            if (what < 5)
                addLine();
            else if (what < 7)
                changePrice();
            else if (what < 9)
                reopen();
            else
                closeReopened();
            db_.commit();
        } catch (const std::exception& e) {
            db_.rollback();
            ++errors[errorKind(QString::fromUtf8(e.what()))];
            pendingLine_.reset();
            pendingPrice_.reset();
            pendingReopen_ = -1;
            return;
        }
        if (pendingLine_)
            lines.push_back(*pendingLine_);
        if (pendingPrice_)
            prices.push_back(*pendingPrice_);
        if (pendingReopen_ >= 0) {
            reopened.insert(pendingReopen_);
            everReopened.insert(pendingReopen_);
        }
        pendingLine_.reset();
        pendingPrice_.reset();
        pendingReopen_ = -1;
        ++actions;
    }

    // Every sale the desktop reopened is closed again before the check.
    void closeAllReopened() {
        while (!reopened.empty()) {
            const int id = *reopened.begin();
            try {
                closeSale(id);
                db_.commit();
            } catch (const std::exception& e) {
                db_.rollback();
                ++errors[errorKind(QString::fromUtf8(e.what()))];
            }
            reopened.erase(id);
        }
    }

    std::vector<std::pair<int, int>> lines;           // (sale, quantity)
    std::vector<std::pair<QString, QString>> prices;  // (uid, price in cents)
    std::set<int> reopened;
    std::set<int> everReopened;
    std::map<QString, int> errors;
    long actions = 0;

private:
    int randomSale() {
        return saleId(std::uniform_int_distribution<int>(0, terminals_ - 1)(rng_),
                      std::uniform_int_distribution<int>(0, salesEach_ - 1)(rng_));
    }

    // A line added to an open sale, the header held first so that no one
    // closes it meanwhile.
    void addLine() {
        const int id = randomSale();
        db_.exec(QStringLiteral("update sbaslik set satak = satak where satid = :i and satak = 'A'"), {id});
        const auto st = db_.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
        if (st.empty() || st[0][0] != QStringLiteral("A"))
            return;
        const int qty = DesktopLineQty + nextQty_++;
        const int product = std::uniform_int_distribution<int>(1, ProductCount)(rng_);
        db_.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, "
                                "sfatmiktar, sfatbirim, sfattutar, sfataratoplam, sfattoplam, sfatak) "
                                "select :b, cast(uid as varchar(10)), ukod, ubarkod, uad, :q, ubirim, usonsatfiy, "
                                ":q2 * usonsatfiy, :q3 * usonsatfiy, uakpas from urunler where uid = :u"),
                 {id, qty, qty, qty, product});
        pendingLine_ = std::make_pair(id, qty);
    }

    void changePrice() {
        const int product = std::uniform_int_distribution<int>(1, TopSellers + 5)(rng_);
        const double price = desktopPrice(nextPrice_++);
        db_.exec(QStringLiteral("update urunler set usonsatfiy = :p where uid = :u"), {price, product});
        pendingPrice_ = std::make_pair(QString::number(product), QString::number(qRound64(price * 100)));
    }

    // The desktop's reopening: the sale open again without its movements.
    void reopen() {
        const auto closed = db_.rows(QStringLiteral("select first 1 satid from sbaslik where satak = 'K' "
                                                    "and satid between 10000 and 19999 order by rand()"));
        if (closed.empty())
            return;
        const int id = closed[0][0].toInt();
        db_.exec(QStringLiteral("update sbaslik set satak = 'A' where satid = :i and satak = 'K'"), {id});
        db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'satış'"),
                 {QString::number(id), QString::number(id)});
        db_.exec(QStringLiteral("delete from carikart where ckasfid = :i and ckodtip = 'Alacak' and cktip = 'Satış'"),
                 {QString::number(id)});
        pendingReopen_ = id;
    }

    void closeReopened() {
        if (reopened.empty())
            return;
        const int id = *reopened.begin();
        closeSale(id);
        reopened.erase(id);
    }

    // The desktop's closing: totals from the stored lines, movements
    // replaced, all in one transaction.
    void closeSale(int id) {
        const QString no = QString::number(id);
        db_.exec(QStringLiteral("update sbaslik set satak = satak where satid = :i"), {id});
        const auto sum = db_.rows(QStringLiteral("select coalesce(sum(round(sfattoplam, 4)), 0), "
                                                 "(select coalesce(satekiskyuzde, 0) from sbaslik where satid = :i) "
                                                 "from sfatdetay where sfatbasid = :b"),
                                  {id, id});
        const double total = sum[0][0].toDouble();
        const double discount = total * sum[0][1].toDouble() / 100;
        db_.exec(QStringLiteral("update sbaslik set sattoplam = :t, satekiskonto = :d, satisktoplam = :d2, "
                                "sataratoplam = :a, satgeneltop = :g, satak = 'K' where satid = :i"),
                 {total, discount, discount, total - discount, total - discount, id});
        db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'satış'"), {no, no});
        db_.exec(QStringLiteral("insert into stok (stasfno, stuid, stuad, stasid, stbarkod, sttip, stadet) "
                                "select :n, sfatuid, sfaturunad, :i, sfaturunbarkod, 'satış', -coalesce(sfatmiktar, 0) "
                                "from sfatdetay where sfatbasid = :b and sfatak = 'A'"),
                 {no, no, id});
        db_.exec(QStringLiteral("delete from carikart where ckasfid = :i and ckodtip = 'Alacak' and cktip = 'Satış'"), {no});
        db_.exec(QStringLiteral("insert into carikart (chmfid, ckasfid, ckmfad, ckodtip, cktarih, cktip, cktutar) "
                                "select cast(satfirmaid as integer), :a, satfirmaadi, 'Alacak', current_date, 'Satış', "
                                "satgeneltop from sbaslik where satid = :i"),
                 {no, id});
    }

    Db& db_;
    int terminals_;
    int salesEach_;
    std::mt19937 rng_;
    int nextQty_ = 0;
    int nextPrice_ = 0;
    std::optional<std::pair<int, int>> pendingLine_;
    std::optional<std::pair<QString, QString>> pendingPrice_;
    int pendingReopen_ = -1;
};

struct Results {
    std::map<QString, std::vector<double>> times;         // step -> ms
    std::map<QString, std::map<QString, int>> errors;     // kind -> "step: box: text" -> count
    std::set<int> closedSales;
    std::vector<std::pair<int, int>> saleLines;           // (sale, quantity)
    std::vector<std::pair<int, int>> readings;            // (count number, quantity)
    std::vector<std::pair<QString, QString>> prices;      // (uid, price in cents)
    std::vector<std::pair<int, int>> purchaseLines;       // (invoice, quantity)
    long actions = 0;
    int finished = 0;
    int missing = 0;  // terminals that left no results
};

void readResults(const QString& file, Results& r) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ++r.missing;
        return;
    }
    bool done = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = line.split(QLatin1Char('\t'));
        const QString& tag = c[0];
        if (tag == QLatin1String("T") && c.size() >= 3)
            r.times[c[1]].push_back(c[2].toDouble());
        else if (tag == QLatin1String("E") && c.size() >= 5)
            ++r.errors[c[3]][c[1] + QStringLiteral(": ") + c[2] + QStringLiteral(": ") + c[4]];
        else if (tag == QLatin1String("C"))
            r.closedSales.insert(c.value(1).toInt());
        else if (tag == QLatin1String("A"))
            r.saleLines.push_back({c.value(1).toInt(), c.value(2).toInt()});
        else if (tag == QLatin1String("R"))
            r.readings.push_back({c.value(1).toInt(), c.value(2).toInt()});
        else if (tag == QLatin1String("P"))
            r.prices.push_back({c.value(1), c.value(2)});
        else if (tag == QLatin1String("L"))
            r.purchaseLines.push_back({c.value(1).toInt(), c.value(2).toInt()});
        else if (tag == QLatin1String("D")) {
            r.actions += c.value(2).toLong();
            done = true;
        }
    }
    if (done)
        ++r.finished;
    else
        ++r.missing;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - (p > 0 ? 1 : 0);
    return v[std::min(i, v.size() - 1)];
}

void printTable(int n, double seconds, const Results& r, const Desktop& desk) {
    std::printf("\n=== N = %d terminals: %d finished, %d without results; %.1f s; %ld terminal actions, "
                "%.2f actions/s; desktop %ld actions\n",
                n, r.finished, r.missing, seconds, r.actions, seconds > 0 ? static_cast<double>(r.actions) / seconds : 0.0,
                desk.actions);
    std::printf("%-18s %7s %9s %9s %9s\n", "step", "times", "p50 ms", "p95 ms", "max ms");
    const char* order[] = {"scan", "+", "hesapla", "closing", "count: scan", "count: reading", "price change",
                           "purchase: scan", "purchase: +"};
    for (const char* name : order) {
        const auto it = r.times.find(QString::fromUtf8(name));
        if (it == r.times.end())
            continue;
        const auto& v = it->second;
        std::printf("%-18s %7zu %9.1f %9.1f %9.1f\n", name, v.size(), percentile(v, 0.5), percentile(v, 0.95),
                    *std::max_element(v.begin(), v.end()));
    }
    int total = 0;
    for (const auto& [kind, texts] : r.errors)
        for (const auto& [text, count] : texts)
            total += count;
    std::printf("errors shown to the clerks: %d\n", total);
    for (const auto& [kind, texts] : r.errors) {
        int count = 0;
        for (const auto& t : texts)
            count += t.second;
        std::printf("  %s: %d\n", kind.toUtf8().constData(), count);
        for (const auto& [text, c] : texts)
            std::printf("    %4d x %s\n", c, text.left(200).toUtf8().constData());
    }
    for (const auto& [kind, count] : desk.errors)
        std::printf("  desktop stand-in, %s: %d\n", kind.toUtf8().constData(), count);
}

// The whole database after the day; returns the number of inconsistencies.
int check(Db& db, const Results& r, const Desktop& desk) {
    std::map<QString, std::vector<QString>> found;
    auto add = [&](const QString& kind, const QString& what) { found[kind].push_back(what); };

    const auto closed = db.rows(QStringLiteral(
        "select h.satid, h.satfatno, coalesce(h.sattoplam, 0), coalesce(h.satgeneltop, 0), "
        "(select coalesce(sum(round(d.sfattoplam, 4)), 0) from sfatdetay d where d.sfatbasid = h.satid), "
        "(select count(*) from carikart c where c.ckasfid = cast(h.satid as varchar(10)) and c.ckodtip = 'Alacak' "
        "  and c.cktip = 'Satış'), "
        "(select coalesce(sum(c.cktutar), 0) from carikart c where c.ckasfid = cast(h.satid as varchar(10)) "
        "  and c.ckodtip = 'Alacak' and c.cktip = 'Satış'), "
        "(select count(*) from sfatdetay d where d.sfatbasid = h.satid and d.sfatak = 'A'), "
        "(select count(*) from stok s where s.stasid = cast(h.satid as varchar(10)) and s.stasfno = h.satfatno "
        "  and s.sttip = 'satış'), "
        "(select count(*) from sfatdetay d where d.sfatbasid = h.satid and d.sfatmiktar >= :dq) "
        "from sbaslik h where h.satak = 'K' order by h.satid"), {DesktopLineQty});
    for (const QStringList& c : closed) {
        const QString sale = QStringLiteral("sale %1").arg(c[0]);
        if (std::abs(c[2].toDouble() - c[4].toDouble()) > 0.005)
            add(QStringLiteral("closed sale: header total is not the sum of its lines"),
                QStringLiteral("%1: header %2, lines %3 (%4 of them the desktop's%5)")
                    .arg(sale, c[2], c[4], c[9],
                         desk.everReopened.count(c[0].toInt()) ? QStringLiteral("; reopened by the desktop")
                                                                : QString()));
        if (c[5].toInt() != 1)
            add(QStringLiteral("closed sale: not exactly one account movement"),
                QStringLiteral("%1: %2 movements").arg(sale, c[5]));
        else if (std::abs(c[6].toDouble() - c[3].toDouble()) > 0.005)
            add(QStringLiteral("closed sale: account movement is not the grand total"),
                QStringLiteral("%1: movement %2, grand total %3").arg(sale, c[6], c[3]));
        if (c[7].toInt() != c[8].toInt())
            add(QStringLiteral("closed sale: stock movements are not one per active line"),
                QStringLiteral("%1: %2 active lines, %3 movements").arg(sale, c[7], c[8]));
    }
    // Each active line against its own movement: product and quantity.
    for (const QStringList& c : db.rows(QStringLiteral(
             "select h.satid, d.sfatuid, d.sfatmiktar from sbaslik h join sfatdetay d on d.sfatbasid = h.satid "
             "where h.satak = 'K' and d.sfatak = 'A' and not exists (select 1 from stok s where "
             "s.stasid = cast(h.satid as varchar(10)) and s.stasfno = h.satfatno and s.sttip = 'satış' "
             "and s.stuid = d.sfatuid and s.stadet = -d.sfatmiktar)")))
        add(QStringLiteral("closed sale: active line without its stock movement"),
            QStringLiteral("sale %1: product %2, quantity %3").arg(c[0], c[1], c[2]));
    for (const QStringList& c : db.rows(QStringLiteral(
             "select sfatbasid, sfatmiktar, count(*) from sfatdetay group by sfatbasid, sfatmiktar having count(*) > 1")))
        add(QStringLiteral("line stored twice"), QStringLiteral("sale %1, line of quantity %2: %3 times").arg(c[0], c[1], c[2]));
    for (const QStringList& c : db.rows(QStringLiteral(
             "select h.satid, (select count(*) from stok s where s.stasid = cast(h.satid as varchar(10))), "
             "(select count(*) from carikart c where c.ckasfid = cast(h.satid as varchar(10))) "
             "from sbaslik h where h.satak = 'A'")))
        if (c[1].toInt() + c[2].toInt() > 0)
            add(QStringLiteral("open sale with movements"),
                QStringLiteral("sale %1: %2 stock, %3 account").arg(c[0], c[1], c[2]));

    // What was reported as stored, against what is.
    std::map<std::pair<int, int>, int> stored;
    for (const QStringList& c : db.rows(QStringLiteral(
             "select sfatbasid, sfatmiktar, count(*) from sfatdetay group by sfatbasid, sfatmiktar")))
        stored[{c[0].toInt(), c[1].toInt()}] = c[2].toInt();
    std::set<std::pair<int, int>> reported;
    for (const auto& l : r.saleLines)
        reported.insert(l);
    for (const auto& l : desk.lines)
        reported.insert(l);
    for (const auto& l : reported)
        if (stored[l] != 1)
            add(QStringLiteral("reported sale line not stored once"),
                QStringLiteral("sale %1, quantity %2: stored %3 times").arg(l.first).arg(l.second).arg(stored[l]));
    for (const auto& [l, count] : stored)
        if (!reported.count(l))
            add(QStringLiteral("sale line stored though not reported (the clerk saw an error)"),
                QStringLiteral("sale %1, quantity %2").arg(l.first).arg(l.second));
    for (int id : r.closedSales) {
        const auto st = db.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
        if (st.empty() || st[0][0] != QStringLiteral("K"))
            add(QStringLiteral("reported closed sale is not closed"), QStringLiteral("sale %1").arg(id));
    }

    for (const auto& [no, qty] : r.readings) {
        const auto c = db.rows(QStringLiteral("select count(*) from stkokunan where stksymid = :s and stkmiktar = :q"),
                               {no, qty});
        if (c[0][0].toInt() != 1)
            add(QStringLiteral("reported reading not stored once"),
                QStringLiteral("count %1, quantity %2: stored %3 times").arg(no).arg(qty).arg(c[0][0]));
    }
    std::map<std::pair<QString, QString>, int> logged;
    for (const QStringList& c : db.rows(QStringLiteral(
             "select uid, cast(round(new_price * 100) as bigint), count(*) from bench_price_log group by 1, 2")))
        logged[{c[0], c[1]}] = c[2].toInt();
    std::set<std::pair<QString, QString>> reportedPrices(r.prices.begin(), r.prices.end());
    reportedPrices.insert(desk.prices.begin(), desk.prices.end());
    for (const auto& p : reportedPrices)
        if (logged[p] != 1)
            add(QStringLiteral("reported price change not stored once"),
                QStringLiteral("product %1, price %2 cents: stored %3 times").arg(p.first, p.second).arg(logged[p]));
    for (const auto& [p, count] : logged)
        if (count > 0 && !reportedPrices.count(p))
            add(QStringLiteral("price written that nobody changed (a stale price written back)"),
                QStringLiteral("product %1, price %2 cents: %3 times").arg(p.first, p.second).arg(count));

    for (const auto& [id, qty] : r.purchaseLines) {
        const auto c = db.rows(QStringLiteral("select count(*) from alfatdetay where alfbasid = :a and alfmiktar = :q"),
                               {id, qty});
        if (c[0][0].toInt() != 1)
            add(QStringLiteral("reported purchase line not stored once"),
                QStringLiteral("invoice %1, quantity %2: stored %3 times").arg(id).arg(qty).arg(c[0][0]));
    }
    db.commit();

    std::printf("\nconsistency check: %zu closed sales checked (%zu reported closed by the terminals), "
                "%zu sale lines, %zu readings, %zu price changes, %zu purchase lines reported\n",
                closed.size(), r.closedSales.size(), reported.size(), r.readings.size(), reportedPrices.size(),
                r.purchaseLines.size());
    int total = 0;
    for (const auto& [kind, list] : found) {
        std::printf("  %s: %zu\n", kind.toUtf8().constData(), list.size());
        for (std::size_t i = 0; i < list.size() && i < 10; ++i)
            std::printf("      %s\n", list[i].toUtf8().constData());
        if (list.size() > 10)
            std::printf("      ... and %zu more\n", list.size() - 10);
        total += static_cast<int>(list.size());
    }
    if (total == 0)
        std::printf("  no inconsistencies\n");
    return total;
}

int runStore(const QString& self, int n, int salesEach, double rttMs, int limitS, const QString& server) {
    TestDb store(TestDb::Content::SchemaOnly);
    // A store's database waits for the disk at every commit; the test
    // template does not.
    {
        QProcess gfix;
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.start(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("sync"), store.path(),
                                            QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
            throw std::runtime_error("gfix -write sync failed: " + gfix.readAll().toStdString());
    }
    Db db(server, store.path());
    prepareStore(db, n, salesEach);

    const QStringList address = server.split(QLatin1Char('/'));
    netsim::LinkProxy proxy(address.value(0).toStdString(),
                            static_cast<std::uint16_t>(address.value(1, QStringLiteral("3050")).toUInt()));
    proxy.setOneWayDelayMs(rttMs / 2);
    const QString relayed = QStringLiteral("127.0.0.1/%1").arg(proxy.port());
    // The desktop works over the same network as the terminals.
    Db deskDb(relayed, store.path());
    Desktop desk(deskDb, n, salesEach, 4242u + static_cast<unsigned>(n));

    QTemporaryDir work;
    std::vector<std::unique_ptr<QProcess>> children;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < n; ++k) {
        auto p = std::make_unique<QProcess>();
        const QString dir = QDir(work.path()).filePath(QStringLiteral("t%1").arg(k));
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardOutputFile(dir + QStringLiteral(".log"));
        p->start(self, {QStringLiteral("--terminal"), QString::number(k), QStringLiteral("--seed"),
                        QString::number(1000 + k * 7919), QStringLiteral("--sales"), QString::number(salesEach),
                        QStringLiteral("--db"), store.path(), QStringLiteral("--host"), relayed,
                        QStringLiteral("--work"), dir, QStringLiteral("--out"), dir + QStringLiteral(".txt")});
        children.push_back(std::move(p));
    }
    std::mt19937 rng(7);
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
    desk.closeAllReopened();

    Results r;
    for (int k = 0; k < n; ++k) {
        const QString dir = QDir(work.path()).filePath(QStringLiteral("t%1").arg(k));
        readResults(dir + QStringLiteral(".txt"), r);
        if (children[static_cast<std::size_t>(k)]->exitCode() != 0) {
            QFile log(dir + QStringLiteral(".log"));
            if (log.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "terminal %d (exit %d): %s\n", k, children[static_cast<std::size_t>(k)]->exitCode(),
                             log.readAll().right(600).constData());
        }
    }
    printTable(n, seconds, r, desk);
    if (killed)
        std::printf("  %d terminals still working after %d s were stopped\n", killed, limitS);
    Db checker(server, store.path());
    const int found = check(checker, r, desk);
    // The database file goes with `store`: nothing may hold it open then.
    children.clear();
    return found + r.missing;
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
            TerminalDay day(argValue(args, QStringLiteral("--terminal")).toInt(),
                            argValue(args, QStringLiteral("--seed")).toUInt(),
                            argValue(args, QStringLiteral("--sales")).toInt(), argValue(args, QStringLiteral("--out")));
            day.run(argValue(args, QStringLiteral("--db")), argValue(args, QStringLiteral("--host")),
                    argValue(args, QStringLiteral("--work")));
            return 0;
        }
        if (!TestDb::serverAvailable()) {
            std::printf("bench_store: no test server (TERMINAL_TEST_SERVER is not set)\n");
            return 1;
        }
        const std::vector<int> sizes = envList("BENCH_TERMINALS", {1, 10, 25, 50});
        const int salesEach = envInt("BENCH_SALES_PER_TERMINAL", 3);
        const double rtt = qEnvironmentVariableIsSet("BENCH_RTT_MS") ? qEnvironmentVariableIntValue("BENCH_RTT_MS") : 20;
        const int limit = envInt("BENCH_TIME_LIMIT_S", 300);
        std::printf("store day: terminals %s, %d sales each, %.0f ms round trip, at most %d s per N\n",
                    qEnvironmentVariable("BENCH_TERMINALS", QStringLiteral("1 10 25 50")).toUtf8().constData(), salesEach,
                    rtt, limit);
        int found = 0;
        for (int n : sizes) {
            found += runStore(QCoreApplication::applicationFilePath(), n, salesEach, rtt, limit, TestDb::serverAddress());
            std::fflush(stdout);
        }
        return found == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_store: %s\n", e.what());
        return 2;
    }
}
