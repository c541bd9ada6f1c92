#include "store/Clerk.h"

#include "Screens.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#include "app/LoginForm.h"
#include "core/Settings.h"
#include "sales/SalesLinesOpener.h"

namespace storeday {

// Questions are told apart by how their text starts, except the delete-line question, which must
// match whole. A text that fits none of them gets No, so a reworded question turns a Yes into a No
// without any error.
bool ClerkAnswers::question(QWidget*, const QString& text) {
    if (text.startsWith(QStringLiteral("Yazıcı Onayı")))
        return print;
    if (text.startsWith(QStringLiteral("Satış Fiyatı Değişsin")))
        return changeSalePrice;
    return text.startsWith(QStringLiteral("Satışı Kapat")) || text.startsWith(QStringLiteral("Stok Sayımı")) ||
           text.startsWith(QStringLiteral("Ürün Bilgisi Değişimi")) || text == invoice::DeleteLineQuestion;
}

bool Outcome::said(const QString& start) const {
    return std::any_of(messages.begin(), messages.end(), [&](const QString& m) { return m.startsWith(start); });
}

// Only error boxes count: a refusal in a message box would come again however often the clerk
// pressed.
bool Outcome::worthAgain() const {
    return std::any_of(boxes.begin(), boxes.end(), [](const auto& b) {
        const QString kind = errorKind(b.second);
        return b.first == QLatin1String("error box") &&
               (kind == QLatin1String("lost link") || kind == QLatin1String("lock conflict"));
    });
}

TerminalDay::TerminalDay(int terminal, unsigned seed, int sales, QString out)
    : k_(terminal), rng_(seed), sales_(sales), outFile_(std::move(out)) {
    // The pause range is two numbers of milliseconds parted by one space. A single "50" gives 50
    // to 50, "300 100" gives 300 to 300, and text that is not a number counts as 0, so the range
    // handed to the distribution is never reversed.
    const QStringList think = qEnvironmentVariable("BENCH_THINK_MS", QStringLiteral("100 300")).split(QLatin1Char(' '));
    thinkMin_ = std::max(0, think.value(0).toInt());
    thinkMax_ = std::max(thinkMin_, think.value(1, think.value(0)).toInt());
}

// Four picks in ten fall on the first TopSellers products, so that terminals often meet on the
// same rows; the rest spread evenly over the others.
int TerminalDay::pickProduct() {
    if (chance(0.4))
        return std::uniform_int_distribution<int>(0, TopSellers - 1)(rng_);
    return std::uniform_int_distribution<int>(TopSellers, ProductCount - 1)(rng_);
}

void TerminalDay::waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Boxes still pending from the step before are written first, as "went on": starting another step
// shows that the clerk did not react to them in a special way.
Outcome TerminalDay::act(const QString& step, const std::function<void()>& work, bool timed) {
    settle(QStringLiteral("went on"));
    QElapsedTimer t;
    t.start();
    const std::size_t before = answers_.boxes.size();
    // The step's name decides how a failure is handled, so a step named with "scan" or "+" at its
    // end also rings the bell.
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
        // A success message stays in messages, where said() finds it, but not in boxes, so clean()
        // still holds.
        if (box == QLatin1String("message box") && expectedMessage(text))
            continue;
        o.boxes.push_back(answers_.boxes[i]);
    }
    // Moves past the boxes just taken. If an outer action began at box 2 and an inner one took
    // boxes 2 to 4, this stands at 5 and the outer action starts there.
    reported_ = answers_.boxes.size();
    pendingStep_ = step;
    pending_ = o.boxes;
    return o;
}

// Clearing the list lets a caller settle with its own words first; the "went on" of the next act()
// then finds nothing left to write.
void TerminalDay::settle(const QString& then) {
    for (const auto& [box, text] : pending_)
        out_ << "E\t" << pendingStep_ << '\t' << box << '\t'
             << (box == QLatin1String("message box") ? QStringLiteral("refused") : errorKind(text)) << '\t'
             << oneLine(text) << '\t' << then << '\n';
    pending_.clear();
}

bool TerminalDay::expectedMessage(const QString& text) {
    for (const char* ok :
         {"Satış Yazdırıldı", "Ödeme İşlendi.", "Ürün Kaydedildi", "Stok Farkı Ayarlandı", "Seçili ürün silindi"})
        if (text.startsWith(QString::fromUtf8(ok)))
            return true;
    return false;
}

void TerminalDay::verdict(char tag, const QString& what, Told told) {
    out_ << "V\t" << tag << '\t' << what << '\t' << static_cast<char>(told) << '\n';
}

