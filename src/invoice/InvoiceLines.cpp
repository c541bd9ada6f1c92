#include "invoice/InvoiceLines.h"

#include <QScopedValueRollback>

#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

namespace invoice {

const QString DeleteLineQuestion = QStringLiteral("Seçili Ürün Silinsinmi");

InvoiceLines::InvoiceLines(core::Terminal& terminal, data::Query& lines, LinesTable table)
    : terminal_(terminal), lines_(lines), table_(std::move(table)) {
    lines_.packetSize = 100;
    lines_.insertSql = table_.insert;
    lines_.updateSql = table_.update;
    lines_.deleteSql = table_.remove;
    lines_.keyField = table_.idColumn;
}

void InvoiceLines::show(const QString& headerId) {
    lines_.close();
    lines_.setSql(table_.select);
    lines_.paramByName(table_.headerParam).setAsString(headerId);
    lines_.open();
}

void InvoiceLines::add(const std::function<void()>& fill, const std::function<void()>& readyForNextScan) {
    lines_.insert();
    try {
        fill();
    } catch (...) {
        lines_.cancel();
        throw;
    }
    const QScopedValueRollback busy(adding_, true);
    lines_.post();
    lines_.applyUpdates();
    const QVariant newLine = lines_.fieldByName(table_.idColumn).value();

    // The lines are let go and read again, once: every query of the
    // connection closes as at a disconnect (the product query among them),
    // the new line is committed, and opening the lines forms their count and
    // total anew from what is stored.
    try {
        terminal_.connection().reconnect();
        lines_.open();
        lines_.last();
    } catch (...) {
        // A commit whose answer was lost may have been kept all the same.
        try {
            if (stored(newLine)) {
                lines_.open();
                lines_.last();
                readyForNextScan();
            }
        } catch (const std::exception&) {
            // The error of "+" itself is the one to show.
        }
        throw;
    }
    readyForNextScan();
}

bool InvoiceLines::stored(const QVariant& lineId) {
    if (lineId.isNull())
        return false;
    return data::rowExists(terminal_.connection(),
                           QStringLiteral("select %1 from %2 where %1 = :KEY").arg(table_.idColumn, table_.table),
                           lineId);
}

bool InvoiceLines::removeCurrent(const std::function<void()>& afterQuestion) {
    if (!lines_.active() || lines_.isEmpty())
        return false;
    const bool confirmed = tk::askYesNo(DeleteLineQuestion);
    if (afterQuestion)
        afterQuestion();
    if (!confirmed)
        return false;
    lineInHand_ = lines_.fieldByName(table_.idColumn).asInteger();
    lines_.deleteRow();
    lines_.applyUpdates();
    lines_.refresh();
    terminal_.transaction().commitRetaining();
    lineInHand_ = 0;
    return true;
}

void InvoiceLines::storeEdit() {
    lines_.applyUpdates();
    lines_.refresh();
    terminal_.transaction().commitRetaining();
}

} // namespace invoice
