#include "invoice/InvoiceLines.h"

#include <QApplication>

#include "data/Journal.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

namespace invoice {

const QString DeleteLineQuestion = QStringLiteral("Seçili Ürün Silinsinmi");
const QString ScanProductAgain = QStringLiteral("Ürün seçili değil..\n\rÜrünü yeniden okutun.");
const QString LineRemoved = QStringLiteral("Seçili ürün silindi..");

namespace {

// What a guard leaves in o_state.
constexpr int StateOpen = 0;
constexpr int StateClosed = 1;
constexpr int StateGone = 2;
constexpr int StateNotUnique = 3;
constexpr int StateLineChanged = 4;

// The guard's own variables, declared by every block that runs it.
const QString GuardLocals = QStringLiteral("declare n integer; declare total integer; ");

HeaderState headerStateOf(int state) {
    switch (state) {
    case StateOpen:
        return HeaderState::Open;
    case StateClosed:
        return HeaderState::Closed;
    case StateNotUnique:
        return HeaderState::NotUnique;
    default:
        return HeaderState::Gone;
    }
}

} // namespace

void askToScanAgain(const QString& quantity, tk::Edit& scanBox) {
    if (quantity.trimmed().isEmpty() || quantity.trimmed() == QLatin1String("0"))
        return;
    tk::showMessage(ScanProductAgain);
    scanBox.setFocus();
}

InvoiceLines::InvoiceLines(core::Terminal& terminal, data::Query& lines, LinesTable table)
    : terminal_(terminal),
      lines_(lines),
      table_(std::move(table)),
      insert_(terminal.connection()),
      remove_(terminal.connection()),
      change_(terminal.connection()) {
    lines_.packetSize = 100;
    lines_.keyField = table_.idColumn;
}

QString InvoiceLines::journalLocals() {
    return terminal_.journal().on() ? QStringLiteral("declare j_doc bigint; declare j_rows integer = 0; ") : QString();
}

QString InvoiceLines::journalDocument() {
    if (!terminal_.journal().on())
        return {};
    const HeaderTable& h = table_.header;
    return QStringLiteral("if (o_state = 0) then select first 1 %1 from %2 where %3 = :p_link into :j_doc; ")
        .arg(table_.journal.headerId, h.table, h.linkColumn);
}

QHash<QString, QString> InvoiceLines::journalFromBlock(const QString& lineVariable) {
    return {{table_.journal.document, QStringLiteral(":j_doc")}, {QStringLiteral("satir_id"), lineVariable}};
}

QString InvoiceLines::describeLine(const std::function<QVariant(const QString&)>& value) const {
    QStringList parts;
    for (const core::JournalColumn& c : table_.journal.described) {
        const QString shown = core::shownValue(value(QString::fromLatin1(c.column)), c.shown);
        if (!shown.isEmpty())
            parts << QString::fromUtf8(c.label) + QLatin1Char(' ') + shown;
    }
    return parts.join(QStringLiteral("; "));
}

data::JournalEntry InvoiceLines::journalEntry(const QString& action, const QVariant& lineId, const QVariant& product,
                                              const QString& change) {
    data::JournalEntry entry;
    entry.key = data::Journal::newKey();
    entry.action = action;
    entry.lineId = lineId;
    bool whole = false;
    const qint64 productId = product.toString().trimmed().toLongLong(&whole);
    if (whole)
        entry.productId = productId;
    entry.change = change;
    lastKey_ = entry.key;
    return entry;
}

QString InvoiceLines::insertText() {
    const QString& t = table_.table;
    const QString link = linkInput();

    QStringList inputs{link};
    QStringList values;
    for (const QString& c : table_.columns) {
        if (c.compare(table_.linkColumn, Qt::CaseInsensitive) == 0) {
            values << QStringLiteral(":p_link");
            continue;
        }
        inputs << QStringLiteral("p_%2 type of column %1.%2 = :%2").arg(t, c);
        values << QStringLiteral(":p_") + c;
    }
    data::Journal journal = terminal_.journal();
    return QStringLiteral("execute block (%1%8) returns (o_state smallint, o_id type of column %2.%3) as %4"
                          "begin %5 if (o_state = 0) then insert into %2 (%6) values (%7) "
                          "returning %3 into :o_id; %9suspend; end")
        .arg(inputs.join(QStringLiteral(", ")), t, table_.idColumn, GuardLocals + journalLocals(), guard(),
             table_.columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), journal.blockInputs(),
             journalDocument() + journal.blockInsert(QStringLiteral("o_state = 0"), journalFromBlock(QStringLiteral(":o_id"))));
}

