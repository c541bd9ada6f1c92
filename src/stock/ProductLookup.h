#pragma once

// The product-by-barcode condition that several screens put into their
// select of `urunler`: a product is found by its main barcode (`ubarkod`) or
// its second barcode (`obrk2`), both compared with the same values bound
// from the typed text. Screens differ only in how the text must match.

#include <QString>

namespace data {
class Query;
}

namespace stock {

enum class BarcodeMatch {
    Exact,     // the barcode equals the text
    Prefix,    // the barcode begins with the text
    Contains,  // the barcode holds the text somewhere
};

// The length of the codes most products carry (EAN-13): a contains search
// for a text this long or longer is served by indexes.
inline constexpr int FullBarcodeLength = 13;

// The where-condition, in parentheses so that it can be joined with others.
// Only the contains search depends on the typed text, through its length.
QString barcodeCondition(BarcodeMatch match, const QString& typed = QString());

// Sets the values the condition reads in `query` (whose text holds
// barcodeCondition(match, typed)). Every condition takes the text as it
// stands, so "12_4" only finds barcodes that really hold "12_4": the
// contains comparison escapes the like wildcards, the others have none.
void bindBarcode(data::Query& query, BarcodeMatch match, const QString& typed);

// Directions of a stock movement in `stok`: in (purchase) and out (sale).
inline const QString StockIn = QStringLiteral("alış");
inline const QString StockOut = QStringLiteral("satış");

// A product's stock on hand: the plain sum of its in and out movements (out
// rows are negative); rows of any other kind are left out and a null
// quantity counts 0. Summed by the server, so a long history costs one
// packet, and read through the index on product and kind, so only the rows
// summed are read. Runs on `query`, which stays open on the one-row result.
qint64 stockOnHand(data::Query& query, const QString& uid);

// The same sum as a column of a select of `urunler`, named
// StockOnHandColumn: a lookup then brings its products and their stock in
// one answer, where asking for the stock after the product cost the clerk
// two more calls to the server on every scan. It is summed for each row the
// select reads, so it belongs in selects that read a page at a time. The
// kinds it sums are bound by bindStockKinds.
QString stockOnHandColumn();
inline const QString StockOnHandColumn = QStringLiteral("stokmiktar");
void bindStockKinds(data::Query& query);

} // namespace stock
