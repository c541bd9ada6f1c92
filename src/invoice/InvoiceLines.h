#pragma once

// The lines step that the sales and purchase lines screens share: the lines
// of one header shown in a grid, a line filled from the product found by a
// scan and stored, a line removed after the question, a line's quantity and
// price changed in the grid; a write whose commit's answer was lost read
// back by its id before anything is offered again. Each screen describes
// its own lines and header tables and keeps its own controls.
//
// Other terminals and the desktop close, delete and write the same invoices
// meanwhile. So every line write goes to the server as one statement that
// first locks the header with a guarded update and finds it open and alone
// under its number, and only then writes the line; it is committed at
// once. A closing, which takes the same lock first, therefore either sees a
// line in all its sums or the line is refused.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "core/JournalText.h"
#include "core/Terminal.h"
#include "data/Database.h"
#include "invoice/InvoiceNotOpen.h"
#include "toolkit/Widgets.h"

namespace invoice {

// The header a twin's lines belong to, as its guard sees it.
struct HeaderTable {
    QString table;
    QString linkColumn;     // the header column the lines' link column holds
    QString openCondition;  // true of an open header (`satak = 'A'`)
    // The message for a header that is not open, by how it stands.
    std::function<QString(HeaderState)> notOpenText;
};

// What the journal records of a twin's line writes.
struct LinesJournal {
    QString headerId;   // the header's id column
    QString document;   // the journal's column that holds it ("satis_id")
    QString product;    // the lines' column of the product's id
    QString added, removed, changed;  // the actions, in the clerk's words
    std::vector<core::JournalColumn> described;  // what a line is told by
};

// What sets one twin's lines table apart.
struct LinesTable {
    QString table;
    QString idColumn;       // the line's key, given by the database on insert
    QString linkColumn;     // the line's link to its header
    QStringList columns;    // what "+" writes, the link among them
    QString select;         // the lines of one header, with :<linkColumn>
    HeaderTable header;
    LinesJournal journal;
};

// The question "-" asks before it removes the current line.
extern const QString DeleteLineQuestion;
// What "+" says when the clerk typed a quantity but no product is in hand
// (a lost link let it go): the product is to be scanned again.
extern const QString ScanProductAgain;
// What "-" says when the line whose removal went unanswered was removed.
extern const QString LineRemoved;
// "+" with no product in hand: says ScanProductAgain and waits in the scan
// box when a quantity was typed; a "+" again after a stored line, with the
// boxes back at "0", stays silent and adds nothing.
void askToScanAgain(const QString& quantity, tk::Edit& scanBox);

// One column of a line as it is to be and, when the write is guarded by it,
// as the clerk was shown it (`shownAs`, the select's expression for it,
// when the screen shows the column rounded).
struct LineChange {
    QString column;
    QVariant value;
    bool guarded = false;
    QVariant shown = {};
    QString shownAs = {};
};

class InvoiceLines {
public:
    // `lines` is the screen's lines query (its ib2), set up here for `table`.
    InvoiceLines(core::Terminal& terminal, data::Query& lines, LinesTable table);

    // Opens the lines of the header `link`.
    void show(const QString& link);
    // While `screen` is on view, lines that a lost link closed are opened
    // again as soon as the server answers, without the clerk doing
    // anything: by `showAgain` when given (a screen that keeps a total of
    // its own on view), else by opening them, whose events show their
    // count and total.
    void keepShownOn(const QWidget* screen, std::function<void()> showAgain = {});

    // How the header `link` stands now.
    HeaderState headerState(const QString& link);

    // "+": inserts a line into the lines query and lets `fill` set its
    // columns from the product and the boxes (a value that does not convert
    // leaves nothing behind), then stores it under the locked, open header
    // and lets the connection go and come back, which commits it, and opens
    // the lines again on the new one. Then `readyForNextScan`. A header no
    // longer open raises InvoiceNotOpen with nothing stored. When the answer
    // of the commit was lost, reads the line back by its id: a line that
    // was kept shows as stored, and `readyForNextScan` lets the product go
    // so that the clerk does not add it twice; the failure is reported all
    // the same.
    void add(const std::function<void()>& fill, const std::function<void()>& readyForNextScan);