QString InvoiceLines::removeText() {
    const QString& t = table_.table;
    const QString link = linkInput();
    data::Journal journal = terminal_.journal();

    // A line the desktop removed first is removed by no one here: the
    // journal records only a "-" that removed it.
    return QStringLiteral("execute block (%1, p_id type of column %2.%3 = :LINEID%7) returns (o_state smallint) "
                          "as %4 begin %5 if (o_state = 0) then begin delete from %2 where %3 = :p_id and %6 = "
                          ":p_link; %9end %8suspend; end")
        .arg(link, t, table_.idColumn, GuardLocals + journalLocals(), guard(), table_.linkColumn, journal.blockInputs(),
             journalDocument() + journal.blockInsert(QStringLiteral("o_state = 0 and j_rows > 0"),
                                                     journalFromBlock(QStringLiteral(":p_id"))),
             journal.on() ? QStringLiteral("j_rows = row_count; ") : QString());
}


QString InvoiceLines::linkInput() const {
    // Typed as the header's column, so that the header is found by its own
    // index and a number the desktop wrote as text is never read as one.
    return QStringLiteral("p_link type of column %1.%2 = :%3")
        .arg(table_.header.table, table_.header.linkColumn, table_.linkColumn);
}

QString InvoiceLines::guard() const {
    // The header is locked by an update that changes nothing, only while it
    // is open; a header that is closed, gone, or one of several under the
    // number the lines carry leaves its state in o_state and nothing is
    // written.
    const HeaderTable& h = table_.header;
    return QStringLiteral("o_state = %4; update %1 set %2 = %2 where %2 = :p_link and (%3); n = row_count; "
                          "select count(*) from %1 where %2 = :p_link into :total; "
                          "if (total = 0) then o_state = %5; else if (total > 1) then o_state = %6; "
                          "else if (n = 0) then o_state = %7; ")
        .arg(h.table, h.linkColumn, h.openCondition)
        .arg(StateOpen)
        .arg(StateGone)
        .arg(StateNotUnique)
        .arg(StateClosed);
}

void InvoiceLines::runGuarded(data::Query& block) {
    try {
        block.execSql();
    } catch (const data::DatabaseError& e) {
        // A header the desktop deleted while the guard waited for its lock
        // fails the statement with the server's own words: the clerk reads
        // how the invoice stands instead.
        if (!e.connectionLost())
            raiseWhenNotOpen(block.paramByName(table_.linkColumn).value().toString());
        throw;
    }
    const int state = block.returnedValue(QStringLiteral("o_state")).toInt();
    if (state == StateOpen || state == StateLineChanged)
        return;
    const HeaderState header = headerStateOf(state);
    throw InvoiceNotOpen(header, table_.header.notOpenText(header));
}

void InvoiceLines::show(const QString& link) {
    shownLink_ = link;
    lines_.close();
    lines_.setSql(table_.select);
    lines_.paramByName(table_.linkColumn).setAsString(link);
    lines_.open();
    // Whether the store keeps the journal is asked once a run; asked here,
    // it costs the screen's opening, not the first line write or closing.
    terminal_.journal().on();
}

