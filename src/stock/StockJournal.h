#pragma once

// What the journal records of the stock screens' own writes, for their
// queries' journalEntry: a product added or its card saved, a shelf
// barcode registered. The stock movements are told by stock::StockEntry.

#include <QString>

#include <optional>

#include "data/Database.h"

namespace stock {

// A product row the card stored: "ürün eklendi" for a new one, else "ürün
// kartı kaydedildi" with each box changed, old → new. `key` is the
// write's operation key; empty: one is made.
std::optional<data::JournalEntry> productCardEntry(const data::RowChange& change, const QString& key = {});

// A product's sale price changed where a purchase line was entered:
// "satış fiyatı değişti", with the purchase it came from.
std::optional<data::JournalEntry> salePriceEntry(const data::RowChange& change, const QString& purchaseId,
                                                 const QString& key = {});

// A shelf barcode row stored by the card or the stock count.
std::optional<data::JournalEntry> shelfBarcodeEntry(const data::RowChange& change);

} // namespace stock