    // Whether the line with this id is stored.
    bool stored(const QVariant& lineId);

    // "-": after the clerk says yes to DeleteLineQuestion (`afterQuestion`
    // runs whatever the answer), removes the current line under the locked,
    // open header, commits and reads the lines again. Returns whether a line
    // was removed; raises InvoiceNotOpen with nothing removed. When the
    // answer of the commit was lost, reads back whether the line is still
    // stored: a removed line is told with LineRemoved, no error, and counts
    // as removed; a line still stored is made the current row again and the
    // failure is reported. Until that is known (the server still away), the
    // next "-", or the lines coming back by themselves, finds out first, and
    // "-" asks nothing of a row the clerk did not choose.
    bool removeCurrent(const std::function<void()>& afterQuestion = {});

    // The id of the line "-" is removing, until it is gone or the lines are
    // read again; 0 when none.
    qint64 lineInHand() const { return lineInHand_; }
    void forgetLineInHand() { lineInHand_ = 0; }

    // Writes the changes to line `lineId` (only these columns, each guarded
    // by the value shown) under the locked, open header, commits and reads
    // the lines again. Returns false, having written nothing, when another
    // writer changed or removed the line since (data::RowChangedElsewhere's
    // text says so); raises InvoiceNotOpen. A change whose answer was lost
    // is read back by its operation key when the store keeps the journal:
    // stored, it returns true with no error.
    bool change(const QVariant& lineId, const std::vector<LineChange>& changes);

    // The operation key of the last line write sent, for reading back
    // whether it was stored.
    const QString& lastKey() const { return lastKey_; }

private:
    // The line writes' texts, with the journal's row when the store keeps
    // one: made at their first use, when the connection can tell.
    QString insertText();
    QString removeText();
    // The block's variables and statements that find the header's id for
    // the journal's row.
    QString journalLocals();
    QString journalDocument();
    QHash<QString, QString> journalFromBlock(const QString& lineVariable);
    // The journal's row for a write of `action` to the current line, its
    // key made now.
    data::JournalEntry journalEntry(const QString& action, const QVariant& lineId, const QVariant& product,
                                    const QString& change);
    QString describeLine(const std::function<QVariant(const QString&)>& value) const;
    // Runs `block` (with o_state among its outputs) and raises
    // InvoiceNotOpen when its guard found the header not open.
    void runGuarded(data::Query& block);
    // Raises InvoiceNotOpen when the header `link` is no longer open.
    void raiseWhenNotOpen(const QString& link);
    QString linkInput() const;
    QString guard() const;
    void reopenOn(const QVariant& lineId);
    // After a refused write: the lines as stored (read again, or opened
    // again when a rollback closed them).
    void showStoredLines();

    void showWhenServerAnswers();
    // Reads whether the line of a "-" whose answer was lost is still stored,
    // and shows the lines again: on that line when it is (false), or after
    // telling LineRemoved when it is gone (true).
    bool settleUnsettled();

    core::Terminal& terminal_;
    data::Query& lines_;
    QString shownLink_;
    const QWidget* screen_ = nullptr;
    std::unique_ptr<QTimer> watch_;
    std::function<void()> showAgain_;
    std::shared_future<bool> probe_;
    LinesTable table_;
    // The line writes, prepared once for the attachment.
    data::Query insert_;
    data::Query remove_;
    data::Query change_;
    qint64 lineInHand_ = 0;
    qint64 unsettled_ = 0;  // the line of a "-" whose outcome is not known yet
    QString lastKey_;
    QString unsettledKey_;  // the operation key of that "-"
};

} // namespace invoice
