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

#include <QApplication>
#include <QDir>

#include <csignal>
#include <execinfo.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include <thread>
#include <tuple>
#include <vector>

#include "LinkProxy.h"
#include "Screens.h"
#include "accounts/AccountsForm.h"
#include "app/LoginForm.h"
#include "core/Settings.h"
#include "data/QueryTools.h"
#include "invoice/InvoiceLines.h"
#include "purchase/PurchaseLinesForm.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesLinesOpener.h"
#include "sales/SalesListForm.h"
#include "stock/ProductCardForm.h"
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
constexpr int Supplier = 98;
// A line is named by its quantity within its sale: a terminal's own lines
// from 1, its lines on a shared sale from SharedLineQty (40 more for the
// second of the pair), a quantity changed in the grid moves up by
// EditedQtyStep, and the desktop's lines from DesktopLineQty.
constexpr int SharedLineQty = 100;
constexpr int EditedQtyStep = 500;
constexpr int DesktopLineQty = 1000;

int saleId(int terminal, int sale) { return 10000 + terminal * 100 + sale; }
int sharedSaleId(int pair) { return 30000 + pair; }
int purchaseId(int terminal) { return 20000 + terminal; }
int countNumber(int terminal) { return 5000 + terminal; }
int customerOf(int terminal) { return CustomerBase + terminal / 2; }
QString customerName(int customer) { return QStringLiteral("MÜŞTERİ %1").arg(customer - CustomerBase); }
// Every written value tells its writer: prices in cents, quantities, names.
double countPrice(int terminal, int k) { return 1000.0 * (terminal + 1) + k + 0.5; }
double purchaseSalePrice(int terminal, int k) { return 1000.0 * (terminal + 1) + 500 + k + 0.25; }
double cardBuyPrice(int terminal, int k) { return 1000.0 * (terminal + 1) + k + 0.75; }
double desktopPrice(int k) { return 100.0 + k + 0.25; }
int initialStockQty(int terminal, int k) { return 5000 + terminal * 20 + k; }
QString barcodeOf(int product) { return QStringLiteral("8690%1").arg(product + 1, 6, 10, QLatin1Char('0')); }
qint64 cents(double v) { return qRound64(v * 100); }
// The closing's discount: total * percent / 100 rounded to the kuruş, halves
// away from zero, worked in whole kuruş so that no binary remainder moves it.
double discountOf(double total, int percent) {
    const qint64 c = cents(total) * percent;
    return static_cast<double>(c >= 0 ? (c + 50) / 100 : -((-c + 50) / 100)) / 100.0;
}

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v >= 0 ? v : fallback;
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

// What an error box told the clerk: the link went (or the server did not
// answer), a lock conflict, or something else. A sale closed or deleted
// elsewhere before the clerk reached it is not in the list of open ones:
// the clerk finds it refused.
QString errorKind(const QString& text) {
    const QString t = text.toLower();
    if (t.contains(QLatin1String("is not listed")))
        return QStringLiteral("refused");
    if (t.contains(QLatin1String("deadlock")) || t.contains(QLatin1String("lock conflict")) ||
        t.contains(QLatin1String("update conflicts")) || t.contains(QLatin1String("lock time-out")) ||
        t.contains(QStringLiteral("başka bir kullanıcıda")))
        return QStringLiteral("lock conflict");
    if (t.contains(data::Connection::noAnswerText().toLower().left(18)) ||
        t.contains(data::Connection::lostConnectionText().toLower().left(20)) ||
        t.contains(QLatin1String("time-out")) || t.contains(QLatin1String("timeout")) ||
        t.contains(QLatin1String("network")) || t.contains(QLatin1String("connection")))
        return QStringLiteral("lost link");
    return QStringLiteral("other");
}

// Whether a box's text reads as the terminal's own Turkish: no word of the
// client library's or the server's English in it (a clerk reads Turkish
// only).
bool readsAsTurkish(const QString& text) {
    static const QSet<QString> english{
        QStringLiteral("the"),        QStringLiteral("of"),          QStringLiteral("to"),
        QStringLiteral("is"),         QStringLiteral("not"),         QStringLiteral("and"),
        QStringLiteral("for"),        QStringLiteral("with"),        QStringLiteral("from"),
        QStringLiteral("cannot"),     QStringLiteral("error"),       QStringLiteral("record"),
        QStringLiteral("cursor"),     QStringLiteral("attempt"),     QStringLiteral("update"),
        QStringLiteral("conflict"),   QStringLiteral("conflicts"),   QStringLiteral("deadlock"),
        QStringLiteral("connection"), QStringLiteral("exception"),   QStringLiteral("invalid"),
        QStringLiteral("database"),   QStringLiteral("failed"),      QStringLiteral("lock"),
        QStringLiteral("transaction"), QStringLiteral("statement"),  QStringLiteral("column"),
        QStringLiteral("table"),      QStringLiteral("unknown"),     QStringLiteral("internal"),
        QStringLiteral("consistency"), QStringLiteral("reading"),    QStringLiteral("network"),
        QStringLiteral("valid"),      QStringLiteral("integer"),     QStringLiteral("overflow"),
        QStringLiteral("violation"),  QStringLiteral("erased"),      QStringLiteral("open"),
    };
    static const QRegularExpression words(QStringLiteral("[A-Za-z]+"));
    for (auto it = words.globalMatch(text); it.hasNext();)
        if (english.contains(it.next().captured().toLower()))
            return false;
    return true;
}

// How a clerk's write ended, as the screen told it: stored, not stored (the
// clerk gave up, or the screen refused it), or not knowable from the screen.
enum class Told : char { Stored = 'S', Failed = 'F', Unknown = 'U' };

// --- One terminal ----------------------------------------------------------------

// Yes to the questions a clerk answers Yes on a normal day (close, delete
// the chosen line, store the reading, store the price); the print question
// and the purchase's sale-price question as the clerk chose for this
// action; No to the rest (make a new product of an unknown barcode, add a
// shelf barcode). Every box is kept, as the clerk saw it.
class ClerkAnswers : public tk::DialogSeam {
public:
    void message(QWidget*, const QString& text) override { boxes.push_back({QStringLiteral("message box"), text}); }
    bool question(QWidget*, const QString& text) override {
        if (text.startsWith(QStringLiteral("Yazıcı Onayı")))
            return print;
        if (text.startsWith(QStringLiteral("Satış Fiyatı Değişsin")))
            return changeSalePrice;
        return text.startsWith(QStringLiteral("Satışı Kapat")) || text.startsWith(QStringLiteral("Stok Sayımı")) ||
               text.startsWith(QStringLiteral("Ürün Bilgisi Değişimi")) || text == invoice::DeleteLineQuestion;
    }
    void error(QWidget*, const QString& text) override { boxes.push_back({QStringLiteral("error box"), text}); }
    void bell() override {}
    std::vector<std::pair<QString, QString>> boxes;
    bool print = true;
    bool changeSalePrice = false;
};

// The boxes one action showed.
struct Outcome {
    std::vector<std::pair<QString, QString>> boxes;  // (box, text), the step's own success messages left out
    std::vector<QString> messages;                   // every message box, success ones too
    bool clean() const { return boxes.empty(); }
    bool said(const QString& start) const {
        return std::any_of(messages.begin(), messages.end(), [&](const QString& m) { return m.startsWith(start); });
    }
    // Whether a clerk would press again: the link went, or a lock conflict
    // said to try again in a moment.
    bool worthAgain() const {
        return std::any_of(boxes.begin(), boxes.end(), [](const auto& b) {
            const QString kind = errorKind(b.second);
            return b.first == QLatin1String("error box") &&
                   (kind == QLatin1String("lost link") || kind == QLatin1String("lock conflict"));
        });
    }
};

// What the clerk sees of a line in the lines grid.
enum class Seen { Present, Absent, NotShown };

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
        if (chance(0.4))
            return std::uniform_int_distribution<int>(0, TopSellers - 1)(rng_);
        return std::uniform_int_distribution<int>(TopSellers, ProductCount - 1)(rng_);
    }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // The clerk's pause: the terminal's event loop runs meanwhile, as it
    // does between key presses (its transaction ends at a pause, a lines
    // screen reads its lines again once a lost link is back).
    // It sleeps in the event loop itself, so that fifty terminals waiting
    // cost the machine nothing.
    void waitMs(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void pause() { waitMs(std::uniform_int_distribution<int>(thinkMin_, thinkMax_)(rng_)); }

    // Runs one action of the clerk's as a real key or click runs it: an
    // error ends the handler in the error box, and a scan's or a "+"'s
    // rings the bell too. The boxes it showed are told of once the clerk's
    // next move is known (settle); a box the step is meant to show is no error.
    Outcome act(const QString& step, const std::function<void()>& work, bool timed = true) {
        settle(QStringLiteral("went on"));
        QElapsedTimer t;
        t.start();
        const std::size_t before = answers_.boxes.size();
        const bool scanning = step.endsWith(QLatin1String("scan")) || step.endsWith(QLatin1String("+"));
        tk::runGuarded(work, scanning ? tk::OnFailure::Bell : tk::OnFailure::Quiet);
        // The last inner action's boxes, if this one held others.
        settle(QStringLiteral("went on"));
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (timed)
            out_ << "T\t" << step << '\t' << QString::number(ms, 'f', 2) << '\n';
        ++actions_;
        Outcome o;
        // A box belongs to the innermost action that saw it: the opening of a
        // sale holds the whole of it, and its inner actions told of theirs.
        for (std::size_t i = std::max(before, reported_); i < answers_.boxes.size(); ++i) {
            const auto& [box, text] = answers_.boxes[i];
            if (box == QLatin1String("message box"))
                o.messages.push_back(text);
            if (box == QLatin1String("message box") && expectedMessage(text))
                continue;
            o.boxes.push_back(answers_.boxes[i]);
        }
        reported_ = answers_.boxes.size();
        pendingStep_ = step;
        pending_ = o.boxes;
        return o;
    }
    // Tells of the boxes of the last action with what the clerk did next.
    void settle(const QString& then) {
        for (const auto& [box, text] : pending_)
            out_ << "E\t" << pendingStep_ << '\t' << box << '\t'
                 << (box == QLatin1String("message box") ? QStringLiteral("refused") : errorKind(text)) << '\t'
                 << oneLine(text) << '\t' << then << '\n';
        pending_.clear();
    }
    // The messages that say a step did what it was asked.
    static bool expectedMessage(const QString& text) {
        for (const char* ok :
             {"Satış Yazdırıldı", "Ödeme İşlendi.", "Ürün Kaydedildi", "Stok Farkı Ayarlandı", "Seçili ürün silindi"})
            if (text.startsWith(QString::fromUtf8(ok)))
                return true;
        return false;
    }
    void verdict(char tag, const QString& what, Told told) {
        out_ << "V\t" << tag << '\t' << what << '\t' << static_cast<char>(told) << '\n';
    }

    // Waits, as a clerk looking at the screen does, for a lines grid that a
    // lost link closed to show its lines again, then looks for the line of
    // `qty`.
    Seen lookForLine(data::Query& lines, const char* qtyColumn, int qty) {
        for (int waited = 0; !lines.active() && waited < 25000; waited += 200)
            waitMs(200);
        if (!lines.active())
            return Seen::NotShown;
        return findLine(lines, qtyColumn, qty) ? Seen::Present : Seen::Absent;
    }
    static bool findLine(data::Query& lines, const char* qtyColumn, int qty) {
        if (!lines.active())
            return false;
        for (lines.first(); !lines.eof(); lines.next())
            if (lines.fieldByName(QString::fromLatin1(qtyColumn)).asInteger() == qty)
                return true;
        return false;
    }

    // `hook` runs before line `hookAt` (before "hesapla" when it is past the last).
    void playSale(TForm6& list, int id, int firstQty, int lineCount, const std::function<void()>& hook = {},
                  int hookAt = 0);
    bool addLine(TForm8& f, int id, int qty);
    void removeLine(TForm8& f, int id, int qty);
    void editLine(TForm8& f, int id, int qty);
    void closeSale(TForm8& f, int id);
    void printAgain(TForm8& f, int id, const QString& why);
    void recordSlip(int id, const QString& how);
    void setDiscount(TForm6& list, int id);
    void playShared(TForm6& list);
    void playPayment(core::Terminal& terminal);
    void playCount(core::Terminal& terminal);
    void playCard(core::Terminal& terminal);
    void playPurchase(core::Terminal& terminal);
    // A screen made and shown as its menu button does it; none when that failed.
    template <class Form>
    std::unique_ptr<Form> openScreen(const QString& step, core::Terminal& terminal,
                                     const std::function<void(Form&)>& setUp = {}) {
        std::unique_ptr<Form> form;
        act(step, [&] {
            auto made = std::make_unique<Form>(terminal, nullptr);
            if (setUp)
                setUp(*made);
            made->show();
            form = std::move(made);
        }, false);
        return form;
    }
    // Waits at most `ms` for the other terminal of the pair to reach `mark`.
    void meet(const QString& mark, int ms);

    int k_;
    std::mt19937 rng_;
    int sales_;
    QString outFile_;
    QString out_text_;
    QTextStream out_{&out_text_};
    ClerkAnswers answers_;
    int thinkMin_ = 100, thinkMax_ = 300;
    long actions_ = 0;
    std::size_t reported_ = 0;  // boxes already given to an action
    QString pendingStep_;
    std::vector<std::pair<QString, QString>> pending_;
    QString work_;
    QString slipPath_;
    int priceChanges_ = 0;
    int readings_ = 0;
    int delivered_ = 0;
    int payments_ = 0;
    int cardSaves_ = 0;
    int initialStocks_ = 0;
    double removeChance_ = 0.08;
    std::function<void(TForm8&)> onLines_;
    // The desktop's own connection, straight to the server, for the plays
    // where the desktop acts between two steps of this clerk.
    data::Connection& desktop() {
        if (!desktop_) {
            desktop_ = std::make_unique<data::Connection>();
            desktop_->setHostName(TestDb::serverAddress());
            desktop_->setDatabaseName(dbPath_);
            desktop_->setUserName(TestDb::user());
            desktop_->setPassword(TestDb::password());
            // No timer of its own: a play commits it from a thread while
            // the screens run the event loop.
            desktop_->setTransactionEnd(0, 0);
            desktop_->setKeepAttachedSeconds(0);
        }
        return *desktop_;
    }
    void priceBetweenScanAndGir(TForm2& f, int product);
    void removeLineLosingTheAnswer(TForm8& f, int id, int qty);
    // Whether this terminal's link loses slow answers.
    bool lossyLink() {
        if (!lossy_) {
            try {
                data::Query q(desktop());
                q.setSql(QStringLiteral("select pid from bench_lossy where pid = :P"));
                q.paramByName(QStringLiteral("P")).setAsInteger(QCoreApplication::applicationPid());
                q.open();
                lossy_ = !q.isEmpty();
                q.close();
                desktop().transaction().commit();
            } catch (const std::exception&) {
                return false;
            }
        }
        return *lossy_;
    }
    std::optional<bool> lossy_;
    bool lostMinusPlayed_ = false;
    void deleteUnderClosing(int id);
    QString dbPath_;
    std::unique_ptr<data::Connection> desktop_;
    int races_ = 0;
    std::thread deleting_;  // the desktop's commit of a delete under a closing
};