// Looks every 200 ms for up to 25 seconds. A grid still closed then gives NotShown, not Absent,
// since a line that could not be looked for proves nothing about the store.
Seen TerminalDay::lookForLine(data::Query& lines, const char* qtyColumn, int qty) {
    for (int waited = 0; !lines.active() && waited < 25000; waited += 200)
        waitMs(200);
    if (!lines.active())
        return Seen::NotShown;
    return findLine(lines, qtyColumn, qty) ? Seen::Present : Seen::Absent;
}

// Moves the query's cursor: it rests on the first line with the quantity, or at the end when there
// is none.
bool TerminalDay::findLine(data::Query& lines, const char* qtyColumn, int qty) {
    if (!lines.active())
        return false;
    for (lines.first(); !lines.eof(); lines.next())
        if (lines.fieldByName(QString::fromLatin1(qtyColumn)).asInteger() == qty)
            return true;
    return false;
}

data::Connection& TerminalDay::desktop() {
    if (!desktop_) {
        // Made at first use, from the database path that run() has stored by then.
        desktop_ = std::make_unique<data::Connection>();
        desktop_->setHostName(testsupport::TestDb::serverAddress());
        desktop_->setDatabaseName(dbPath_);
        desktop_->setUserName(testsupport::TestDb::user());
        desktop_->setPassword(testsupport::TestDb::password());
        // No timer of its own: a play commits it from a thread while
        // the screens run the event loop.
        desktop_->setTransactionEnd(0, 0);
        desktop_->setKeepAttachedSeconds(0);
    }
    return *desktop_;
}

// The answer is kept once the query succeeds. A failure returns false but leaves lossy_ empty, so
// the next call asks again.
bool TerminalDay::lossyLink() {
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

// The day: the login's files, the terminal, and the sales with the other
// screens between them, in a clerk's mix.
void TerminalDay::run(const QString& dbPath, const QString& host, const QString& work) {
    tk::setDialogSeam(&answers_);
    dbPath_ = dbPath;
    work_ = work;
    QDir().mkpath(work);
    slipPath_ = QDir(work).filePath(QStringLiteral("slip.prn"));
    core::setSettingsDir(work);
    // What a login leaves: the connection file with the slip path; an empty
    // printer file, so the slip goes to that path, a file. Each terminal is
    // a handheld of its own, as in a store, so that the journal's rows can
    // be held to the handheld that wrote them.
    const QByteArray server =
        QStringLiteral("%1\r\nADMIN\r\n1234\r\n%2\r\n%3\r\n").arg(host, dbPath, slipPath_).toUtf8();
    const QByteArray handheld = (handheldName(k_) + QStringLiteral("\r\n")).toUtf8();
    for (const auto& [name, text] : {std::pair<const char*, QByteArray>{"server.txt", server},
                                     std::pair<const char*, QByteArray>{"firma.txt", "BENCH MARKET\r\n"},
                                     std::pair<const char*, QByteArray>{"prntr.txt", ""},
                                     std::pair<const char*, QByteArray>{"el_terminali.txt", handheld}}) {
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
    conn.setUserName(testsupport::TestDb::user());
    conn.setPassword(testsupport::TestDb::password());
    terminal.setUserName(clerkName(k_));
    terminal.setMenuUser(clerkName(k_));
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
        // Terminals pair as 0 with 1, 2 with 3. With BENCH_N at 5, terminal 4 would need terminal
        // 5, which is not below 5, so it plays no shared sale.
        if (s == 0 && (k_ ^ 1) < envInt("BENCH_N", 1))
            playShared(list);
        // Between sales, one of the other screens, in a clerk's mix; each
        // terminal books its delivery once.
        const int what = std::uniform_int_distribution<int>(0, 9)(rng_);
        // Of the ten values, 0 to 2 give a payment, 3 and 4 a count, 5 and 6 a card; 7 to 9 give
        // the purchase the first time and nothing afterwards.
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
    // No further step will settle the last action's boxes, so they are written here, ahead of the
    // closing D line.
    settle(QStringLiteral("went on"));
    sales::salesLinesStandIn = nullptr;
    tk::setDialogSeam(nullptr);
    out_ << "D\t" << QString::number(day.elapsed() / 1000.0, 'f', 3) << '\t' << actions_ << '\n';
    // The stream buffers what it is given; without the flush the string could lack the last lines.
    out_.flush();
    QFile f(outFile_);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + outFile_.toStdString());
    f.write(out_text_.toUtf8());
}

} // namespace storeday
