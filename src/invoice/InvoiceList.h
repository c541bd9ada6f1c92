#pragma once

// The list step that the sales and purchase lists share: the firm pick
// list, the headers listed by state ("Açık", "Kapalı") or by the firm
// picked, a new invoice started for the picked firm and shown alone, and
// the check before a header is handed over to its lines. Each list states
// its header table, the columns it selects and what it does differently;
// it keeps its own controls, captions and labels.

#include <QString>
#include <functional>
#include <optional>

#include "core/Terminal.h"
#include "data/Database.h"
#include "datacontrols/PagedPickList.h"
#include "invoice/StartInvoice.h"
#include "toolkit/Widgets.h"

namespace invoice {

// What sets one twin's list apart.
struct ListTable {
    // "select <columns> from <table>": every listing selects the same
    // columns, so that the grid, the labels and the header's insert and
    // update statements find the same fields.
    QString select;
    // How the header query writes a row (the new header, its firm).
    QString insert, update, remove;
    HeaderColumns columns;
    // The listings are read on an attachment made again for them (the
    // sales list's habit): whatever the last one held is let go first.
    bool freshAttachment = false;
};

class InvoiceList {
public:
    // `headers` is the list's header query (its ib1), set up here to write
    // through the table's statements; `firms` is its firm query (its ibc).
    InvoiceList(core::Terminal& terminal, data::Query& headers, data::Query& firms, ListTable table);

    // The headers still open, by id; a new invoice is started on them.
    const QString& openHeaders() const { return openHeaders_; }

    // Fills the pick list with the firms of `cari`, sorted the Turkish way
    // (FirmNamesInOrder): the first page of them, the rest as the clerk
    // scrolls or types on. `firmBox` sorts nothing itself.
    void fillFirms(tk::ComboBox& firmBox);
    // "Satışlar", "Alışlar": the open or the closed headers, by id.
    void listByState(bool open);
    // A firm picked: all its headers, by id.
    void listFirm(const QString& firmName);
    // "Yeni Satış", "Yeni Alış": starts an invoice for the firm picked in
    // `firmBox` (see startInvoice; `blank` and `withFirm` as there), then
    // shows the new header alone, by its id, and empties the pick. Returns
    // nothing when no invoice was started.
    std::optional<StartedInvoice> startForPickedFirm(tk::ComboBox& firmBox,
                                                     const std::function<void(data::Query&)>& blank,
                                                     const std::function<void(data::Query&, const InvoiceFirm&)>& withFirm);
    // Before a header is handed over to its lines: "Aktif Kayıt Yok" when
    // nothing is listed. Returns whether a header is in hand.
    bool headerInHand() const;

private:
    // Runs the header query on `select`, its parameters set by `bind`.
    void list(const QString& select, const std::function<void()>& bind);

    core::Terminal& terminal_;
    data::Query& headers_;
    data::Query& firms_;
    ListTable table_;
    QString openHeaders_;
    QString closedHeaders_;
    QString firmHeaders_;
    QString newHeader_;
    tk::PagedPickList* firmNames_ = nullptr;  // owned by the pick list's box
};

} // namespace invoice
