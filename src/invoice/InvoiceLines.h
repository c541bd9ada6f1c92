#pragma once

// The lines step that the sales and purchase lines screens share: the lines
// of one header shown in a grid, a line filled from the product found by a
// scan, posted, committed and the lines read again once; a line whose
// commit's answer was lost read back by its id before anything is offered
// again; "-" after the question; a line edited in the grid stored at once.
// Each screen describes its own lines table and keeps its own controls.

#include <QString>
#include <QVariant>
#include <functional>

#include "core/Terminal.h"
#include "data/Database.h"

namespace invoice {

// What sets one twin's lines table apart.
struct LinesTable {
    QString select;       // the lines of one header, with the parameter below
    QString headerParam;  // the header id's parameter of `select`
    QString insert;
    QString update;
    QString remove;
    QString idColumn;     // the line's key, given by the database on insert
    QString table;
};

// The question "-" asks before it removes the current line.
extern const QString DeleteLineQuestion;

class InvoiceLines {
public:
    // `lines` is the screen's lines query (its ib2), set up here for `table`.
    InvoiceLines(core::Terminal& terminal, data::Query& lines, LinesTable table);

    // While "+" posts its new line: the post is committed, and the lines read
    // again, by "+" itself.
    bool adding() const { return adding_; }

    // Opens the lines of the header `headerId`.
    void show(const QString& headerId);

    // "+": inserts a line, lets `fill` set its columns from the product and
    // the boxes (a value that does not convert leaves no half-filled line
    // for the next "+"), posts it and lets the connection go and come back,
    // which commits it, and opens the lines again on the new one. Then
    // `readyForNextScan`. When the answer of that commit was lost, reads the
    // line back by its id: a line that was kept shows as stored, and
    // `readyForNextScan` lets the product go so that the clerk does not add
    // it twice; the failure is reported all the same.
    void add(const std::function<void()>& fill, const std::function<void()>& readyForNextScan);

    // Whether the line with this id is stored.
    bool stored(const QVariant& lineId);

    // "-": after the clerk says yes to DeleteLineQuestion (`afterQuestion`
    // runs whatever the answer), removes the current line and commits.
    // Returns whether a line was removed.
    bool removeCurrent(const std::function<void()>& afterQuestion = {});

    // The id of the line "-" is removing, until it is gone or the lines are
    // read again; 0 when none.
    qint64 lineInHand() const { return lineInHand_; }
    void forgetLineInHand() { lineInHand_ = 0; }

    // A line edited in the grid and posted: sent, read again and committed.
    void storeEdit();

private:
    core::Terminal& terminal_;
    data::Query& lines_;
    LinesTable table_;
    bool adding_ = false;
    qint64 lineInHand_ = 0;
};

} // namespace invoice
