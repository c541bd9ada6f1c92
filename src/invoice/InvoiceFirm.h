#pragma once

// The firm a new invoice is started for. The purchase and the sales lists
// both start one for a firm picked by name from the firms of `cari`, and
// store nothing before that firm is known: a header stored first and left
// without its firm would stay in every open list, here and on the desktop.

#include <QString>
#include <QVariant>
#include <optional>

#include "data/Database.h"

namespace invoice {

struct InvoiceFirm {
    QString id;            // cid as text, as invoice headers keep it
    QString name;          // cfirmaadi
    QVariant discount;     // ciskonto, the firm's standing discount percent
    QString discountText;  // the same as text
};

// The names of the firms of `cari`, as the pick lists show them: in the
// order of the Turkish alphabet, small and capital letters alike (Ç after
// C, I before İ, Ş after S). The server orders them by a key that stands
// each Turkish letter after its Latin base, which the store's index
// ix_cari_cfirmaadi_tr holds too, so that a page of them reads that page
// and no more. A name is keyed by its first 30 letters, the column's length.
extern const QString FirmNamesInOrder;

// Reads the firm named `pickedName` through the screen's firm query `firms`,
// which is left closed; of two firms of one name, the first the server
// returns. With no name picked, or a firm renamed or removed since the pick
// list was filled, shows "Listeden Firma Seçiniz" and gives nothing.
std::optional<InvoiceFirm> pickedInvoiceFirm(data::Query& firms, const QString& pickedName);

} // namespace invoice