QString lineName(int id, int qty) { return QStringLiteral("%1\t%2").arg(id).arg(qty); }
bool readOnly(const TForm8& f) { return !f.Button1->isEnabled(); }

// One line: the scan, the quantity that names it, "+". After an error the
// clerk looks at the grid: the line there is stored; not there, scanned
// again and added again; the grid not back, or the screen read-only, he
// leaves it be.
bool TerminalDay::addLine(TForm8& f, int id, int qty) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (readOnly(f))
            return false;
        const int product = pickProduct();
        pause();
        act(QStringLiteral("scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
        if (!f.ib1.active() || f.ib1.isEmpty()) {
            settle(QStringLiteral("scanned again"));
            continue;
        }
        pause();
        const Outcome plus = act(QStringLiteral("+"), [&] {
            f.Edit2->setText(QString::number(qty));
            f.Button1Click();
        });
        if (plus.clean()) {
            verdict('A', lineName(id, qty), Told::Stored);
            return true;
        }
        const Seen seen = lookForLine(f.ib2, "sfatmiktar", qty);
        if (seen == Seen::Present) {
            settle(QStringLiteral("saw the line stored"));
            verdict('A', lineName(id, qty), Told::Stored);
            return true;
        }
        if (seen == Seen::NotShown) {
            settle(QStringLiteral("left the sale: its lines never came back"));
            verdict('A', lineName(id, qty), Told::Unknown);
            return false;
        }
        if (readOnly(f)) {
            settle(QStringLiteral("left the sale"));
            verdict('A', lineName(id, qty), Told::Failed);
            return false;
        }
        settle(QStringLiteral("scanned again"));
    }
    verdict('A', lineName(id, qty), Told::Failed);
    return false;
}

// "-" on one of this clerk's lines, the question answered Yes.
void TerminalDay::removeLine(TForm8& f, int id, int qty) {
    if (readOnly(f) || !findLine(f.ib2, "sfatmiktar", qty))
        return;
    pause();
    Outcome o = act(QStringLiteral("-"), [&] { f.Button2Click(); });
    if (o.worthAgain() && !readOnly(f)) {
        // Told the server did not answer, the clerk presses "-" again at
        // once, on whatever row the screen shows now.
        settle(QStringLiteral("pressed \"-\" again"));
        pause();
        o = act(QStringLiteral("-"), [&] { f.Button2Click(); });
    }
    const Seen seen = o.clean() ? (findLine(f.ib2, "sfatmiktar", qty) ? Seen::Present : Seen::Absent)
                                : lookForLine(f.ib2, "sfatmiktar", qty);
    settle(seen == Seen::Present    ? QStringLiteral("saw the line still there")
           : seen == Seen::Absent   ? QStringLiteral("saw the line gone")
                                    : QStringLiteral("left it: the lines never came back"));
    verdict('A', lineName(id, qty),
            seen == Seen::Present ? Told::Stored : seen == Seen::Absent ? Told::Failed : Told::Unknown);
}

// A quantity (the line is then named by the new one) or a price typed into
// the grid's cell and the column left, as the grid posts it.
void TerminalDay::editLine(TForm8& f, int id, int qty) {
    if (readOnly(f) || qty >= EditedQtyStep || !findLine(f.ib2, "sfatmiktar", qty))
        return;
    const bool quantity = chance(0.5);
    const int newQty = qty + EditedQtyStep;
    const double price = f.ib2.fieldByName(QStringLiteral("sfattutar")).asFloat();
    pause();
    const Outcome o = act(QStringLiteral("grid edit"), [&] {
        f.ib2.edit();
        if (quantity)
            f.ib2.fieldByName(QStringLiteral("sfatmiktar")).setAsString(QString::number(newQty));
        else
            f.ib2.fieldByName(QStringLiteral("sfattutar")).setAsString(tk::floatToStr(price + 1.25));
        f.DBGrid2ColExit();
    });
    if (!quantity)
        return;
    Seen seen = Seen::NotShown;
    if (o.clean())
        seen = findLine(f.ib2, "sfatmiktar", newQty) ? Seen::Present : Seen::Absent;
    else if (lookForLine(f.ib2, "sfatmiktar", newQty) == Seen::Present)
        seen = Seen::Present;
    else if (f.ib2.active())
        seen = Seen::Absent;
    settle(seen == Seen::NotShown ? QStringLiteral("left it: the lines never came back")
                                  : QStringLiteral("looked at the line"));
    if (seen == Seen::Present) {
        verdict('A', lineName(id, qty), Told::Failed);
        verdict('A', lineName(id, newQty), Told::Stored);
    } else if (seen == Seen::Absent) {
        verdict('A', lineName(id, newQty), Told::Failed);
    } else {
        verdict('A', lineName(id, qty), Told::Unknown);
        verdict('A', lineName(id, newQty), Told::Unknown);
    }
}

void TerminalDay::recordSlip(int id, const QString& how) {
    QFile slip(slipPath_);
    if (!slip.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& record : slip.readAll().split('\n'))
        if (record.contains("BU SAT.TOPLAM"))
            out_ << "S\t" << id << '\t' << QString::fromUtf8(record.mid(record.indexOf(':') + 1)).trimmed() << '\t'
                 << how << '\n';
}

void TerminalDay::printAgain(TForm8& f, int id, const QString& why) {
    if (!f.BitBtn1->isEnabled())
        return;
    QFile::remove(slipPath_);
    pause();
    act(QStringLiteral("reprint"), [&] { f.BitBtn1Click(); });
    recordSlip(id, QStringLiteral("K%1's reprint %2").arg(k_).arg(why));
}

// The closing and its slip (the clerk says no to the slip now and then).
// A closing that failed is tried again while the screen lets the clerk; a
// screen left read-only with its print button prints the slip again.
void TerminalDay::closeSale(TForm8& f, int id) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        answers_.print = chance(0.9);
        QFile::remove(slipPath_);
        pause();
        const Outcome o = act(QStringLiteral("closing"), [&] { f.Button3Click(); });
        recordSlip(id, QStringLiteral("K%1's closing").arg(k_));
        if (o.clean()) {
            if (!f.isVisible() || readOnly(f))
                out_ << "C\t" << id << '\n';
            return;
        }
        if (!readOnly(f)) {
            settle(QStringLiteral("closed again"));
            continue;
        }
        settle(f.BitBtn1->isEnabled() ? QStringLiteral("printed the slip again") : QStringLiteral("left the sale"));
        printAgain(f, id, QStringLiteral("after a closing that failed"));
        return;
    }
}

void TerminalDay::setDiscount(TForm6& list, int id) {
    const int percent = std::uniform_int_distribution<int>(0, 3)(rng_) * 5;
    pause();
    const Outcome o = act(QStringLiteral("discount"), [&] {
        bench::goToOpenSale(list, QString::number(id));
        list.Edit1->setText(QString::number(percent));
        list.Button5Click();
    });
    if (o.worthAgain())
        settle(QStringLiteral("went on to the sale"));
}

