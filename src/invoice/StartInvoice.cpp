#include "invoice/StartInvoice.h"

#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

namespace invoice {

namespace {
const QString ClosedCannotChange = QStringLiteral("Kapalı Faturayı Değiştiremezsiniz");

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
}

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

    headers.edit();
    column(columns.number).setAsString(column(columns.id).asString());
    column(columns.state).setAsString(QStringLiteral("A"));
    column(columns.user).setAsString(terminal.userName());
    if (blank)
        blank(headers);
    headers.post();
    headers.applyUpdates();
    headers.refresh();

    // A header whose commit went unanswered is read back, so that a lost
    // answer does not leave a blank header behind the clerk's back.
    data::commitOrReadBack([&] { terminal.transaction().commit(); },
                           [&] { return stored(connection, columns, newId, QString()); });
    connection.disconnect();
    headers.open();
    const bool found = data::locate(headers, columns.id, newId);
    if (!headers.active() || !found || column(columns.state).asString() != QStringLiteral("A")) {
        tk::showMessage(ClosedCannotChange);
        return std::nullopt;
    }

    headers.edit();
    column(columns.firmId).setAsString(firm.id);
    column(columns.firmName).setAsString(firm.name);
    if (withFirm)
        withFirm(headers);
    const StartedInvoice started{newId, column(columns.number).asString()};
    headers.post();
    headers.applyUpdates();
    headers.refresh();

    data::commitOrReadBack([&] { terminal.transaction().commit(); },
                           [&] { return stored(connection, columns, newId, firm.id); });
    connection.disconnect();
    return started;
}

} // namespace invoice
