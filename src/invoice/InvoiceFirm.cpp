/*
 * Looks up a picked firm name in `cari`, copies its id, name and discount out of the query, and
 * holds the ordered statement that lists such names.
 */
#include "invoice/InvoiceFirm.h"

#include "toolkit/Dialogs.h"

namespace invoice {

// Small i becomes İ before `upper`, which would otherwise make it a plain I: "Çi" gives "C~I~".
// Each of the 30 letters at most doubles, hence 60.
const QString FirmNamesInOrder = QStringLiteral(
    "select cfirmaadi from cari order by cast(replace(replace(replace(replace(replace(replace("
    "upper(replace(left(cfirmaadi, 30), 'i', 'İ')), 'Ç', 'C~'), 'Ğ', 'G~'), 'İ', 'I~'), 'Ö', 'O~'), "
    "'Ş', 'S~'), 'Ü', 'U~') as varchar(60))");

namespace {
const QString PickFirm = QStringLiteral("Listeden Firma Seçiniz");
}

std::optional<InvoiceFirm> pickedInvoiceFirm(data::Query& firms, const QString& pickedName) {
    if (pickedName.isEmpty()) {
        tk::showMessage(PickFirm);
        return std::nullopt;
    }
    firms.close();
    firms.setSql(QStringLiteral("select cid, cfirmaadi, ciskonto from cari where cfirmaadi = :CFIRMAADI"));
    firms.paramByName(QStringLiteral("CFIRMAADI")).setAsString(pickedName);
    firms.open();
    if (firms.isEmpty()) {
        // Closed before the message, so the query is not left open while the box waits.
        firms.close();
        tk::showMessage(PickFirm);
        return std::nullopt;
    }
    // Copied before the close below, which lets the row go.
    InvoiceFirm firm;
    firm.id = firms.fieldByName(QStringLiteral("cid")).asString();
    firm.name = firms.fieldByName(QStringLiteral("cfirmaadi")).asString();
    firm.discount = firms.fieldByName(QStringLiteral("ciskonto")).value();
    firm.discountText = firms.fieldByName(QStringLiteral("ciskonto")).asString();
    firms.close();
    return firm;
}

} // namespace invoice