// One sale: `lineCount` lines named from `firstQty`; "-" and grid edits now
// and then on lines already stored; "hesapla" and the closing.
void TerminalDay::playSale(TForm6& list, int id, int firstQty, int lineCount, const std::function<void()>& hook,
                           int hookAt) {
    onLines_ = [&](TForm8& f) {
        std::vector<int> stored;
        for (int i = 0; i < lineCount && !readOnly(f); ++i) {
            if (hook && i == hookAt)
                hook();
            if (readOnly(f))
                break;
            if (addLine(f, id, firstQty + i))
                stored.push_back(firstQty + i);
            if (stored.size() >= 3 && !hook && !lostMinusPlayed_ && lossyLink()) {
                // A "-" on a line in the middle whose answer is lost, as a
                // failing link loses it; the clerk presses again at once.
                lostMinusPlayed_ = true;
                const std::size_t at = stored.size() / 2;
                removeLineLosingTheAnswer(f, id, stored[at]);
                stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (!stored.empty() && chance(removeChance_)) {
                const std::size_t at = std::uniform_int_distribution<std::size_t>(0, stored.size() - 1)(rng_);
                removeLine(f, id, stored[at]);
                stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (!stored.empty() && chance(0.12)) {
                const std::size_t at = std::uniform_int_distribution<std::size_t>(0, stored.size() - 1)(rng_);
                editLine(f, id, stored[at]);
                stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        if (readOnly(f)) {
            // Closed or deleted elsewhere: the slip if the screen offers it.
            printAgain(f, id, QStringLiteral("on a sale closed elsewhere"));
            return;
        }
        pause();
        for (int attempt = 0; attempt < 2; ++attempt)
            if (act(QStringLiteral("hesapla"), [&] { f.Button5Click(); }).worthAgain() && !readOnly(f))
                settle(QStringLiteral("pressed hesapla again"));
            else
                break;
        if (hook && hookAt >= lineCount)
            hook();
        const bool deleting = !hook && !readOnly(f) && chance(0.1);
        if (deleting)
            deleteUnderClosing(id);
        if (!readOnly(f))
            closeSale(f, id);
        if (deleting_.joinable())
            deleting_.join();
        else
            printAgain(f, id, QStringLiteral("on a sale closed elsewhere"));
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Outcome o = act(QStringLiteral("open sale"), [&] {
            bench::goToOpenSale(list, QString::number(id));
            list.Button3Click();
        }, false);
        if (!o.worthAgain())
            break;
        settle(QStringLiteral("opened the sale again"));
        pause();
    }
    onLines_ = nullptr;
}

// Files in the folder all terminals share tell the pair where each stands.
void TerminalDay::meet(const QString& mark, int ms) {
    const QDir shared = QFileInfo(work_).dir();
    QFile mine(shared.filePath(QStringLiteral("meet-%1-%2").arg(k_).arg(mark)));
    if (mine.open(QIODevice::WriteOnly))
        mine.close();
    const QString theirs = shared.filePath(QStringLiteral("meet-%1-%2").arg(k_ ^ 1).arg(mark));
    for (int waited = 0; !QFile::exists(theirs) && waited < ms; waited += 50)
        waitMs(50);
}

// Two terminals of a pair on one sale. On even pairs the first adds and
// deletes lines while the second closes halfway; on odd pairs both close at
// once. Either may press the discount "Kaydet" on it first.
void TerminalDay::playShared(TForm6& list) {
    const int pair = k_ / 2;
    const int id = sharedSaleId(pair);
    const bool second = k_ % 2 == 1;
    const bool bothClose = pair % 2 == 1;
    const int firstQty = SharedLineQty + (second ? 40 : 0);
    meet(QStringLiteral("open"), 30000);
    if (chance(0.3))
        setDiscount(list, id);
    if (bothClose) {
        playSale(list, id, firstQty, 4, [&] { meet(QStringLiteral("close"), 30000); }, 4);
    } else if (second) {
        // Closes as soon as the other has added a few lines.
        playSale(list, id, firstQty, 2, [&] { meet(QStringLiteral("added"), 30000); }, 2);
    } else {
        // Goes on adding and deleting while the other closes.
        removeChance_ = 0.3;
        playSale(list, id, firstQty, 12, [&] { meet(QStringLiteral("added"), 30000); }, 3);
        removeChance_ = 0.08;
    }
}

// A payment of the terminal's customer on the current accounts screen. Each
// attempt carries its own note, so that what the clerk was told of each one
// can be held against what is stored; after an error the clerk tries again.
void TerminalDay::playPayment(core::Terminal& terminal) {
    const int customer = customerOf(k_);
    const auto form = openScreen<TForm9>(QStringLiteral("accounts: open"), terminal);
    if (!form)
        return;
    TForm9& f = *form;
    auto onCustomer = [&] {
        f.Edit1->setText(customerName(customer));
        f.Button1Click();
        if (!data::locate(f.ib1, QStringLiteral("CID"), customer))
            throw std::runtime_error("customer not found");
        f.PageControl1->setActivePage(f.TabSheet2);
        f.Button5Click();
    };
    pause();
    if (!act(QStringLiteral("accounts: statement"), onCustomer).clean()) {
        settle(QStringLiteral("searched again"));
        pause();
        if (!act(QStringLiteral("accounts: statement"), onCustomer).clean()) {
            settle(QStringLiteral("left the screen"));
            act(QStringLiteral("accounts: close"), [&] { f.Button3Click(); }, false);
            return;
        }
    }
    const double amount = 10.0 + k_ + payments_ * 0.01;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString note = QStringLiteral("K%1-P%2").arg(k_).arg(payments_++);
        f.PageControl1->setActivePage(f.TabSheet3);
        f.medit1Enter();
        f.Edit2->setText(tk::floatToStr(amount));
        f.cb2->setItemIndex(0);
        f.Edit3->setText(note);
        pause();
        const Outcome o = act(QStringLiteral("payment"), [&] { f.Button7Click(); });
        const bool stored = o.said(QStringLiteral("Ödeme İşlendi."));
        out_ << "Y\t" << note << '\t' << customer << '\t' << cents(amount) << '\t'
             << static_cast<char>(stored ? Told::Stored : Told::Failed) << '\n';
        if (stored)
            break;
        settle(QStringLiteral("tried again"));
    }
    act(QStringLiteral("accounts: close"), [&] { f.Button3Click(); }, false);
}

// Readings of a count, and a price and shelf change, on products the sales
// sell too. A reading the screen did not confirm is read again (the same
// quantity: the reading names itself by it).
void TerminalDay::playCount(core::Terminal& terminal) {
    const auto form = openScreen<TForm2>(QStringLiteral("count: open"), terminal);
    if (!form)
        return;
    TForm2& f = *form;
    f.Edit4->setText(QString::number(countNumber(k_)));
    auto scan = [&](int product) {
        pause();
        act(QStringLiteral("count: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
        return f.Edit3->isEnabled();
    };
    for (int r = 0; r < 3; ++r) {
        const int product = pickProduct();
        const int qty = ++readings_;
        Told told = Told::Failed;
        for (int attempt = 0; attempt < 3 && told != Told::Stored; ++attempt) {
            if (!scan(product)) {
                settle(QStringLiteral("scanned again"));
                continue;
            }
            pause();
            const Outcome o = act(QStringLiteral("count: reading"), [&] {
                f.Edit2->setText(QString::number(qty));
                f.Button1Click();
            });
            if (o.clean() && f.Label7->caption() == QStringLiteral("Stok Eklendi.."))
                told = Told::Stored;
            else
                settle(QStringLiteral("read again"));
        }
        verdict('R', QStringLiteral("%1\t%2").arg(countNumber(k_)).arg(qty), told);
    }
    const int product = pickProduct();
    const double price = countPrice(k_, priceChanges_++);
    Told told = Told::Failed;
    for (int attempt = 0; attempt < 2 && told != Told::Stored; ++attempt) {
        if (!scan(product)) {
            settle(QStringLiteral("scanned again"));
            continue;
        }
        const QString uid = f.Edit5->text();
        f.Edit3->setText(tk::floatToStr(price));
        f.ComboBox1->setItemIndex(std::uniform_int_distribution<int>(0, f.ComboBox1->count() - 1)(rng_));
        pause();
        const Outcome o = act(QStringLiteral("price change"), [&] { f.Button2Click(); });
        told = o.clean() && f.Label7->caption() == QStringLiteral("Fiyat&Reyon Güncellendi") ? Told::Stored
                                                                                               : Told::Unknown;
        out_ << "P\t" << uid << '\t' << cents(price) << '\t' << static_cast<char>(told) << '\n';
        if (told != Told::Stored)
            settle(QStringLiteral("changed the price again"));
    }
    if (chance(0.5))
        priceBetweenScanAndGir(f, pickProduct());
    act(QStringLiteral("count: close"), [&] { f.SpeedButton1Click(); }, false);
}

// "-" whose commit is held past the link's patience, so that its answer is
// lost while the server keeps the removal.
void TerminalDay::removeLineLosingTheAnswer(TForm8& f, int id, int qty) {
    const qint64 pid = QCoreApplication::applicationPid();
    auto ask = [&](const QString& sql) {
        try {
            desktop().executeImmediate(sql, {pid});
            desktop().transaction().commit();
            return true;
        } catch (const std::exception&) {
            try {
                desktop().transaction().rollback();
            } catch (const std::exception&) {
            }
            return false;
        }
    };
    if (!ask(QStringLiteral("insert into bench_lose_next (pid) values (?)")))
        return;
    removeLine(f, id, qty);
    ask(QStringLiteral("delete from bench_lose_next where pid = ?"));
}

// The desktop stores a price between this clerk's scan and "Gir" on the
// same product: the clerk's price may not be written over it. Told the
// record changed, the clerk leaves it (what the check holds: the clerk's
// price of such a play is never stored).
void TerminalDay::priceBetweenScanAndGir(TForm2& f, int product) {
    pause();
    act(QStringLiteral("count: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
    if (!f.Edit3->isEnabled()) {
        settle(QStringLiteral("left it"));
        return;
    }
    const QString uid = f.Edit5->text();
    const double deskPrice = 600 + k_ + races_ * 0.01 + 0.5;  // below a terminal's
    const double price = countPrice(k_, 900 + races_++);
    try {
        desktop().executeImmediate(QStringLiteral("update urunler set usonsatfiy = ? where uid = ?"),
                                   {deskPrice, uid.toLongLong()});
        desktop().transaction().commit();
    } catch (const std::exception&) {
        try {
            desktop().transaction().rollback();
        } catch (const std::exception&) {
        }
        return;
    }
    f.Edit3->setText(tk::floatToStr(price));
    pause();
    const Outcome o = act(QStringLiteral("price change, desktop between"), [&] { f.Button2Click(); });
    const Told told = o.clean() && f.Label7->caption() == QStringLiteral("Fiyat&Reyon Güncellendi") ? Told::Stored
                      : o.said(data::RowChangedElsewhere::text())                                   ? Told::Failed
                                                                                                    : Told::Unknown;
    out_ << "X\t" << uid << '\t' << cents(deskPrice) << '\t' << cents(price) << '\t' << static_cast<char>(told)
         << '\n';
    settle(QStringLiteral("left it"));
}

// The desktop deletes the sale, its clerk's delete held uncommitted, and
// commits while this clerk's closing waits for the sale: the closing must
// say the sale is deleted and write nothing.
void TerminalDay::deleteUnderClosing(int id) {
    data::Connection& desk = desktop();
    try {
        data::Query q(desk);
        q.setSql(QStringLiteral("select satak from sbaslik where satid = :ID"));
        q.paramByName(QStringLiteral("ID")).setAsInteger(id);
        q.open();
        const bool open = !q.isEmpty() && q.fieldByName(QStringLiteral("satak")).asString() == QStringLiteral("A");
        q.close();
        if (!open) {
            desk.transaction().commit();
            return;
        }
        desk.executeImmediate(QStringLiteral("delete from sbaslik where satid = ? and satak = 'A'"), {id});
        desk.executeImmediate(QStringLiteral("delete from sfatdetay where sfatbasid = ?"), {id});
    } catch (const std::exception&) {
        try {
            desk.transaction().rollback();
        } catch (const std::exception&) {
        }
        return;
    }
    out_ << "G\t" << id << '\n';
    deleting_ = std::thread([&desk] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        try {
            desk.transaction().commit();
        } catch (const std::exception&) {
        }
    });
}

// The product card: a purchase price changed and saved; now and then an
// initial stock. A save refused because another writer changed the card is
// given up, as the message says; an error is tried once more.
void TerminalDay::playCard(core::Terminal& terminal) {
    const auto form = openScreen<TForm3>(QStringLiteral("card: open"), terminal);
    if (!form)
        return;
    TForm3& f = *form;
    const int product = pickProduct();
    auto search = [&] {
        pause();
        act(QStringLiteral("card: search"), [&] {
            f.Edit1->setText(barcodeOf(product));
            f.Button2Click();
        });
        return f.Label9->caption() == QStringLiteral("Ürün Bulundu");
    };
    const double buy = cardBuyPrice(k_, cardSaves_++);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!search()) {
            settle(QStringLiteral("searched again"));
            continue;
        }
        const QString uid = f.Label8->caption();
        f.Edit2->setText(tk::floatToStr(buy));
        pause();
        const Outcome o = act(QStringLiteral("card save"), [&] { f.Button1Click(); });
        const bool saved = o.said(QStringLiteral("Ürün Kaydedildi"));
        const bool refused = o.said(data::RowChangedElsewhere::text());
        out_ << "B\t" << uid << '\t' << cents(buy) << '\t'
             << static_cast<char>(saved ? Told::Stored : refused ? Told::Failed : Told::Unknown) << '\n';
        if (saved || refused) {
            settle(refused ? QStringLiteral("left the card as stored") : QStringLiteral("went on"));
            break;
        }
        settle(QStringLiteral("saved again"));
    }
    if (chance(0.4)) {
        const int qty = initialStockQty(k_, initialStocks_++);
        Told told = Told::Failed;
        QString uid;
        for (int attempt = 0; attempt < 2 && told != Told::Stored; ++attempt) {
            if (!search()) {
                settle(QStringLiteral("searched again"));
                continue;
            }
            uid = f.Label8->caption();
            f.Edit6->setText(QString::number(qty));
            pause();
            const Outcome o = act(QStringLiteral("initial stock"), [&] { f.Button3Click(); });
            if (o.clean() && f.Label9->caption() == QStringLiteral("Stok Eklendi"))
                told = Told::Stored;
            else
                settle(QStringLiteral("booked again"));
        }
        if (!uid.isEmpty())
            out_ << "I\t" << uid << '\t' << qty << '\t' << static_cast<char>(told) << '\n';
    }
    act(QStringLiteral("card: close"), [&] { f.SpeedButton1Click(); }, false);
}

// A delivery line by line on this terminal's purchase invoice, now and then
// with a new sale price that the clerk agrees to store.
void TerminalDay::playPurchase(core::Terminal& terminal) {
    const auto form = openScreen<TForm7>(QStringLiteral("purchase: open"), terminal, [&](TForm7& f) {
        f.Label6->setCaption(QString::number(purchaseId(k_)));
        f.setCaption(QStringLiteral("Ürün Alımı:BENCH TOPTAN"));
    });
    if (!form)
        return;
    TForm7& f = *form;
    const int lines = std::uniform_int_distribution<int>(3, 8)(rng_);
    for (int i = 0; i < lines && f.Button1->isEnabled(); ++i) {
        const int qty = ++delivered_;  // names the line within the invoice
        const QString line = QStringLiteral("%1\t%2").arg(purchaseId(k_)).arg(qty);
        Told told = Told::Failed;
        for (int attempt = 0; attempt < 3 && f.Button1->isEnabled(); ++attempt) {
            const int product = pickProduct();
            pause();
            act(QStringLiteral("purchase: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
            if (!f.ib1.active() || f.ib1.isEmpty()) {
                settle(QStringLiteral("scanned again"));
                continue;
            }
            const QString uid = f.ib1.fieldByName(QStringLiteral("uid")).asString();
            answers_.changeSalePrice = chance(0.3);
            const double salePrice = purchaseSalePrice(k_, priceChanges_++);
            pause();
            const Outcome o = act(QStringLiteral("purchase: +"), [&] {
                f.Edit2->setText(QString::number(qty));
                f.Edit4->setText(QStringLiteral("7,5"));
                if (answers_.changeSalePrice)
                    f.Edit5->setText(tk::floatToStr(salePrice));
                f.Button1Click();
            });
            // The price is committed before the line: whatever the line's
            // fate, it may be stored.
            if (answers_.changeSalePrice)
                out_ << "Q\t" << uid << '\t' << cents(salePrice) << '\t' << static_cast<char>(Told::Unknown) << '\n';
            if (o.clean()) {
                told = Told::Stored;
                break;
            }
            const Seen seen = lookForLine(f.ib2, "alfmiktar", qty);
            if (seen == Seen::Present) {
                settle(QStringLiteral("saw the line stored"));
                told = Told::Stored;
                break;
            }
            if (seen == Seen::NotShown) {
                settle(QStringLiteral("left the invoice: its lines never came back"));
                told = Told::Unknown;
                break;
            }
            settle(QStringLiteral("scanned again"));
        }
        verdict('L', line, told);
    }
    act(QStringLiteral("purchase: close"), [&] { f.close(); }, false);
}

void TerminalDay::run(const QString& dbPath, const QString& host, const QString& work) {
    tk::setDialogSeam(&answers_);
    dbPath_ = dbPath;
    work_ = work;
    QDir().mkpath(work);
    slipPath_ = QDir(work).filePath(QStringLiteral("slip.prn"));
    core::setSettingsDir(work);
    // What a login leaves: the connection file with the slip path; an empty
    // printer file, so the slip goes to that path, a file.
    const QByteArray server =
        QStringLiteral("%1\r\nADMIN\r\n1234\r\n%2\r\n%3\r\n").arg(host, dbPath, slipPath_).toUtf8();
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
    terminal.setSlipPath(slipPath_);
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
        // The clerk leaves a screen the closing did not close.
        if (form->isVisible())
            tk::runGuarded([&] { form->close(); });
    };

    QElapsedTimer day;
    day.start();
    bool purchased = false;
    for (int s = 0; s < sales_; ++s) {
        if (chance(0.25))
            setDiscount(list, saleId(k_, s));
        playSale(list, saleId(k_, s), 1, std::uniform_int_distribution<int>(5, 30)(rng_));
        if (s == 0 && (k_ ^ 1) < envInt("BENCH_N", 1))
            playShared(list);
        // Between sales, one of the other screens, in a clerk's mix; each
        // terminal books its delivery once.
        const int what = std::uniform_int_distribution<int>(0, 9)(rng_);
        if (what < 3)
            playPayment(terminal);
        else if (what < 5)
            playCount(terminal);
        else if (what < 7)
            playCard(terminal);
        else if (!purchased) {
            playPurchase(terminal);
            purchased = true;
        }
    }
    settle(QStringLiteral("went on"));
    sales::salesLinesStandIn = nullptr;
    tk::setDialogSeam(nullptr);
    out_ << "D\t" << QString::number(day.elapsed() / 1000.0, 'f', 3) << '\t' << actions_ << '\n';
    out_.flush();
    QFile f(outFile_);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + outFile_.toStdString());
    f.write(out_text_.toUtf8());
}

// --- The parent: the store, the links, the desktop, the table and the check ----------

struct Db {
    data::Connection conn;
    explicit Db(const QString& host, const QString& path, int lockTimeout = 10) {
        conn.setHostName(host);
        conn.setDatabaseName(path);
        conn.setUserName(TestDb::user());
        conn.setPassword(TestDb::password());
        conn.setKeepAttachedSeconds(0);
        conn.setLockTimeout(lockTimeout);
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

struct Hostility {
    unsigned seed = 1;
    int sharePercent = 30;
    int lostAnswerPercent = 5;
    int gateHoldMs = 5000;     // a commit made slow waits for a gate held this long at a time
    int lostAfterMs = 2000;    // an answer slower than this never reaches a failing link's terminal
    int freezeEveryS = 40;
    int freezeMinS = 2, freezeMaxS = 4;
    int longFreezeS = 17;
    int dropEveryS = 60;

    static Hostility fromEnvironment() {
        Hostility h;
        h.seed = static_cast<unsigned>(envInt("BENCH_SEED", 1));
        h.sharePercent = std::min(100, envInt("BENCH_HOSTILE_SHARE", 30));
        h.lostAnswerPercent = std::min(100, envInt("BENCH_LOST_ANSWERS", 5));
        h.freezeEveryS = envInt("BENCH_FREEZE_EVERY_S", 40);
        const QStringList freeze = qEnvironmentVariable("BENCH_FREEZE_S", QStringLiteral("2 4")).split(QLatin1Char(' '));
        h.freezeMinS = std::max(1, freeze.value(0).toInt());
        h.freezeMaxS = std::max(h.freezeMinS, freeze.value(1, freeze.value(0)).toInt());
        h.longFreezeS = envInt("BENCH_LONG_FREEZE_S", 17);
        h.dropEveryS = envInt("BENCH_DROP_EVERY_S", 60);
        return h;
    }
    void print() const {
        std::printf("hostile links: seed %u; %d%% of the terminals; %d%% of their writing transactions wait at their "
                    "commit for a gate opened every %d ms and lose the answer when it comes after %d ms; short "
                    "freezes of %d-%d s every %d s on average; one freeze of %d s on half of them; cuts every %d s "
                    "on average\n",
                    seed, sharePercent, lostAnswerPercent, gateHoldMs, lostAfterMs, freezeMinS, freezeMaxS,
                    freezeEveryS, longFreezeS, dropEveryS);
    }
};

void prepareStore(Db& db, int terminals, int salesEach, const Hostility& h) {
    db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi, ciskonto) values (:c, 'MÜŞTERİ', 'MASA MÜŞTERİSİ', 0)"),
            {DesktopCustomer});
    for (int c = 0; c < (terminals + 1) / 2; ++c)
        db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi, ciskonto) values (:c, 'MÜŞTERİ', :n, :i)"),
                {CustomerBase + c, customerName(CustomerBase + c), c % 3 * 5});
    db.exec(QStringLiteral("insert into cari (cid, ctip, cfirmaadi) values (:c, 'TEDARİKÇİ', 'BENCH TOPTAN')"), {Supplier});
    for (int g = 1; g <= 4; ++g)
        db.exec(QStringLiteral("insert into urungrup (ugrupno, ugrupadi) values ('GRUP3', :n)"),
                {QStringLiteral("REYON %1").arg(g)});
    for (int p = 0; p < ProductCount; ++p)
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, "
                               "ukdvmatrah, uotv, uakpas) values (:u, :k, :b, :a, 'ADET', :al, :sat, 10, 0, :ak)"),
                {p + 1, QStringLiteral("B%1").arg(p + 1), barcodeOf(p), QStringLiteral("ÜRÜN %1").arg(p + 1),
                 2.0 + p, 2.5 + p * 1.25, p % PassiveEvery == PassiveEvery - 1 ? QStringLiteral("P") : QStringLiteral("A")});
    auto header = [&](int id, int customer, int percent) {
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, "
                               "satfirmaadi, satekiskyuzde, satak, satkul) values (:i, :n, current_date, current_date, "
                               "'PEŞİN', :f, :fa, :y, 'A', 'ADMIN')"),
                {id, QString::number(id), QString::number(customer), customerName(customer), percent});
    };
    for (int k = 0; k < terminals; ++k) {
        for (int s = 0; s < salesEach; ++s)
            header(saleId(k, s), customerOf(k), (k / 2) % 3 * 5);
        if (k % 2 == 0 && k + 1 < terminals)
            header(sharedSaleId(k / 2), customerOf(k), 10);
        db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaid, alfatfirmaadi, alfatak, alfatkul) "
                               "values (:i, :n, :f, 'BENCH TOPTAN', 'A', 'ADMIN')"),
                {purchaseId(k), QString::number(purchaseId(k)), QString::number(Supplier)});
    }
    // Every change of a product's sale price, purchase price and name,
    // whoever made it: a change reported once must be here once, and a
    // change nobody reported is a stale row written back over a newer one.
    db.exec(QStringLiteral("create table bench_product_log (uid bigint, col varchar(12), val varchar(100))"));
    // What makes a failing link's commit slow: the terminals behind such a
    // link (by process id) and the settings.
    db.exec(QStringLiteral("create table bench_lossy (pid integer)"));
    db.exec(QStringLiteral("create table bench_slow (share double precision)"));
    db.exec(QStringLiteral("create table bench_gate (id integer)"));
    // A terminal that wants the answer of its next commit lost (by process id).
    db.exec(QStringLiteral("create table bench_lose_next (pid integer)"));
    db.commit();
    db.exec(QStringLiteral("insert into bench_slow (share) values (:s)"), {h.lostAnswerPercent / 100.0});
    db.exec(QStringLiteral("insert into bench_gate (id) values (1)"));
    db.exec(QStringLiteral(
        "create trigger bench_product_au for urunler active after update as begin "
        "if (new.usonsatfiy is distinct from old.usonsatfiy) then insert into bench_product_log values "
        "(new.uid, 'usonsatfiy', cast(round(new.usonsatfiy * 100) as bigint)); "
        "if (new.usonalfiyat is distinct from old.usonalfiyat) then insert into bench_product_log values "
        "(new.uid, 'usonalfiyat', cast(round(new.usonalfiyat * 100) as bigint)); "
        "if (new.uad is distinct from old.uad) then insert into bench_product_log values (new.uid, 'uad', new.uad); "
        "end"));
    // A writing transaction of a failing link's terminal is drawn once, at
    // its first write, to be slow: its commit waits for the gate that
    // CommitGate holds, mostly past the time after which that link loses
    // the answer, and is kept all the same. It waits on a lock, so the
    // server's processors stay free for the others, as a real slow link's
    // would.
    db.exec(QStringLiteral(
        "create trigger bench_slow_commit on transaction commit as begin "
        "if (rdb$get_context('USER_TRANSACTION', 'BENCH_SLOW') = '1') then begin "
        "in autonomous transaction do update bench_gate set id = id; "
        "when any do begin end end end"));
    for (const char* table : {"sfatdetay", "sbaslik", "carikart", "stkokunan", "stok", "urunler", "alfatdetay"})
        db.exec(QStringLiteral(
                    "create trigger bench_slow_%1 for %1 active after insert or update or delete position 30 as "
                    "declare r integer; begin "
                    "if (rdb$get_context('USER_TRANSACTION', 'BENCH_SLOW') is null) then "
                    "r = rdb$set_context('USER_TRANSACTION', 'BENCH_SLOW', "
                    "iif((exists(select 1 from bench_lossy where pid = cast(rdb$get_context('SYSTEM', 'CLIENT_PID') "
                    "as integer)) and rand() < (select first 1 share from bench_slow)) or exists(select 1 from "
                    "bench_lose_next where pid = cast(rdb$get_context('SYSTEM', 'CLIENT_PID') as integer)), "
                    "'1', '0')); end")
                    .arg(QLatin1String(table)));
    db.commit();
}

