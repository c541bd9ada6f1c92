#pragma once

// One terminal's clerk through the day: the dialog seam that answers as a
// clerk does, what each action showed, and the clerk's kinds of action,
// each family in a file of its own.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "core/Terminal.h"
#include "data/Database.h"
#include "invoice/InvoiceLines.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesListForm.h"
#include "stock/StockCountForm.h"
#include "store/Boxes.h"
#include "store/Plan.h"
#include "support/TestDb.h"
#include "toolkit/Dialogs.h"

namespace storeday {

// Yes to the questions a clerk answers Yes on a normal day (close, delete
// the chosen line, store the reading, store the price); the print question
// and the purchase's sale-price question as the clerk chose for this
// action; No to the rest (make a new product of an unknown barcode, add a
// shelf barcode). Every box is kept, as the clerk saw it.
class ClerkAnswers : public tk::DialogSeam {
public:
    void message(QWidget*, const QString& text) override { boxes.push_back({QStringLiteral("message box"), text}); }
    bool question(QWidget*, const QString& text) override;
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
    bool said(const QString& start) const;
    // Whether a clerk would press again: the link went, or a lock conflict
    // said to try again in a moment.
    bool worthAgain() const;
};

// What the clerk sees of a line in the lines grid.
enum class Seen { Present, Absent, NotShown };

// Terminal k's clerk is user K<k> on handheld EL-<k>; the journal's check
// holds every row of a clerk to that handheld.
inline QString clerkName(int terminal) { return QStringLiteral("K%1").arg(terminal); }
inline QString handheldName(int terminal) { return QStringLiteral("EL-%1").arg(terminal); }

class TerminalDay {
public:
    TerminalDay(int terminal, unsigned seed, int sales, QString out);

    void run(const QString& dbPath, const QString& host, const QString& work);

private:
    int pickProduct();
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // The clerk's pause: the terminal's event loop runs meanwhile, as it
    // does between key presses (its transaction ends at a pause, a lines
    // screen reads its lines again once a lost link is back).
    // It sleeps in the event loop itself, so that fifty terminals waiting
    // cost the machine nothing.
    void waitMs(int ms);
    void pause() { waitMs(std::uniform_int_distribution<int>(thinkMin_, thinkMax_)(rng_)); }

    // Runs one action of the clerk's as a real key or click runs it: an
    // error ends the handler in the error box, and a scan's or a "+"'s
    // rings the bell too. The boxes it showed are told of once the clerk's
    // next move is known (settle); a box the step is meant to show is no error.
    Outcome act(const QString& step, const std::function<void()>& work, bool timed = true);
    // Tells of the boxes of the last action with what the clerk did next.
    void settle(const QString& then);
    // The messages that say a step did what it was asked.
    static bool expectedMessage(const QString& text);
    void verdict(char tag, const QString& what, Told told);

    // Waits, as a clerk looking at the screen does, for a lines grid that a
    // lost link closed to show its lines again, then looks for the line of
    // `qty`.
    Seen lookForLine(data::Query& lines, const char* qtyColumn, int qty);
    static bool findLine(data::Query& lines, const char* qtyColumn, int qty);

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
    // The desktop's own connection, straight to the server, for the plays
    // where the desktop acts between two steps of this clerk.
    data::Connection& desktop();
    // Whether this terminal's link loses slow answers.
    bool lossyLink();

    // The sale (ClerkSale.cpp). `hook` runs before line `hookAt` (before
    // "hesapla" when it is past the last).
    void playSale(TForm6& list, int id, int firstQty, int lineCount, const std::function<void()>& hook = {},
                  int hookAt = 0);
    bool addLine(TForm8& f, int id, int qty);
    void removeLine(TForm8& f, int id, int qty);
    void removeLineLosingTheAnswer(TForm8& f, int id, int qty);
    void editLine(TForm8& f, int id, int qty);
    void closeSale(TForm8& f, int id);
    void deleteUnderClosing(int id);
    void printAgain(TForm8& f, int id, const QString& why);
    void recordSlip(int id, const QString& how);
    void setDiscount(TForm6& list, int id);
    void playShared(TForm6& list);
    // Waits at most `ms` for the other terminal of the pair to reach `mark`.
    void meet(const QString& mark, int ms);
    // The other families, each in its file.
    void playPayment(core::Terminal& terminal);
    void playCount(core::Terminal& terminal);
    void priceBetweenScanAndGir(TForm2& f, int product);
    void playCard(core::Terminal& terminal);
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
    std::optional<bool> lossy_;
    bool lostMinusPlayed_ = false;
    QString dbPath_;
    std::unique_ptr<data::Connection> desktop_;
    int races_ = 0;
    std::thread deleting_;  // the desktop's commit of a delete under a closing
};

QString lineName(int id, int qty);
bool readOnly(const TForm8& f);

} // namespace storeday
