/*
 * Keeps one header query and points it at a different select for each listing, so a new listing
 * replaces the one before. The constructor builds the four selects from the table's column names,
 * and `list` closes, retargets, binds and reopens the query. Starting an invoice borrows the same
 * query: the firm is resolved first, `startInvoice` stores the header, and the query is then
 * reopened on that row alone.
 */
#include "invoice/InvoiceList.h"

#include "data/QueryTools.h"
#include "invoice/InvoiceFirm.h"
#include "toolkit/Dialogs.h"

namespace invoice {

InvoiceList::InvoiceList(core::Terminal& terminal, data::Query& headers, data::Query& firms, ListTable table)
    : terminal_(terminal), headers_(headers), firms_(firms), table_(std::move(table)) {
    const HeaderColumns& c = table_.columns;
    headers_.setSql(QStringLiteral("select * from %1").arg(c.table));
    headers_.insertSql = table_.insert;
    headers_.updateSql = table_.update;
    headers_.deleteSql = table_.remove;
    headers_.keyField = c.id;
    firms_.readOnly = true;
    const QString id = c.id.toLower();
    openHeaders_ = table_.select + QStringLiteral(" where %1='A'order by %2").arg(c.state.toLower(), id);
    closedHeaders_ = table_.select + QStringLiteral(" where %1='K'order by %2").arg(c.state.toLower(), id);
    // The column is lower-cased in the text but the parameter keeps the spelling of `c.firmName`,
    // the same string `listFirm` looks it up by.
    firmHeaders_ = table_.select + QStringLiteral(" where %1 = :%2 order by %3").arg(c.firmName.toLower(), c.firmName, id);
    // The new header alone, by the id the database gave it: the desktop may
    // give another header the same number.
    newHeader_ = table_.select + QStringLiteral(" where %1 = :%2 order by %1").arg(id, c.id);
}

void InvoiceList::fillFirms(tk::ComboBox& firmBox) {
    if (!firmNames_)
        firmNames_ = new tk::PagedPickList(firmBox, terminal_.connection(), FirmNamesInOrder);
    firmNames_->fill();
}

void InvoiceList::list(const QString& select, const std::function<void()>& bind) {
    // A disconnect closes the last listing without reading the rest of it.
    data::Connection& connection = terminal_.connection();
    if (table_.freshAttachment)
        connection.disconnect();
    headers_.close();
    headers_.setSql(select);
    // Binding comes after `setSql`, since the parameters belong to the new text, and before
    // `open`, which needs their values.
    bind();
    if (table_.freshAttachment)
        connection.connect();
    headers_.open();
}

void InvoiceList::listByState(bool open) { list(open ? openHeaders_ : closedHeaders_, [] {}); }

void InvoiceList::listFirm(const QString& firmName) {
    list(firmHeaders_, [&] { headers_.paramByName(table_.columns.firmName).setAsString(firmName); });
}

std::optional<StartedInvoice> InvoiceList::startForPickedFirm(
    tk::ComboBox& firmBox, const std::function<void(data::Query&)>& blank,
    const std::function<void(data::Query&, const InvoiceFirm&)>& withFirm) {
    const data::SuspendedControls suspended{&headers_, &firms_};

    // The firm first: nothing is stored for an invoice without one.
    const std::optional<InvoiceFirm> firm = pickedInvoiceFirm(firms_, firmBox.text());
    if (!firm)
        return std::nullopt;

    // Stays empty when `withFirm` is empty, so that `startInvoice` skips the step; a wrapper
    // around an empty function would throw when called.
    std::function<void(data::Query&)> takeFirm;
    if (withFirm)
        takeFirm = [&](data::Query& header) { withFirm(header, *firm); };
    std::optional<StartedInvoice> started =
        startInvoice(terminal_, headers_, openHeaders_, table_.columns, *firm, blank, takeFirm);
    if (!started)
        return std::nullopt;

    // `startInvoice` leaves the query set to the open headers, so its text is replaced here.
    headers_.close();
    headers_.setSql(newHeader_);
    headers_.paramByName(table_.columns.id).setAsInteger(started->id);
    headers_.open();

    // Reached only after a successful start; a refused or failed one keeps the firm picked.
    firmBox.setItemIndex(-1);
    return started;
}

bool InvoiceList::headerInHand() const {
    if (headers_.active())
        return true;
    tk::showMessage(QStringLiteral("Aktif Kayıt Yok"));
    return false;
}

} // namespace invoice