// The gate that slow commits wait for: held by a transaction of its own,
// let go for a moment every `holdMs`, on a connection and thread of its own.
class CommitGate {
public:
    CommitGate(QString server, QString path, int holdMs)
        : thread_([this, server = std::move(server), path = std::move(path), holdMs] { run(server, path, holdMs); }) {}
    ~CommitGate() {
        stop_ = true;
        thread_.join();
    }

private:
    void run(const QString& server, const QString& path, int holdMs) {
        try {
            Db db(server, path);
            while (!stop_) {
                db.exec(QStringLiteral("update bench_gate set id = id"));
                for (int held = 0; held < holdMs && !stop_; held += 50)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                db.commit();
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_store: the commit gate failed: %s\n", e.what());
        }
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The failing links: short and long freezes and cuts, drawn from the seed,
// on a thread of their own so that a desktop step waiting for a lock does
// not hold a freeze longer than drawn.
class LinkFaults {
public:
    LinkFaults(std::vector<netsim::LinkProxy*> links, const Hostility& h, unsigned seed)
        : links_(std::move(links)), h_(h), rng_(seed) {
        if (!links_.empty())
            thread_ = std::thread([this] { run(); });
    }
    ~LinkFaults() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (auto* l : links_)
            l->setFrozen(false);
    }
    std::atomic<int> shortFreezes{0}, longFreezes{0}, cuts{0};

private:
    void run() {
        using Clock = std::chrono::steady_clock;
        struct Plan {
            Clock::time_point nextFreeze, nextCut, longAt, thawAt;
            bool frozen = false, longDone = false;
        };
        const auto start = Clock::now();
        auto after = [&](double meanS) {
            return std::chrono::milliseconds(
                static_cast<long>(1000 * std::exponential_distribution<double>(1.0 / std::max(1.0, meanS))(rng_)));
        };
        std::vector<Plan> plans(links_.size());
        for (Plan& p : plans) {
            p.nextFreeze = start + after(h_.freezeEveryS);
            p.nextCut = start + after(h_.dropEveryS);
            p.longDone = std::uniform_int_distribution<int>(0, 1)(rng_) == 0 || h_.longFreezeS == 0;
            p.longAt = start + std::chrono::seconds(std::uniform_int_distribution<int>(10, 90)(rng_));
        }
        while (!stop_) {
            const auto now = Clock::now();
            for (std::size_t i = 0; i < links_.size(); ++i) {
                Plan& p = plans[i];
                if (p.frozen) {
                    if (now >= p.thawAt) {
                        links_[i]->setFrozen(false);
                        p.frozen = false;
                    }
                    continue;
                }
                if (!p.longDone && now >= p.longAt) {
                    links_[i]->setFrozen(true);
                    p.frozen = p.longDone = true;
                    p.thawAt = now + std::chrono::seconds(h_.longFreezeS);
                    ++longFreezes;
                } else if (h_.freezeEveryS > 0 && now >= p.nextFreeze) {
                    links_[i]->setFrozen(true);
                    p.frozen = true;
                    p.thawAt = now + std::chrono::milliseconds(
                                         std::uniform_int_distribution<int>(h_.freezeMinS * 1000, h_.freezeMaxS * 1000)(rng_));
                    p.nextFreeze = p.thawAt + after(h_.freezeEveryS);
                    ++shortFreezes;
                } else if (h_.dropEveryS > 0 && now >= p.nextCut) {
                    links_[i]->dropAll();
                    p.nextCut = now + after(h_.dropEveryS);
                    ++cuts;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::vector<netsim::LinkProxy*> links_;
    Hostility h_;
    std::mt19937 rng_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// The oldest snapshot against the next transaction, sampled through the
// day on a connection of the parent, a new transaction per sample.
class SnapshotWatch {
public:
    explicit SnapshotWatch(Db& db) : db_(db), everyMs_(envInt("BENCH_SNAPSHOT_MS", 1000)) { clock_.start(); }
    void sample() {
        if (everyMs_ == 0 || clock_.elapsed() - last_ < everyMs_)
            return;
        last_ = clock_.elapsed();
        try {
            const auto r = db_.rows(QStringLiteral("select mon$next_transaction, mon$oldest_snapshot from mon$database"));
            db_.commit();
            const qint64 next = r[0][0].toLongLong();
            const qint64 oldest = r[0][1].toLongLong();
            const double now = static_cast<double>(clock_.elapsed()) / 1000.0;
            seen_.push_back({now, next});
            worstTx_ = std::max(worstTx_, next - oldest);
            // The oldest snapshot's transaction started about when the next
            // transaction first passed its number.
            const auto started = std::find_if(seen_.begin(), seen_.end(),
                                              [&](const auto& s) { return s.second > oldest; });
            if (started != seen_.end())
                worstS_ = std::max(worstS_, now - started->first);
            ++samples_;
        } catch (const std::exception&) {
            db_.rollback();
        }
    }
    void print() const {
        std::printf("oldest snapshot: worst lag %lld transactions, %.0f s (%d samples)\n",
                    static_cast<long long>(worstTx_), worstS_, samples_);
    }

private:
    Db& db_;
    int everyMs_;
    QElapsedTimer clock_;
    qint64 last_ = -100000;
    std::vector<std::pair<double, qint64>> seen_;
    qint64 worstTx_ = 0;
    double worstS_ = 0;
    int samples_ = 0;
};

// The store's desktop program, as far as the terminals meet it: it does not
// follow the terminals' protocol.
class Desktop {
public:
    Desktop(Db& db, int terminals, int salesEach, unsigned seed)
        : db_(db), terminals_(terminals), salesEach_(salesEach), rng_(seed) {}

    void step() {
        const int what = std::uniform_int_distribution<int>(0, 99)(rng_);
        try {
            if (what < 30)
                addLine();
            else if (what < 45)
                changePrice();
            else if (what < 58)
                rename();
            else if (what < 68)
                reopen();
            else if (what < 76)
                closeSome();
            else if (what < 88)
                purchaseTurn();
            else if (what < 90)
                deleteHeader();
            db_.commit();
        } catch (const std::exception& e) {
            db_.rollback();
            noteError(e);
            pending_ = {};
            return;
        }
        if (pending_.line)
            lines.push_back(*pending_.line);
        if (pending_.price)
            prices.push_back(*pending_.price);
        if (pending_.name)
            names[pending_.name->first] = pending_.name->second;
        if (pending_.reopened >= 0) {
            reopened.insert(pending_.reopened);
            everReopened.insert(pending_.reopened);
        }
        if (pending_.closed >= 0) {
            reopened.erase(pending_.closed);
            closedByDesktop.insert(pending_.closed);
        }
        if (pending_.deleted >= 0)
            deleted.insert(pending_.deleted);
        if (pending_.purchaseOpened >= 0)
            purchasesReopened.insert(pending_.purchaseOpened);
        if (pending_.purchaseClosed >= 0)
            purchasesReopened.erase(pending_.purchaseClosed);
        pending_ = {};
        ++actions;
    }

    // Every sale and purchase the desktop reopened is closed again before
    // the check, as the desktop's clerk would before the day ends.
    void closeAllReopened() {
        for (int round = 0; round < 3 && (!reopened.empty() || !purchasesReopened.empty()); ++round) {
            for (int id : std::set<int>(reopened))
                if (attempt([&] { closeSale(id); }))
                    reopened.erase(id);
            for (int id : std::set<int>(purchasesReopened))
                if (attempt([&] { closePurchase(id); }))
                    purchasesReopened.erase(id);
        }
    }

    std::vector<std::pair<int, int>> lines;           // (sale, quantity)
    std::vector<std::pair<QString, QString>> prices;  // (uid, price in cents)
    std::map<QString, QString> names;                 // uid -> the last name it gave
    std::set<int> reopened, everReopened, closedByDesktop, deleted, purchasesReopened;
    std::map<QString, int> errors;
    long actions = 0;

private:
    void noteError(const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        ++errors[errorKind(text) + QStringLiteral(": ") + oneLine(text).left(120)];
    }
    bool attempt(const std::function<void()>& work) {
        try {
            work();
            db_.commit();
            return true;
        } catch (const std::exception& e) {
            db_.rollback();
            noteError(e);
            return false;
        }
    }
    // A terminal's sale; with `shared`, now and then the sale of a pair. The
    // desktop leaves the pairs' sales to the pairs to close, so that two
    // terminals do meet on them.
    int randomSale(bool shared = true) {
        if (shared && terminals_ > 1 && std::uniform_int_distribution<int>(0, 4)(rng_) == 0)
            return sharedSaleId(std::uniform_int_distribution<int>(0, terminals_ / 2 - 1)(rng_));
        return saleId(std::uniform_int_distribution<int>(0, terminals_ - 1)(rng_),
                      std::uniform_int_distribution<int>(0, salesEach_ - 1)(rng_));
    }
    // The products the terminals have on screen most often.
    int screenProduct() { return std::uniform_int_distribution<int>(1, TopSellers + 5)(rng_); }

    // A line added to an open sale as the desktop adds it: a plain insert
    // under a header it read as open, without the terminals' header lock.
    // Only active products, so that its stock movement tells whether a
    // closing counted it.
    void addLine() {
        const int id = randomSale();
        const auto st = db_.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
        if (st.empty() || st[0][0] != QStringLiteral("A"))
            return;
        int product = 0;
        do
            product = std::uniform_int_distribution<int>(1, ProductCount)(rng_);
        while (product % PassiveEvery == 0);
        const int qty = DesktopLineQty + nextQty_++;
        db_.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, "
                                "sfatmiktar, sfatbirim, sfattutar, sfataratoplam, sfattoplam, sfatak) "
                                "select :b, cast(uid as varchar(10)), ukod, ubarkod, uad, :q, ubirim, usonsatfiy, "
                                ":q2 * usonsatfiy, :q3 * cast(usonsatfiy as numeric(10,2)), uakpas from urunler "
                                "where uid = :u"),
                 {id, qty, qty, qty, product});
        pending_.line = std::make_pair(id, qty);
    }

    void changePrice() {
        const int product = screenProduct();
        const double price = desktopPrice(nextPrice_++);
        db_.exec(QStringLiteral("update urunler set usonsatfiy = :p where uid = :u"), {price, product});
        pending_.price = std::make_pair(QString::number(product), QString::number(cents(price)));
    }

    void rename() {
        const int product = screenProduct();
        const QString name = QStringLiteral("ÜRÜN %1 D%2").arg(product).arg(nextName_++);
        db_.exec(QStringLiteral("update urunler set uad = :a where uid = :u"), {name, product});
        pending_.name = std::make_pair(QString::number(product), name);
    }

    // The desktop's reopening: the sale open again without its movements.
    void reopen() {
        const auto closed = db_.rows(QStringLiteral("select first 1 satid from sbaslik where satak = 'K' "
                                                    "order by rand()"));
        if (closed.empty())
            return;
        const int id = closed[0][0].toInt();
        db_.exec(QStringLiteral("update sbaslik set satak = 'A' where satid = :i and satak = 'K'"), {id});
        db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'satış'"),
                 {QString::number(id), QString::number(id)});
        db_.exec(QStringLiteral("delete from carikart where ckasfid = :i and ckodtip = 'Alacak' and cktip = 'Satış'"),
                 {QString::number(id)});
        pending_.reopened = id;
    }

    // Closes a sale it reopened, or one a terminal may be working on.
    void closeSome() {
        int id = -1;
        if (!reopened.empty() && std::uniform_int_distribution<int>(0, 1)(rng_) == 0) {
            id = *reopened.begin();
        } else {
            id = randomSale(false);
            const auto st = db_.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
            if (st.empty() || st[0][0] != QStringLiteral("A"))
                return;
        }
        closeSale(id);
        pending_.closed = id;
    }

    // The desktop's closing: totals from the stored lines with the discount
    // rounded to the kuruş as the terminals' closing does, movements
    // replaced, all in one transaction.
    void closeSale(int id) {
        const QString no = QString::number(id);
        db_.exec(QStringLiteral("update sbaslik set satak = satak where satid = :i"), {id});
        const auto sum = db_.rows(QStringLiteral("select coalesce(sum(cast(sfattoplam as numeric(18,2))), 0), "
                                                 "(select coalesce(satekiskyuzde, 0) from sbaslik where satid = :i) "
                                                 "from sfatdetay where sfatbasid = :b"),
                                  {id, id});
        const double total = sum[0][0].toDouble();
        const double discount = discountOf(total, sum[0][1].toInt());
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

    // A terminal's purchase invoice booked (closed, its goods into stock) or
    // opened again (its movements taken back).
    void purchaseTurn() {
        const int id = purchaseId(std::uniform_int_distribution<int>(0, terminals_ - 1)(rng_));
        const auto st = db_.rows(QStringLiteral("select alfatak from alfatbaslik where alid = :i"), {id});
        if (st.empty())
            return;
        if (st[0][0] == QStringLiteral("A")) {
            closePurchase(id);
            pending_.purchaseClosed = id;
        } else {
            db_.exec(QStringLiteral("update alfatbaslik set alfatak = 'A' where alid = :i and alfatak = 'K'"), {id});
            db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'alış'"),
                     {QString::number(id), QString::number(id)});
            pending_.purchaseOpened = id;
        }
    }
    void closePurchase(int id) {
        const QString no = QString::number(id);
        db_.exec(QStringLiteral("update alfatbaslik set alfatak = 'K' where alid = :i"), {id});
        db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'alış'"), {no, no});
        db_.exec(QStringLiteral("insert into stok (stasfno, stuid, stuad, stasid, stbarkod, sttip, stadet) "
                                "select :n, alfatuid, alfurunad, :i, alfurunbarkod, 'alış', coalesce(alfmiktar, 0) "
                                "from alfatdetay where alfbasid = :b"),
                 {no, no, id});
    }

    // Now and then a sale still open is deleted with its lines, the header
    // first: a terminal's line write then waits for it and finds the sale
    // gone. Lines deleted first would let a line committed between the two
    // deletes outlive its header, an orphan of the desktop's own making that
    // the check could not tell from a terminal's.
    void deleteHeader() {
        const int id = randomSale(false);
        const auto st = db_.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
        if (st.empty() || st[0][0] != QStringLiteral("A"))
            return;
        db_.exec(QStringLiteral("delete from sbaslik where satid = :i and satak = 'A'"), {id});
        db_.exec(QStringLiteral("delete from sfatdetay where sfatbasid = :b"), {id});
        pending_.deleted = id;
    }

    struct Pending {
        std::optional<std::pair<int, int>> line;
        std::optional<std::pair<QString, QString>> price;
        std::optional<std::pair<QString, QString>> name;
        int reopened = -1, closed = -1, deleted = -1, purchaseOpened = -1, purchaseClosed = -1;
    };
    Db& db_;
    int terminals_;
    int salesEach_;
    std::mt19937 rng_;
    int nextQty_ = 0;
    int nextPrice_ = 0;
    int nextName_ = 0;
    Pending pending_;
};

struct Results {
    std::map<QString, std::vector<double>> times;                 // step -> ms
    std::map<QString, std::vector<double>> soundTimes;            // the same, of the terminals whose links do not fail
    std::map<QString, std::map<QString, int>> errors;             // kind -> "step: box: text -> then" -> count
    std::set<int> closedSales;
    std::set<int> deleted;  // sales a terminal's desktop play deleted under its closing
    struct Race {
        QString uid;
        QString deskCents;
        QString cents;
        char told;
    };
    std::vector<Race> races;  // the desktop's price between a scan and "Gir"
    // What the clerks were told, the last word on each: tag ('A' sale
    // line, 'R' reading, 'L' purchase line) -> "what" -> told.
    std::map<char, std::map<QString, char>> verdicts;
    std::vector<std::pair<QString, char>> prices;                 // ("uid\tcents", told): count price changes
    std::vector<std::pair<QString, char>> purchasePrices;         // ("uid\tcents", told): the purchase's question
    std::vector<std::pair<QString, char>> buyPrices;              // ("uid\tcents", told): card saves
    std::vector<std::pair<QString, char>> initialStocks;          // ("uid\tqty", told)
    struct Payment {
        QString note;
        int customer;
        qint64 cents;
        char told;
    };
    std::vector<Payment> payments;
    struct Slip {
        int sale;
        QString total;  // as printed
        QString how;
    };
    std::vector<Slip> slips;
    long actions = 0;
    int finished = 0;
    int missing = 0;     // terminals that left no results
    std::map<QString, int> notTurkish;  // "step: text" of boxes a clerk could not read -> count
    std::set<int> silent;  // and which: what they stored is nobody's report
};

char firstChar(const QString& s) { return s.isEmpty() ? '?' : s.at(0).toLatin1(); }

void readResults(int terminal, bool failingLink, const QString& file, Results& r) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ++r.missing;
        r.silent.insert(terminal);
        return;
    }
    bool done = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = line.split(QLatin1Char('\t'));
        const QString& tag = c[0];
        const char told = firstChar(c.value(c.size() - 1));
        const QString pair = c.value(1) + QLatin1Char('\t') + c.value(2);
        if (tag == QLatin1String("T") && c.size() >= 3) {
            r.times[c[1]].push_back(c[2].toDouble());
            if (!failingLink)
                r.soundTimes[c[1]].push_back(c[2].toDouble());
        }
        else if (tag == QLatin1String("E") && c.size() >= 6) {
            ++r.errors[c[3]][c[1] + QStringLiteral(": ") + c[2] + QStringLiteral(": ") + c[4] +
                             QStringLiteral(" -> ") + c[5]];
            // A sale the clerk no longer finds in the list is the clerk's
            // own finding, not a box of the terminal.
            if (!readsAsTurkish(c[4]) && !c[4].contains(QLatin1String("is not listed")))
                ++r.notTurkish[c[1] + QStringLiteral(": ") + c[4]];
        }
        else if (tag == QLatin1String("C"))
            r.closedSales.insert(c.value(1).toInt());
        else if (tag == QLatin1String("G"))
            r.deleted.insert(c.value(1).toInt());
        else if (tag == QLatin1String("X") && c.size() >= 5)
            r.races.push_back({c[1], c[2], c[3], firstChar(c[4])});
        else if (tag == QLatin1String("V") && c.size() >= 5)
            r.verdicts[firstChar(c[1])][c[2] + QLatin1Char('\t') + c[3]] = firstChar(c[4]);
        else if (tag == QLatin1String("P"))
            r.prices.push_back({pair, told});
        else if (tag == QLatin1String("Q"))
            r.purchasePrices.push_back({pair, told});
        else if (tag == QLatin1String("B"))
            r.buyPrices.push_back({pair, told});
        else if (tag == QLatin1String("I"))
            r.initialStocks.push_back({pair, told});
        else if (tag == QLatin1String("Y") && c.size() >= 5)
            r.payments.push_back({c[1], c[2].toInt(), c[3].toLongLong(), told});
        else if (tag == QLatin1String("S"))
            r.slips.push_back({c.value(1).toInt(), c.value(2), c.value(3)});
        else if (tag == QLatin1String("D")) {
            r.actions += c.value(2).toLong();
            done = true;
        }
    }
    if (done) {
        ++r.finished;
    } else {
        ++r.missing;
        r.silent.insert(terminal);
    }
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - (p > 0 ? 1 : 0);
    return v[std::min(i, v.size() - 1)];
}

void printTable(int n, double seconds, const Results& r, const Desktop& desk, const LinkFaults& faults,
                int hostileLinks) {
    std::printf("\n=== N = %d terminals: %d finished, %d without results; %.1f s; %ld terminal actions, "
                "%.2f actions/s; desktop %ld actions; %d failing links: %d short freezes, %d long, %d cuts\n",
                n, r.finished, r.missing, seconds, r.actions, seconds > 0 ? static_cast<double>(r.actions) / seconds : 0.0,
                desk.actions, hostileLinks, faults.shortFreezes.load(), faults.longFreezes.load(), faults.cuts.load());
    std::printf("%-20s %7s %9s %9s %9s\n", "step", "times", "p50 ms", "p95 ms", "max ms");
    const char* order[] = {"scan", "+", "-", "grid edit", "hesapla", "closing", "reprint", "discount",
                           "payment", "accounts: statement", "count: scan", "count: reading", "price change",
                           "card: search", "card save", "initial stock", "purchase: scan", "purchase: +"};
    auto row = [](const QString& name, const std::vector<double>& v) {
        std::printf("%-20s %7zu %9.1f %9.1f %9.1f\n", name.toUtf8().constData(), v.size(), percentile(v, 0.5),
                    percentile(v, 0.95), *std::max_element(v.begin(), v.end()));
    };
    for (const char* name : order) {
        const auto it = r.times.find(QString::fromUtf8(name));
        if (it != r.times.end())
            row(it->first, it->second);
    }
    // The load alone, without the waits of a failing link of one's own.
    if (hostileLinks > 0)
        for (const char* name : {"scan", "+"})
            if (const auto it = r.soundTimes.find(QString::fromUtf8(name)); it != r.soundTimes.end())
                row(it->first + QStringLiteral(", sound links"), it->second);
    int total = 0;
    for (const auto& [kind, texts] : r.errors)
        for (const auto& [text, count] : texts)
            total += count;
    std::printf("boxes shown to the clerks (error boxes and refusals), and what the clerk did next: %d\n", total);
    for (const auto& [kind, texts] : r.errors) {
        int count = 0;
        for (const auto& t : texts)
            count += t.second;
        std::printf("  %s: %d\n", kind.toUtf8().constData(), count);
        std::vector<std::pair<int, QString>> sorted;
        for (const auto& [text, c] : texts)
            sorted.push_back({-c, text});
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size() && i < 12; ++i)
            std::printf("    %4d x %s\n", -sorted[i].first, sorted[i].second.left(220).toUtf8().constData());
        if (sorted.size() > 12)
            std::printf("    ... and %zu kinds more\n", sorted.size() - 12);
    }
    for (const auto& [kind, count] : desk.errors)
        std::printf("  desktop stand-in, %s: %d\n", kind.toUtf8().constData(), count);
    int unreadable = 0;
    for (const auto& [text, count] : r.notTurkish)
        unreadable += count;
    std::printf("boxes whose text is not Turkish: %d\n", unreadable);
    for (const auto& [text, count] : r.notTurkish)
        std::printf("    %4d x %s\n", count, text.left(220).toUtf8().constData());
}

