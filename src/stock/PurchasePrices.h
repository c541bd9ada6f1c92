#pragma once

// The prices a product was bought at (`ufiydeg`), as the product query and
// the product card show them: supplier, purchase date as year-month-day
// text, price, in a grid of three columns.

#include <QtGlobal>

namespace data {
class Query;
}
namespace tk {
class DBGrid;
}

namespace stock {

// The three columns with their titles and widths, before any product is
// found.
void addPurchasePriceColumns(tk::DBGrid& grid);

// Opens `query` on the purchase prices of product `uid` and binds the
// grid's columns to its fields.
void showPurchasePrices(data::Query& query, tk::DBGrid& grid, qint64 uid);

} // namespace stock
