#pragma once

// The closing of a sale, the terminal's one rule that must never be half
// done: the header's totals and its closed mark "K", one "satış" stock
// movement per line of an active product in place of any the sale had, and
// one "Alacak" account movement of the grand total in place of the earlier
// one. All of it is kept by one commit, or undone by a rollback, since a sale
// marked closed without its movements could not be repaired on the terminal,
// which no longer lets it in.
//
// Other terminals and the desktop program work on the same sale meanwhile:
// they add lines, close it, or delete it. So the totals, the stock and the
// account movement all come from the lines as the database holds them at
// that moment, read once in one statement, and every write to the header
// touches it only while it is still open.

#include <QString>
#include <QVariant>
#include <functional>

#include "core/Terminal.h"
#include "data/Database.h"
#include "base/Errors.h"
#include "invoice/InvoiceNotOpen.h"

namespace sales {

// What marks a sale's own account movement, the one its closing writes (and
// replaces at a later closing); its ckasfid holds the header id.
inline const QString SaleMovementSide = QStringLiteral("Alacak");
inline const QString SaleMovementType = QStringLiteral("Satış");

// The sum of sfattoplam over the lines, each taken at four places,
// so that 0,1 + 0,2 comes to exactly 0,3. Leaves the lines query after its
// last row.
double linesTotal(data::Query& lines);

using HeaderState = invoice::HeaderState;

// A header or line write found the sale no longer open: another terminal or
// the desktop closed it, or the desktop deleted it. Nothing was written.
class SaleNotOpen : public invoice::InvoiceNotOpen {
public:
    explicit SaleNotOpen(HeaderState state);
};

// What a sale's lines say when their header is no longer open.
QString saleNotOpenText(HeaderState state);

// Where sale `satId` stands now and the grand total it holds, read on the
// connection (which connects again if a failure dropped it): for a screen
// that must know whether work whose commit went unanswered was kept.
struct StoredHeader {
    HeaderState state = HeaderState::Gone;
    double grandTotal = 0;
};
StoredHeader storedHeader(data::Connection& connection, const QString& satId);

// The list's "Kaydet": the extra discount percent of an open header,
// committed at once: a header updated and left uncommitted stays locked
// against every other terminal's "hesapla" and closing, and a dropped link
// would lose the percent unseen. Written only over the percent the clerk
// was shown (`shown`): returns false, having written nothing, when another
// terminal or the desktop stored another since. Raises SaleNotOpen when the
// header is closed or gone, having written nothing.
// `key` is the write's operation key for the journal (data::Journal::newKey).
bool setHeaderDiscount(data::Connection& connection, const QVariant& satId, const QVariant& percent,
                       const QVariant& shown, const QString& key);

// Whether the "Kaydet" of operation `key` is stored, for reading back one
// whose commit went unanswered: by its key when the store keeps the
// journal, else by whether sale `satId` holds `percent` as its extra
// discount (which the same percent stored elsewhere would pass for).
bool headerDiscountStored(data::Connection& connection, const QVariant& satId, const QVariant& percent,
                          const QString& key);

class SaleClosing {
public:
    // `header` is the sale's header row (the sales list's ib1, narrowed to
    // the sale): the closing takes the header id from it.
    SaleClosing(core::Terminal& terminal, data::Query& header);

    // Told what the closing is doing, for a screen to show between steps.
    std::function<void(const QString&)> onStatus;

    // "hesapla": writes the header totals from the stored lines, the seller
    // being the user the menu shows, and returns the grand total stored.
    // Not committed here. Raises SaleNotOpen when the header is closed or
    // gone, having written nothing.
    double writeHeaderTotals(const QString& fatNo);

    // Closes sale `fatNo` and returns the grand total its account movement
    // charged. On any failure everything of the closing is rolled back and
    // the error goes on to the caller (SaleNotOpen when the header is
    // closed or gone); the transaction then holds nothing, and queries of
    // the connection are closed.
    double close(const QString& fatNo);

    // The id of the header row, as text; empty when the header is gone.
    QString headerId();

    // Whether the last close() is stored, for a closing whose answer was
    // lost: by its operation key when the store keeps the journal, else
    // by the header standing closed (which a closing elsewhere passes for).
    bool closingStored();

private:
    void status(const QString& text);
    double writeTotals(const QString& fatNo, bool closing);
    QString closingKey_;

    core::Terminal& terminal_;
    data::Query& header_;
    // The one statement that writes the header totals, and with the closing
    // the stock and account movements.
    data::Query totals_;
};

} // namespace sales