// --- The check -----------------------------------------------------------------------

// Findings by kind, each with its rows. BENCH_KNOWN_FAULTS (texts apart by
// ';') names kinds of faults of the terminal already reported and waiting
// for their fix: they are printed all the same, marked, and do not fail the
// day, so that a day that must pass (the test suite's) still fails on
// anything new.
class Findings {
public:
    void add(const QString& kind, const QString& what) { found_[kind].push_back(what); }
    bool foundKind(const QString& part) const {
        return std::any_of(found_.begin(), found_.end(), [&](const auto& k) { return k.first.contains(part); });
    }
    int print() const {
        const QStringList known =
            qEnvironmentVariable("BENCH_KNOWN_FAULTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        int total = 0;
        for (const auto& [kind, list] : found_) {
            const bool isKnown =
                std::any_of(known.begin(), known.end(), [&](const QString& k) { return kind.contains(k.trimmed()); });
            std::printf("  %s: %zu%s\n", kind.toUtf8().constData(), list.size(),
                        isKnown ? " (a known fault of the terminal, not counted: BENCH_KNOWN_FAULTS)" : "");
            for (std::size_t i = 0; i < list.size() && i < 10; ++i)
                std::printf("      %s\n", list[i].toUtf8().constData());
            if (list.size() > 10)
                std::printf("      ... and %zu more\n", list.size() - 10);
            if (!isKnown)
                total += static_cast<int>(list.size());
        }
        if (found_.empty())
            std::printf("  no inconsistencies\n");
        return total;
    }

private:
    std::map<QString, std::vector<QString>> found_;
};

// What the clerks were told against what is stored, for writes named by a
// key: told stored is stored once, told failed is not stored, not knowable
// is stored at most once.
void holdToldAgainstStored(Findings& f, const QString& what, char told, int stored, const QString& name) {
    if (told == 'S' && stored != 1)
        f.add(QStringLiteral("%1 told stored, not stored once").arg(what),
              QStringLiteral("%1: stored %2 times").arg(name).arg(stored));
    else if (told == 'F' && stored != 0)
        f.add(QStringLiteral("%1 told not stored (or given up), stored").arg(what),
              QStringLiteral("%1: stored %2 times").arg(name).arg(stored));
    else if (told == 'U' && stored > 1)
        f.add(QStringLiteral("%1 stored more than once").arg(what),
              QStringLiteral("%1: stored %2 times").arg(name).arg(stored));
}

std::map<QString, int> countBy(Db& db, const QString& sql, const std::vector<QVariant>& values = {}) {
    std::map<QString, int> out;
    for (const QStringList& c : db.rows(sql, values))
        out[c[0] + QLatin1Char('\t') + c[1]] = c[2].toInt();
    return out;
}

// Whether document `id` (a sale, purchase invoice or count) is one of
// `terminals`' own; a pair's sale belongs to both of the pair.
bool writtenBy(int id, const std::set<int>& terminals) {
    for (int k : terminals)
        if (id == saleId(k, id % 100) || id == purchaseId(k) || id == countNumber(k) || id == sharedSaleId(k / 2))
            return true;
    return false;
}

// The whole database after the day; returns the number of inconsistencies.
// What a terminal that left no results stored is nobody's report: it is
// left out of the "stored that nobody reported" findings (the missing
// terminal fails the day all the same).
int check(Db& db, const Results& r, const Desktop& desk, Findings& f) {
    const QVariant desktopQty = DesktopLineQty;
    auto reopenedNote = [&](int id) {
        return desk.everReopened.count(id) ? QStringLiteral(" (reopened by the desktop)") : QString();
    };

    // Closed sales. A closing reads the lines and writes one stock movement
    // per line of an active product in one statement, so the lines it
    // counted are those with their movement. The desktop adds its lines
    // without the header lock, and one that landed while a closing ran or
    // after it has no movement and is in no total: that is the desktop's
    // doing, left out below. A terminal's line always takes the lock, so
    // every one of them must be counted.
    const auto closed = db.rows(QStringLiteral(
        "select h.satid, coalesce(h.sattoplam, 0), coalesce(h.satgeneltop, 0), coalesce(h.satekiskonto, 0), "
        "coalesce(h.satisktoplam, 0), coalesce(h.sataratoplam, 0), coalesce(h.satekiskyuzde, 0), h.satfirmaid, "
        "(select coalesce(sum(cast(d.sfattoplam as numeric(18,2))), 0) from sfatdetay d where d.sfatbasid = h.satid "
        "  and (d.sfatmiktar < :dq or d.sfatak <> 'A' or exists (select 1 from stok s where s.stasid = "
        "  cast(h.satid as varchar(10)) and s.sttip = 'satış' and s.stuid = d.sfatuid and s.stadet = -d.sfatmiktar))), "
        "(select count(*) from sfatdetay d where d.sfatbasid = h.satid), "
        "(select count(*) from carikart c where c.ckasfid = cast(h.satid as varchar(10)) and c.ckodtip = 'Alacak' "
        "  and c.cktip = 'Satış'), "
        "(select coalesce(sum(c.cktutar), 0) from carikart c where c.ckasfid = cast(h.satid as varchar(10)) "
        "  and c.ckodtip = 'Alacak' and c.cktip = 'Satış'), "
        "(select list(distinct c.chmfid) from carikart c where c.ckasfid = cast(h.satid as varchar(10)) "
        "  and c.ckodtip = 'Alacak' and c.cktip = 'Satış'), h.satkul "
        "from sbaslik h where h.satak = 'K' order by h.satid"),
        {desktopQty});
    for (const QStringList& c : closed) {
        const int id = c[0].toInt();
        const QString sale = QStringLiteral("sale %1%2").arg(c[0], reopenedNote(id));
        const double total = c[1].toDouble(), grand = c[2].toDouble(), discount = c[3].toDouble();
        if (std::abs(total - c[8].toDouble()) > 0.005)
            f.add(QStringLiteral("closed sale: total is not the sum of the lines its closing counted"),
                  QStringLiteral("%1: header %2, lines %3").arg(sale, c[1], c[8]));
        // The closing's own rule: discount = round(total * pct / 100, 2),
        // grand total = total - discount; at both places it is stored.
        const double expected = discountOf(total, c[6].toInt());
        if (std::abs(discount - expected) > 0.0051 || std::abs(c[4].toDouble() - discount) > 0.0001 ||
            std::abs(grand - (total - discount)) > 0.0051 || std::abs(c[5].toDouble() - grand) > 0.0051)
            f.add(QStringLiteral("closed sale: discount or grand total against its total and percent"),
                  QStringLiteral("%1: total %2, %3%, discount %4 / %5 (expected %6), subtotal %7, grand total %8")
                      .arg(sale, c[1], c[6], c[3], c[4], QString::number(expected, 'f', 2), c[5], c[2]));
        // The terminals close only what they added lines to; the desktop may
        // close an empty sale that no terminal had reached yet.
        if (c[9].toInt() == 0 && c[13].startsWith(QLatin1Char('K')))
            f.add(QStringLiteral("sale a terminal closed without lines"), QStringLiteral("%1, closed by %2").arg(sale, c[13]));
        if (c[10].toInt() != 1)
            f.add(QStringLiteral("closed sale: not exactly one account movement"),
                  QStringLiteral("%1: %2 movements").arg(sale, c[10]));
        else if (std::abs(c[11].toDouble() - grand) > 0.005)
            f.add(QStringLiteral("closed sale: account movement is not the grand total"),
                  QStringLiteral("%1: movement %2, grand total %3").arg(sale, c[11], c[2]));
        else if (c[12] != c[7])
            f.add(QStringLiteral("closed sale: the customer charged is not the sale's"),
                  QStringLiteral("%1: charged %2, sale's customer %3").arg(sale, c[12], c[7]));
    }
    // A terminal's line of an active product under a closed sale without
    // its movement came after the closing (or the closing missed it).
    for (const QStringList& c : db.rows(QStringLiteral(
             "select h.satid, d.sfatuid, d.sfatmiktar from sbaslik h join sfatdetay d on d.sfatbasid = h.satid "
             "where h.satak = 'K' and d.sfatak = 'A' and d.sfatmiktar < :dq and not exists (select 1 from stok s where "
             "s.stasid = cast(h.satid as varchar(10)) and s.stasfno = h.satfatno and s.sttip = 'satış' "
             "and s.stuid = d.sfatuid and s.stadet = -d.sfatmiktar)"),
             {desktopQty}))
        f.add(QStringLiteral("terminal's line under a closed sale that its closing did not count"),
              QStringLiteral("sale %1%2: product %3, quantity %4").arg(c[0], reopenedNote(c[0].toInt()), c[1], c[2]));
    for (const QStringList& c : db.rows(QStringLiteral(
             "select h.satid, (select count(*) from stok s where s.stasid = cast(h.satid as varchar(10)) "
             "  and s.sttip = 'satış'), "
             "(select count(*) from carikart c where c.ckasfid = cast(h.satid as varchar(10))) "
             "from sbaslik h where h.satak = 'A'")))
        if (c[1].toInt() + c[2].toInt() > 0)
            f.add(QStringLiteral("open sale with movements"),
                  QStringLiteral("sale %1: %2 stock, %3 account").arg(c[0], c[1], c[2]));
    for (const QStringList& c : db.rows(QStringLiteral(
             "select d.sfatbasid, count(*) from sfatdetay d where not exists (select 1 from sbaslik h "
             "where h.satfatno = cast(d.sfatbasid as varchar(10))) group by d.sfatbasid")))
        f.add(QStringLiteral("lines without their sale"), QStringLiteral("sale %1: %2 lines").arg(c[0], c[1]));
    // Each line's total is its quantity times its price as the line keeps it.
    for (const QStringList& c : db.rows(QStringLiteral(
             "select sfatbasid, sfatmiktar, sfattutar, sfattoplam from sfatdetay where sfatmiktar < :dq and "
             "abs(sfattoplam - sfatmiktar * cast(sfattutar as numeric(18,2))) > 0.005"),
             {desktopQty}))
        f.add(QStringLiteral("line total is not quantity times price"),
              QStringLiteral("sale %1, quantity %2: price %3, total %4").arg(c[0], c[1], c[2], c[3]));

    // The lines against what the clerks were told. A sale the desktop
    // deleted took its lines with it.
    const auto lines = countBy(db, QStringLiteral("select sfatbasid, sfatmiktar, count(*) from sfatdetay group by 1, 2"));
    const auto& saleVerdicts = r.verdicts.count('A') ? r.verdicts.at('A') : std::map<QString, char>{};
    for (const auto& [name, told] : saleVerdicts) {
        if (desk.deleted.count(name.section(QLatin1Char('\t'), 0, 0).toInt()) ||
            r.deleted.count(name.section(QLatin1Char('\t'), 0, 0).toInt()))
            continue;
        const auto it = lines.find(name);
        holdToldAgainstStored(f, QStringLiteral("sale line"), told, it == lines.end() ? 0 : it->second,
                              QStringLiteral("sale %1").arg(QString(name).replace(QLatin1Char('\t'),
                                                                                  QStringLiteral(", quantity "))));
    }
    std::set<QString> desktopLines;
    for (const auto& [id, qty] : desk.lines)
        desktopLines.insert(lineName(id, qty));
    for (const auto& [name, count] : lines) {
        const int qty = name.section(QLatin1Char('\t'), 1, 1).toInt();
        if (qty < DesktopLineQty && writtenBy(name.section(QLatin1Char('\t'), 0, 0).toInt(), r.silent))
            continue;
        if (qty >= DesktopLineQty ? !desktopLines.count(name) : !saleVerdicts.count(name))
            f.add(QStringLiteral("sale line stored that nobody reported"),
                  QStringLiteral("sale %1: %2 times").arg(QString(name).replace(QLatin1Char('\t'),
                                                                                QStringLiteral(", quantity ")))
                      .arg(count));
        else if (qty >= DesktopLineQty && count != 1)
            f.add(QStringLiteral("desktop line not stored once"),
                  QStringLiteral("sale %1: %2 times").arg(name).arg(count));
    }
    for (int id : r.closedSales) {
        if (desk.deleted.count(id) || r.deleted.count(id))
            continue;
        const auto st = db.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
        if (st.empty() || st[0][0] != QStringLiteral("K"))
            f.add(QStringLiteral("sale told closed is not closed"), QStringLiteral("sale %1").arg(id));
    }
    // A slip's total is what the sale's customer was charged. The desktop
    // may reopen a sale and close it again on other lines: then the stored
    // total is its, not the one the slip was printed for.
    for (const auto& [id, printed, how] : r.slips) {
        if (desk.everReopened.count(id))
            continue;
        const auto st = db.rows(QStringLiteral("select satak, coalesce(satgeneltop, 0) from sbaslik where satid = :i"), {id});
        QString amount = printed;
        amount.remove(QStringLiteral(".-TL"));
        if (st.empty() || st[0][0] != QStringLiteral("K") ||
            std::abs(tk::strToFloat(amount) - st[0][1].toDouble()) > 0.005)
            f.add(QStringLiteral("printed slip's total is not the sale's stored grand total"),
                  QStringLiteral("sale %1: slip %2, stored %3 (%4); %5")
                      .arg(id)
                      .arg(printed, st.empty() ? QStringLiteral("-") : st[0][1],
                           st.empty() ? QStringLiteral("gone") : st[0][0], how));
    }

    // Payments: each attempt's own note.
    const auto paid = db.rows(QStringLiteral(
        "select cktipdetay, count(*), min(chmfid), max(chmfid), min(cast(round(cktutar * 100) as bigint)), "
        "max(cast(round(cktutar * 100) as bigint)) from carikart where ckodtip = 'Borç' group by 1"));
    std::map<QString, QStringList> paidBy;
    for (const QStringList& c : paid)
        paidBy[c[0]] = c;
    std::set<QString> notes;
    for (const auto& p : r.payments) {
        notes.insert(p.note);
        const auto it = paidBy.find(p.note);
        const int stored = it == paidBy.end() ? 0 : it->second[1].toInt();
        holdToldAgainstStored(f, QStringLiteral("payment"), p.told, stored, QStringLiteral("payment %1").arg(p.note));
        if (stored > 0 && (it->second[2].toInt() != p.customer || it->second[3].toInt() != p.customer ||
                           it->second[4].toLongLong() != p.cents || it->second[5].toLongLong() != p.cents))
            f.add(QStringLiteral("payment stored for another customer or amount"),
                  QStringLiteral("payment %1: customer %2, %3 cents; stored %4, %5 cents")
                      .arg(p.note)
                      .arg(p.customer)
                      .arg(p.cents)
                      .arg(it->second[2], it->second[4]));
    }
    for (const auto& [note, c] : paidBy)
        if (!notes.count(note))
            f.add(QStringLiteral("payment stored that no clerk made"), QStringLiteral("note '%1': %2 rows").arg(note, c[1]));
    // Each customer's account: what it was charged is the grand totals of
    // its closed sales, and every charge belongs to a closed sale.
    for (const QStringList& c : db.rows(QStringLiteral(
             "select c.cid, (select coalesce(sum(k.cktutar), 0) from carikart k where k.chmfid = c.cid "
             "  and k.ckodtip = 'Alacak'), "
             "(select coalesce(sum(h.satgeneltop), 0) from sbaslik h where h.satak = 'K' "
             "  and h.satfirmaid = cast(c.cid as varchar(10))), "
             "(select coalesce(sum(k.cktutar), 0) from carikart k where k.chmfid = c.cid and k.ckodtip = 'Borç') "
             "from cari c where c.ctip = 'MÜŞTERİ'")))
        if (std::abs(c[1].toDouble() - c[2].toDouble()) > 0.005)
            f.add(QStringLiteral("customer's account: charged is not the grand totals of its closed sales"),
                  QStringLiteral("customer %1: charged %2, closed sales %3 (paid %4)").arg(c[0], c[1], c[2], c[3]));
    for (const QStringList& c : db.rows(QStringLiteral(
             "select k.ckid, k.ckasfid, k.chmfid, k.cktutar from carikart k where k.ckodtip = 'Alacak' and not exists "
             "(select 1 from sbaslik h where cast(h.satid as varchar(10)) = k.ckasfid and h.satak = 'K')")))
        f.add(QStringLiteral("account charge without its closed sale"),
              QStringLiteral("movement %1: sale %2, customer %3, %4").arg(c[0], c[1], c[2], c[3]));

    // Stock: every movement belongs to a line of a closed sale, a line of a
    // booked purchase or an initial stock a clerk booked; and each product's
    // stock on hand is the sum of those.
    for (const QStringList& c : db.rows(QStringLiteral(
             "select s.stid, s.sttip, s.stasfno, s.stasid, s.stuid, s.stadet from stok s where not ("
             "(s.sttip = 'satış' and exists (select 1 from sbaslik h join sfatdetay d on d.sfatbasid = h.satid "
             "  where cast(h.satid as varchar(10)) = s.stasid and h.satfatno = s.stasfno and h.satak = 'K' "
             "  and d.sfatuid = s.stuid and -d.sfatmiktar = s.stadet and d.sfatak = 'A')) "
             "or (s.sttip = 'alış' and s.stasfno = 'ILK STOK') "
             "or (s.sttip = 'alış' and exists (select 1 from alfatbaslik a join alfatdetay l on l.alfbasid = a.alid "
             "  where cast(a.alid as varchar(10)) = s.stasid and a.alfatno = s.stasfno and a.alfatak = 'K' "
             "  and l.alfatuid = s.stuid and l.alfmiktar = s.stadet)))")))
        f.add(QStringLiteral("stock movement without its line"),
              QStringLiteral("movement %1: %2 %3/%4, product %5, %6").arg(c[0], c[1], c[2], c[3], c[4], c[5]));
    for (const QStringList& c : db.rows(QStringLiteral(
             "select stasid, stuid, stadet, count(*) from stok where sttip in ('satış', 'alış') and stasfno <> 'ILK STOK' "
             "group by 1, 2, 3 having count(*) > 1")))
        f.add(QStringLiteral("stock movement stored twice"),
              QStringLiteral("document %1, product %2, %3: %4 times").arg(c[0], c[1], c[2], c[3]));
    for (const QStringList& c : db.rows(QStringLiteral(
             "select u.uid, (select coalesce(sum(s.stadet), 0) from stok s where s.stuid = cast(u.uid as varchar(10)) "
             "  and s.sttip in ('alış', 'satış')), "
             "(select coalesce(sum(-d.sfatmiktar), 0) from sfatdetay d join sbaslik h on d.sfatbasid = h.satid "
             "  where h.satak = 'K' and d.sfatuid = cast(u.uid as varchar(10)) and d.sfatak = 'A' "
             "  and (d.sfatmiktar < :dq or exists (select 1 from stok s where s.stasid = cast(h.satid as varchar(10)) "
             "  and s.sttip = 'satış' and s.stuid = d.sfatuid and s.stadet = -d.sfatmiktar))), "
             "(select coalesce(sum(l.alfmiktar), 0) from alfatdetay l join alfatbaslik a on l.alfbasid = a.alid "
             "  where a.alfatak = 'K' and l.alfatuid = cast(u.uid as varchar(10))), "
             "(select coalesce(sum(s.stadet), 0) from stok s where s.stuid = cast(u.uid as varchar(10)) "
             "  and s.stasfno = 'ILK STOK') from urunler u"),
             {desktopQty}))
        if (c[1].toLongLong() != c[2].toLongLong() + c[3].toLongLong() + c[4].toLongLong())
            f.add(QStringLiteral("stock on hand is not the sum of its documents"),
                  QStringLiteral("product %1: on hand %2; sold %3, delivered %4, initial %5").arg(c[0], c[1], c[2], c[3], c[4]));
    const auto initial = countBy(db, QStringLiteral("select stuid, stadet, count(*) from stok where stasfno = 'ILK STOK' "
                                                    "group by 1, 2"));
    std::set<QString> initialReported;
    for (const auto& [name, told] : r.initialStocks) {
        initialReported.insert(name);
        const auto it = initial.find(name);
        holdToldAgainstStored(f, QStringLiteral("initial stock"), told, it == initial.end() ? 0 : it->second,
                              QStringLiteral("product %1, quantity %2").arg(name.section('\t', 0, 0), name.section('\t', 1, 1)));
    }
    for (const auto& [name, count] : initial)
        if (!initialReported.count(name))
            f.add(QStringLiteral("initial stock that no clerk booked"), QStringLiteral("%1: %2 times").arg(name).arg(count));

    // Readings and purchase lines against what the clerks were told.
    const auto readings =
        countBy(db, QStringLiteral("select stksymid, stkmiktar, count(*) from stkokunan group by 1, 2"));
    const auto purchased =
        countBy(db, QStringLiteral("select alfbasid, alfmiktar, count(*) from alfatdetay group by 1, 2"));
    for (const auto& [tag, what, stored] :
         {std::tuple<char, const char*, const std::map<QString, int>*>{'R', "reading", &readings},
          std::tuple<char, const char*, const std::map<QString, int>*>{'L', "purchase line", &purchased}}) {
        const auto v = r.verdicts.find(tag);
        std::set<QString> told;
        if (v != r.verdicts.end())
            for (const auto& [name, t] : v->second) {
                told.insert(name);
                const auto it = stored->find(name);
                holdToldAgainstStored(f, QString::fromLatin1(what), t, it == stored->end() ? 0 : it->second,
                                      QString(name).replace(QLatin1Char('\t'), QStringLiteral(", quantity ")));
            }
        for (const auto& [name, count] : *stored)
            if (!told.count(name) && !writtenBy(name.section(QLatin1Char('\t'), 0, 0).toInt(), r.silent))
                f.add(QStringLiteral("%1 stored that no clerk reported").arg(QLatin1String(what)),
                      QStringLiteral("%1: %2 times").arg(name).arg(count));
    }

    // Products: each change logged by the trigger is one somebody made; a
    // value nobody wrote is a stale one written back over a newer one. The
    // terminals never rename a product, so a name the desktop gave stays.
    std::map<QString, std::map<QString, int>> logged;  // column -> "uid\tvalue" -> times
    for (const QStringList& c : db.rows(QStringLiteral("select col, uid, val, count(*) from bench_product_log group by 1, 2, 3")))
        logged[c[0]][c[1] + QLatin1Char('\t') + c[2]] = c[3].toInt();
    std::vector<std::pair<QString, char>> salePrices = r.prices;
    salePrices.insert(salePrices.end(), r.purchasePrices.begin(), r.purchasePrices.end());
    for (const auto& [uid, price] : desk.prices)
        salePrices.push_back({uid + QLatin1Char('\t') + price, 'S'});
    // The desktop's price stored between a clerk's scan and "Gir": the
    // clerk's price of that "Gir" is never written over it.
    for (const Results::Race& race : r.races) {
        salePrices.push_back({race.uid + QLatin1Char('\t') + race.deskCents, 'S'});
        salePrices.push_back({race.uid + QLatin1Char('\t') + race.cents, race.told});
        const QString name = race.uid + QLatin1Char('\t') + race.cents;
        if (logged[QStringLiteral("usonsatfiy")].count(name))
            f.add(QStringLiteral("price written over one the desktop stored after the scan"),
                  QStringLiteral("product %1: the desktop's cents %2, the clerk's %3 (told %4)")
                      .arg(race.uid, race.deskCents, race.cents, QChar::fromLatin1(race.told)));
    }
    for (const auto& [column, written] : {std::pair<QString, const std::vector<std::pair<QString, char>>*>{
                                              QStringLiteral("usonsatfiy"), &salePrices},
                                          std::pair<QString, const std::vector<std::pair<QString, char>>*>{
                                              QStringLiteral("usonalfiyat"), &r.buyPrices}}) {
        std::set<QString> known;
        for (const auto& [name, told] : *written) {
            known.insert(name);
            const int times = logged[column].count(name) ? logged[column].at(name) : 0;
            // The same price written again after an unknown outcome is no
            // change and not logged again; a told-stored one is here.
            if (told == 'S' && times == 0)
                f.add(QStringLiteral("%1 change told stored, not stored").arg(column),
                      QStringLiteral("product %1").arg(QString(name).replace('\t', QStringLiteral(", cents "))));
        }
        // A terminal's prices are 1000 * (K + 1) and more, the desktop's below.
        auto silentWriter = [&](const QString& name) {
            const qint64 value = name.section(QLatin1Char('\t'), 1, 1).toLongLong() / 100;
            return value >= 1000 && r.silent.count(static_cast<int>(value / 1000 - 1));
        };
        for (const auto& [name, times] : logged[column])
            if (!known.count(name) && !silentWriter(name))
                f.add(QStringLiteral("%1 written that nobody changed (a stale value written back)").arg(column),
                      QStringLiteral("product %1: %2 times").arg(QString(name).replace('\t', QStringLiteral(", cents ")))
                          .arg(times));
    }
    std::set<QString> desktopNames;
    for (const auto& [uid, name] : desk.names)
        desktopNames.insert(uid + QLatin1Char('\t') + name);
    for (const auto& [name, times] : logged[QStringLiteral("uad")]) {
        const QString uid = name.section('\t', 0, 0);
        const QString value = name.section('\t', 1);
        if (!value.contains(QStringLiteral(" D")))
            f.add(QStringLiteral("product name written back over the desktop's"),
                  QStringLiteral("product %1: '%2' %3 times").arg(uid, value).arg(times));
    }
    for (const auto& [uid, name] : desk.names) {
        const auto now = db.rows(QStringLiteral("select uad from urunler where uid = :u"), {uid.toInt()});
        if (now.empty() || now[0][0] != name)
            f.add(QStringLiteral("product name is not the desktop's last"),
                  QStringLiteral("product %1: '%2', the desktop's '%3'").arg(uid, now.empty() ? QString() : now[0][0], name));
    }
    db.commit();

    std::size_t told = 0;
    for (const auto& [tag, m] : r.verdicts)
        told += m.size();
    std::printf("\nconsistency check: %zu closed sales (%zu told closed), %zu writes with the clerk's verdict, "
                "%zu payments, %zu slips, %zu price changes, %zu card saves; desktop: %zu lines, %zu prices, "
                "%zu names, %zu sales deleted\n",
                closed.size(), r.closedSales.size(), told, r.payments.size(), r.slips.size(),
                r.prices.size() + r.purchasePrices.size(), r.buyPrices.size(), desk.lines.size(), desk.prices.size(),
                desk.names.size(), desk.deleted.size());
    std::printf("check findings:\n");
    return f.print();
}

// The check against faults made on purpose (BENCH_TAMPER): after the day,
// before the check, each case spoils one thing as a faulty writer would,
// and the check must find it by its kind. Returns the cases it missed.
struct Tamper {
    const char* what;
    const char* sql;
    const char* kind;  // part of the finding's kind
};
const Tamper TamperCases[] = {
    {"a grand total changed after the closing",
     "update sbaslik set satgeneltop = satgeneltop + 1 where satid = (select min(satid) from sbaslik where satak = 'K')",
     "discount or grand total"},
    {"a customer charged for another's sale",
     "update carikart set chmfid = 99 where ckid = (select max(ckid) from carikart where ckodtip = 'Alacak')",
     "customer charged"},
    {"a closing's stock movement lost",
     "delete from stok where stid = (select max(stid) from stok where sttip = 'satış')", "stock on hand"},
    {"a payment nobody made", "insert into carikart (chmfid, ckodtip, cktip, cktutar, cktipdetay) "
                              "values (100, 'Borç', 'Nakit', 5, 'by hand')", "payment stored that no clerk made"},
    {"a terminal's line stored twice",
     "insert into sfatdetay (sfatbasid, sfatuid, sfatmiktar, sfattutar, sfattoplam, sfatak) select first 1 sfatbasid, "
     "sfatuid, sfatmiktar, sfattutar, sfattoplam, sfatak from sfatdetay where sfatmiktar < 100",
     "sale line"},
    {"a stale name written back",
     "update urunler set uad = 'ÜRÜN X' where uid = (select first 1 uid from bench_product_log where col = 'uad')",
     "name written back"},
    {"a stale sale price written back", "update urunler set usonsatfiy = 1.23 where uid = 2", "usonsatfiy written"},
    {"a movement of no document", "insert into stok (stasfno, stuid, stasid, sttip, stadet) "
                                  "values ('BY HAND', '3', '0', 'alış', 5)", "stock movement without its line"},
    {"a line added under a closed sale",
     "insert into sfatdetay (sfatbasid, sfatuid, sfatmiktar, sfattutar, sfattoplam, sfatak) select first 1 satid, "
     "'4', 99, 1, 99, 'A' from sbaslik where satak = 'K'",
     "closing did not count"},
};

void tamper(Db& db) {
    for (const Tamper& t : TamperCases) {
        db.exec(QString::fromUtf8(t.sql));
        db.commit();
    }
}

int missedTampers(const Findings& f) {
    int missed = 0;
    std::printf("faults made on purpose:\n");
    for (const Tamper& t : TamperCases) {
        const bool found = f.foundKind(QString::fromUtf8(t.kind));
        std::printf("  %-44s %s\n", t.what, found ? "found" : "MISSED");
        missed += found ? 0 : 1;
    }
    return missed;
}

int runStore(const QString& self, int n, int salesEach, double rttMs, int limitS, const QString& server,
             const Hostility& h) {
    TestDb store(TestDb::Content::SchemaOnly);
    // A store's database waits for the disk at every commit; the test
    // template does not.
    store.setForcedWrites(true);
    Db db(server, store.path());
    prepareStore(db, n, salesEach, h);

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
    if (tampered)
        tamper(checker);
    Findings findings;
    const int found = check(checker, r, desk, findings);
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
