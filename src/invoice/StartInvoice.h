#pragma once

// A new invoice header for the firm the clerk picked, started from the
// sales or the purchase list through the list's header query. The database
// gives the header its id; other terminals start invoices at the same
// moment, so the header is found again by that id, never as "the newest
// open one".

#include <QString>
#include <functional>
#include <optional>

#include "core/Terminal.h"
#include "data/Database.h"
#include "invoice/InvoiceFirm.h"

namespace invoice {

// The columns of one twin's header table that starting an invoice fills.
struct HeaderColumns {
    QString table;
    QString id;        // given by the database
    QString number;    // the invoice number, the id as text
    QString state;     // 'A' while open
    QString user;      // the clerk who started it
    QString firmId;
    QString firmName;
    // The journal's column for the header's id ("satis_id"), and its
    // writes in the clerk's words: the blank header, then its firm; the
    // blank header taken away again when its firm could not be given.
    QString journalDocument = {};
    QString journalStarted = {};
    QString journalFirm = {};
    QString journalRemoved = {};
};

struct StartedInvoice {
    qint64 id = 0;
    QString number;
};

// Stores a blank header through `headers` (its insert and update
// statements; left open on `openHeaders`), numbers it by its id, marks it
// open and the clerk's, with `blank` setting what else a new header of the
// twin holds; commits; finds it again by its id and, while it is still
// open, gives it the firm, with `withFirm` setting what else the twin takes
// of the firm; commits. Returns nothing, after "Kapalı Faturayı
// Değiştiremezsiniz", when the header was closed or gone in between.
std::optional<StartedInvoice> startInvoice(core::Terminal& terminal, data::Query& headers, const QString& openHeaders,
                                           const HeaderColumns& columns, const InvoiceFirm& firm,
                                           const std::function<void(data::Query&)>& blank,
                                           const std::function<void(data::Query&)>& withFirm);

} // namespace invoice