void InvoiceLines::keepShownOn(const QWidget* screen, std::function<void()> showAgain) {
    screen_ = screen;
    showAgain_ = std::move(showAgain);
    watch_ = std::make_unique<QTimer>();
    watch_->setInterval(std::chrono::seconds(2));
    watch_->callOnTimeout([this] { showWhenServerAnswers(); });
    watch_->start();
}

void InvoiceLines::showWhenServerAnswers() {
    // Nothing to do while the lines are shown, and nothing to interrupt
    // while the clerk answers a box over the screen.
    const QWidget* modal = QApplication::activeModalWidget();
    if (lines_.active() || shownLink_.isEmpty() || !screen_ || !screen_->isVisible() ||
        (modal && modal != screen_->window())) {
        probe_ = {};
        return;
    }
    if (!probe_.valid()) {
        probe_ = terminal_.connection().probeServer();
        return;
    }
    if (probe_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const bool answers = probe_.get();
    probe_ = {};
    if (!answers)
        return;
    try {
        if (unsettled_ != 0)
            settleUnsettled();
        else if (showAgain_)
            showAgain_();
        else
            lines_.open();
    } catch (const std::exception& e) {
        // The clerk's next action says what is wrong; until then, try again.
        qWarning("invoice: the lines could not be read again: %s", e.what());
    }
}

void InvoiceLines::raiseWhenNotOpen(const QString& link) {
    HeaderState header = HeaderState::Open;
    try {
        header = headerState(link);
    } catch (const std::exception&) {
        return;  // the statement's own failure is the one to show
    }
    if (header != HeaderState::Open)
        throw InvoiceNotOpen(header, table_.header.notOpenText(header));
}

HeaderState InvoiceLines::headerState(const QString& link) {
    const HeaderTable& h = table_.header;
    data::Query q(terminal_.connection());
    q.readOnly = true;
    q.setSql(QStringLiteral("select count(*), sum(iif(%3, 1, 0)) from %1 where %2 = :LINK")
                 .arg(h.table, h.linkColumn, h.openCondition));
    q.paramByName(QStringLiteral("LINK")).setAsString(link);
    q.open();
    const qint64 total = q.field("count").asInteger();
    const qint64 open = q.field("sum").asInteger();
    q.close();
    if (total == 0)
        return HeaderState::Gone;
    if (total > 1)
        return HeaderState::NotUnique;
    return open == 1 ? HeaderState::Open : HeaderState::Closed;
}

void InvoiceLines::add(const std::function<void()>& fill, const std::function<void()>& readyForNextScan) {
    // The line is filled in the lines query, so that every typed value
    // converts as its column takes it, and sent by the guarded insert (the
    // link among the columns).
    if (insert_.sqlText().isEmpty())
        insert_.setSql(insertText());
    lines_.insert();
    try {
        fill();
        for (const QString& c : table_.columns)
            insert_.paramByName(c).setValue(lines_.fieldByName(c).value());
        terminal_.journal().bind(
            insert_, journalEntry(table_.journal.added, {}, lines_.fieldByName(table_.journal.product).value(),
                                  describeLine([this](const QString& c) { return lines_.fieldByName(c).value(); })));
    } catch (...) {
        lines_.cancel();
        throw;
    }
    lines_.cancel();
    try {
        runGuarded(insert_);
    } catch (const InvoiceNotOpen&) {
        // Nothing was written; the lines show as the other writer left them.
        showStoredLines();
        throw;
    }
    const QVariant newLine = insert_.returnedValue(QStringLiteral("o_id"));

    // The lines are let go and read again, once: every query of the
    // connection closes as at a disconnect (the product query among them),
    // opening the lines forms their count and total anew from what is
    // stored, and the new line is committed. They are read on the writing
    // transaction, before its commit, so that no other transaction is
    // started for them: the header's lock is held for that read too, a few
    // round trips longer, and the commit still follows at once.
    try {
        terminal_.connection().reconnect([&] { reopenOn(newLine); });
    } catch (...) {
        // A commit whose answer was lost may have been kept all the same.
        try {
            if (stored(newLine)) {
                reopenOn(newLine);
                readyForNextScan();
            }
        } catch (const std::exception&) {
            // The error of "+" itself is the one to show.
        }
        throw;
    }
    readyForNextScan();
}

void InvoiceLines::showStoredLines() {
    // A rollback closes the lines: they show again as stored, unless the
    // connection is gone too.
    try {
        if (lines_.active())
            lines_.refresh();
        else
            lines_.open();
    } catch (const std::exception&) {
        // The error of the write is the one to show.
    }
}

void InvoiceLines::reopenOn(const QVariant& lineId) {
    lines_.open();
    if (lineId.isNull() || !data::locate(lines_, table_.idColumn, lineId.toLongLong()))
        lines_.last();
}

bool InvoiceLines::stored(const QVariant& lineId) {
    if (lineId.isNull())
        return false;
    return data::rowExists(terminal_.connection(),
                           QStringLiteral("select %1 from %2 where %1 = :KEY").arg(table_.idColumn, table_.table),
                           lineId);
}

bool InvoiceLines::removeCurrent(const std::function<void()>& afterQuestion) {
    // A "-" whose answer was lost, and whose line could not be read back
    // then, is settled first: the row now current may be another line.
    if (unsettled_ != 0) {
        if (settleUnsettled())
            return true;
    }
    if (!lines_.active() || lines_.isEmpty())
        return false;
    const bool confirmed = tk::askYesNo(DeleteLineQuestion);
    if (afterQuestion)
        afterQuestion();
    if (!confirmed)
        return false;
    lineInHand_ = lines_.fieldByName(table_.idColumn).asInteger();
    if (remove_.sqlText().isEmpty())
        remove_.setSql(removeText());
    remove_.paramByName(table_.linkColumn).setValue(lines_.fieldByName(table_.linkColumn).value());
    remove_.paramByName(QStringLiteral("LINEID")).setAsInteger(lineInHand_);
    terminal_.journal().bind(
        remove_, journalEntry(table_.journal.removed, lineInHand_, lines_.fieldByName(table_.journal.product).value(),
                              describeLine([this](const QString& c) { return lines_.fieldByName(c).value(); })));
    try {
        data::allOrNothing(terminal_.transaction(), [this] {
            runGuarded(remove_);
            terminal_.transaction().commitKeepingRows();
        });
    } catch (const data::DatabaseError& e) {
        if (!e.connectionLost()) {
            showStoredLines();
            throw;
        }
        // The server may have removed the line before the link went: what
        // is stored says which, before "-" is offered again.
        unsettled_ = lineInHand_;
        unsettledKey_ = lastKey_;
        try {
            if (settleUnsettled())
                return true;
        } catch (const std::exception&) {
            // Nothing can be read back now: the next "-", or the lines
            // coming back, settles it.
        }
        throw;
    } catch (...) {
        showStoredLines();
        throw;
    }
    lines_.refresh();
    lineInHand_ = 0;
    return true;
}

bool InvoiceLines::settleUnsettled() {
    const qint64 line = unsettled_;
    // The journal tells by the key of the "-" itself; without it, a line
    // no longer stored passes for removed, though the desktop may have
    // removed it meanwhile.
    data::Journal journal = terminal_.journal();
    const bool kept = journal.on() ? !journal.stored(unsettledKey_) : stored(line);
    unsettled_ = 0;
    unsettledKey_.clear();
    lineInHand_ = 0;
    if (lines_.active())
        lines_.refresh();
    else
        lines_.open();
    if (kept) {
        // The current row goes back to the line the clerk chose.
        data::locate(lines_, table_.idColumn, line);
        return false;
    }
    tk::showMessage(LineRemoved);
    return true;
}

bool InvoiceLines::change(const QVariant& lineId, const std::vector<LineChange>& changes) {
    const QString& t = table_.table;
    QStringList inputs{linkInput(),
                       QStringLiteral("p_id type of column %1.%2 = :LINEID").arg(t, table_.idColumn)};
    QStringList sets;
    QStringList asShown;
    for (size_t i = 0; i < changes.size(); ++i) {
        const LineChange& change = changes[i];
        const QString& c = change.column;
        inputs << QStringLiteral("p_v%3 type of column %1.%2 = :V%3").arg(t, c).arg(i);
        sets << QStringLiteral("%1 = :p_v%2").arg(c).arg(i);
        if (change.guarded) {
            inputs << QStringLiteral("p_s%3 type of column %1.%2 = :S%3").arg(t, c).arg(i);
            asShown << QStringLiteral("%1 is not distinct from :p_s%2")
                           .arg(change.shownAs.isEmpty() ? c : change.shownAs)
                           .arg(i);
        }
    }
    asShown.prepend(QStringLiteral("%1 = :p_id").arg(table_.idColumn));
    data::Journal journal = terminal_.journal();
    change_.close();
    change_.setSql(QStringLiteral("execute block (%1%8) returns (o_state smallint) as %2 begin %3 "
                                  "if (o_state = 0) then begin update %4 set %5 where %6; "
                                  "if (row_count = 0) then o_state = %7; end %9suspend; end")
                       .arg(inputs.join(QStringLiteral(", ")), GuardLocals + journalLocals(), guard(), t,
                            sets.join(QStringLiteral(", ")), asShown.join(QStringLiteral(" and ")))
                       .arg(StateLineChanged)
                       .arg(journal.blockInputs(),
                            journalDocument() +
                                journal.blockInsert(QStringLiteral("o_state = 0"), journalFromBlock(QStringLiteral(":p_id")))));
    change_.paramByName(table_.linkColumn).setValue(lines_.fieldByName(table_.linkColumn).value());
    change_.paramByName(QStringLiteral("LINEID")).setValue(lineId);
    for (size_t i = 0; i < changes.size(); ++i) {
        change_.paramByName(QStringLiteral("V%1").arg(i)).setValue(changes[i].value);
        if (changes[i].guarded)
            change_.paramByName(QStringLiteral("S%1").arg(i)).setValue(changes[i].shown);
    }
    QStringList changed;
    for (const LineChange& c : changes)
        for (const core::JournalColumn& d : table_.journal.described)
            if (c.guarded && c.column.compare(QString::fromLatin1(d.column), Qt::CaseInsensitive) == 0) {
                const QString text = core::valueChange(QString::fromUtf8(d.label), c.shown, c.value, d.shown);
                if (!text.isEmpty())
                    changed << text;
            }
    journal.bind(change_, journalEntry(table_.journal.changed, lineId,
                                       lines_.fieldByName(table_.journal.product).value(),
                                       changed.join(QStringLiteral("; "))));
    bool written = false;
    try {
        data::allOrNothing(terminal_.transaction(), [&] {
            runGuarded(change_);
            written = change_.returnedValue(QStringLiteral("o_state")).toInt() == StateOpen;
            terminal_.transaction().commitKeepingRows();
        });
    } catch (const data::DatabaseError& e) {
        // An answer lost on the way back: the change's own journal row says
        // whether it was stored, where the values could not tell it from the
        // same change made on the desktop meanwhile. Stored, it shows as
        // such, with no error.
        bool kept = false;
        if (e.connectionLost() && journal.on()) {
            try {
                kept = journal.stored(lastKey_);
            } catch (const std::exception&) {
                // Nothing can be read back: the write's own error is shown.
            }
        }
        showStoredLines();
        if (!kept)
            throw;
        return true;
    } catch (...) {
        showStoredLines();
        throw;
    }
    lines_.refresh();
    return written;
}

} // namespace invoice
