#pragma once

// The closing of a sale, the terminal's one rule that must never be half
// done: the header's totals and its closed mark "K", one "satış" stock
// movement per line of an active product in place of any the sale had, and
// one "Alacak" account movement of the grand total in place of the earlier
// one. All of it is kept by one commit, or undone by a rollback, since a sale
// marked closed without its movements could not be repaired on the terminal,
// which no longer lets it in.

#include <QString>
#include <functional>

#include "app/Terminal.h"
#include "data/Database.h"

namespace sales {

// What marks a sale's own account movement, the one its closing writes (and
// replaces at a later closing); its ckasfid holds the header id.
inline const QString SaleMovementSide = QStringLiteral("Alacak");
inline const QString SaleMovementType = QStringLiteral("Satış");

// The sum of sfattoplam over the lines, each taken at four places,
// so that 0,1 + 0,2 comes to exactly 0,3. Leaves the lines query after its
// last row.
double linesTotal(data::Query& lines);

class SaleClosing {
public:
    // `header` is the sale's header row (the sales list's ib1, narrowed to
    // the sale), `lines` its lines (sfattoplam, sfatmiktar).
    SaleClosing(app::Terminal& terminal, data::Query& header, data::Query& lines);

    // Told what the closing is doing, for a screen to show between steps.
    std::function<void(const QString&)> onStatus;

    // Writes the header totals from the lines into the header row and leaves
    // the row in editing state: the seller is the user the menu shows.
    void writeHeaderTotals();

    // Closes sale `fatNo`. On any failure everything of the closing is
    // rolled back and the error goes on to the caller; the transaction then
    // holds nothing, and queries of the connection are closed.
    void close(const QString& fatNo);

private:
    void status(const QString& text);
    void writeStockMovements(const QString& fatNo, const QString& satId);
    void writeAccountMovement();

    app::Terminal& terminal_;
    data::Query& header_;
    data::Query& lines_;
    // The statements of the stock movements and of the account movement.
    data::Query stock_;
    data::Query ck;
};

} // namespace sales
