#include "invoice/StartInvoice.h"

#include <QStringList>

#include <utility>
#include <vector>

#include "core/JournalText.h"
#include "data/Journal.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

namespace invoice {

namespace {
const QString ClosedCannotChange = QStringLiteral("Kapalı Faturayı Değiştiremezsiniz");

// The journal's row of a write of header `id`, its key made now.
data::JournalEntry headerEntry(const HeaderColumns& columns, const QString& action, qint64 id) {
    data::JournalEntry entry{.key = data::Journal::newKey(), .action = action};
    if (columns.journalDocument == QStringLiteral("alis_id"))
        entry.purchaseId = id;
    else
        entry.saleId = id;
    return entry;
}

// Whether header `id` is stored, and with `firmId` given, for that firm.
bool stored(data::Connection& connection, const HeaderColumns& columns, qint64 id, const QString& firmId) {
    data::Query q(connection);
    q.readOnly = true;
    QString select = QStringLiteral("select %1 from %2 where %1 = :ID").arg(columns.id, columns.table);
    if (!firmId.isEmpty())
        select += QStringLiteral(" and %1 = :FIRM").arg(columns.firmId);
    q.setSql(select);
    q.paramByName(QStringLiteral("ID")).setAsInteger(id);
    if (!firmId.isEmpty())
        q.paramByName(QStringLiteral("FIRM")).setAsString(firmId);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

// Writes the columns of header `id` that were changed on the query's
// current row since it was read, and no other: every other column stays as
// the desktop or another terminal stored it. With `whileOpen`, only while
// the header is still open. Returns whether the header was written.
// The journal's row `entry` goes in the same statement, when it wrote.
bool writeChangedColumns(data::Connection& connection, data::Query& headers, const HeaderColumns& columns,
                         qint64 id, bool whileOpen, const data::JournalEntry& entry) {
    QStringList inputs{QStringLiteral("p_id type of column %1.%2 = :ID").arg(columns.table, columns.id)};
    QStringList sets;
    headers.post();
    std::vector<std::pair<QString, QVariant>> values;
    for (int i = 0; i < headers.fieldCount(); ++i) {
        const data::Field& f = headers.field(i);
        if (f.value() == f.shownValue() && f.value().isNull() == f.shownValue().isNull())
            continue;
        inputs << QStringLiteral("p%3 type of column %1.%2 = :V%3").arg(columns.table, f.fieldName()).arg(i);
        sets << QStringLiteral("%1 = :p%2").arg(f.fieldName()).arg(i);
        values.emplace_back(QStringLiteral("V%1").arg(i), f.value());
    }
    // The change goes by its own statement, not by the query's.
    headers.cancelUpdates();
    if (sets.isEmpty())
        return true;
    data::Query write(connection);
    data::Journal journal(connection);
    write.setSql(QStringLiteral("execute block (%1%6) returns (o_rows integer) as begin "
                                "update %2 set %3 where %4 = :p_id%5; o_rows = row_count; %7suspend; end")
                     .arg(inputs.join(QStringLiteral(", ")), columns.table, sets.join(QStringLiteral(", ")), columns.id,
                          whileOpen ? QStringLiteral(" and %1 = 'A'").arg(columns.state) : QString(),
                          journal.blockInputs(), journal.blockInsert(QStringLiteral("o_rows > 0"))));
    write.paramByName(QStringLiteral("ID")).setAsInteger(id);
    for (const auto& [name, value] : values)
        write.paramByName(name).setValue(value);
    journal.bind(write, entry);
    write.execSql();
    return write.returnedValue(QStringLiteral("o_rows")).toInt() > 0;
}

// A header left blank by a start that failed after its first commit: it
// goes, while it is still blank and open, so that no open list shows it.
void removeBlank(data::Connection& connection, const HeaderColumns& columns, qint64 id) {
    try {
        data::Query remove(connection);
        data::Journal journal(connection);
        remove.setSql(QStringLiteral("execute block (p_id type of column %1.%2 = :ID%5) returns (o_rows integer) as "
                                     "begin delete from %1 where %2 = :p_id and %3 = 'A' and %4 is null; "
                                     "o_rows = row_count; %6suspend; end")
                          .arg(columns.table, columns.id, columns.state, columns.firmId, journal.blockInputs(),
                               journal.blockInsert(QStringLiteral("o_rows > 0"))));
        remove.paramByName(QStringLiteral("ID")).setAsInteger(id);
        journal.bind(remove, headerEntry(columns, columns.journalRemoved, id));
        remove.execSql();
        connection.transaction().commit();
    } catch (const std::exception& e) {
        qWarning("invoice: a blank header could not be removed: %s", e.what());
    }
}

} // namespace

std::optional<StartedInvoice> startInvoice(core::Terminal& terminal, data::Query& headers, const QString& openHeaders,
                                           const HeaderColumns& columns, const InvoiceFirm& firm,
                                           const std::function<void(data::Query&)>& blank,
                                           const std::function<void(data::Query&)>& withFirm) {
    data::Connection& connection = terminal.connection();
    auto column = [&headers](const QString& name) -> data::Field& { return headers.fieldByName(name); };

    headers.close();
    headers.setSql(openHeaders);
    headers.open();

    // A blank header; the database gives it its id.
    headers.insert();
    headers.post();
    headers.applyUpdates();
    const qint64 newId = column(columns.id).asInteger();

    // Only what a new header is given is written: the header's statement
    // would write every column back.
    headers.edit();
    column(columns.number).setAsString(QString::number(newId));
    column(columns.state).setAsString(QStringLiteral("A"));
    column(columns.user).setAsString(terminal.userName());
    if (blank)
        blank(headers);
    const data::JournalEntry blankEntry = headerEntry(columns, columns.journalStarted, newId);
    data::allOrNothing(terminal.transaction(),
                       [&] { writeChangedColumns(connection, headers, columns, newId, false, blankEntry); });

    // A header whose commit went unanswered is read back, so that a lost
    // answer does not leave a blank header behind the clerk's back.
    data::commitOrReadBack(terminal.transaction(), [&] { terminal.transaction().commit(); },
                           [&] { return stored(connection, columns, newId, QString()); });
    connection.disconnect();
    headers.open();
    const bool found = data::locate(headers, columns.id, newId);
    if (!headers.active() || !found || column(columns.state).asString() != QStringLiteral("A")) {
        tk::showMessage(ClosedCannotChange);
        return std::nullopt;
    }

    StartedInvoice started{newId, column(columns.number).asString()};
    bool written = false;
    data::JournalEntry withItsFirm = headerEntry(columns, columns.journalFirm, newId);
    withItsFirm.firmId = core::journalId(firm.id);
    withItsFirm.change = QStringLiteral("firma ") + firm.name;
    try {
        headers.edit();
        column(columns.firmId).setAsString(firm.id);
        column(columns.firmName).setAsString(firm.name);
        if (withFirm)
            withFirm(headers);
        data::allOrNothing(terminal.transaction(), [&] {
            written = writeChangedColumns(connection, headers, columns, newId, true, withItsFirm);
        });
        // By the write's own key where the store keeps the journal: the
        // desktop giving the header the same firm meanwhile would pass for it.
        if (written)
            data::commitOrReadBack(terminal.transaction(), [&] { terminal.transaction().commit(); }, [&] {
                if (data::Journal journal(connection); journal.on())
                    return journal.stored(withItsFirm.key);
                return stored(connection, columns, newId, firm.id);
            });
    } catch (...) {
        if (headers.active()) {
            if (headers.state() != data::QueryState::Browse)
                headers.cancel();
            headers.cancelUpdates();
        }
        removeBlank(connection, columns, newId);
        throw;
    }
    connection.disconnect();
    if (!written) {
        // Closed or deleted elsewhere since it was found open.
        tk::showMessage(ClosedCannotChange);
        return std::nullopt;
    }
    return started;
}

} // namespace invoice
