#include "store/Clerk.h"

#include "Screens.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

// The sale: its lines, the closing and its slip, the discount, the pair on
// one sale, and the desktop's plays within a clerk's sale.

namespace storeday {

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

} // namespace storeday
