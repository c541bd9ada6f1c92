/*
 * Builds journal entries from the row change a query reports. Each function only reads the values
 * before and after the change and returns the entry; nothing is stored here. CardColumns decides
 * which columns a product card's entry can tell.
 */
#include "stock/StockJournal.h"

#include "core/JournalText.h"

namespace stock {

namespace {

// The card's boxes, as the clerk knows them.
const std::vector<core::JournalColumn> CardColumns = {
    {"UBARKOD", "barkod"},
    {"UAD", "ad"},
    {"USONALFIYAT", "alış fiyatı", core::Shown::Amount},
    {"USONSATFIY", "fiyat", core::Shown::Amount},
    {"UGRUP1", "grup1"},
    {"UGRUP2", "grup2"},
    {"UGRUP3", "reyon"},
    {"UAKPAS", "aktif"},
};

} // namespace

std::optional<data::JournalEntry> productCardEntry(const data::RowChange& change, const QString& key) {
    // An inserted row's UID is read from its new values; for other kinds the UID comes from the
    // row as it was before.
    const bool added = change.kind == data::ChangeKind::Insert;
    return data::JournalEntry{
        .key = key,
        .action = added ? QStringLiteral("ürün eklendi") : QStringLiteral("ürün kartı kaydedildi"),
        .productId = core::journalId(added ? change.now(QStringLiteral("UID")) : change.before(QStringLiteral("UID"))),
        .change = core::rowChanges(change, CardColumns)};
}

std::optional<data::JournalEntry> salePriceEntry(const data::RowChange& change, const QString& purchaseId,
                                                 const QString& key) {
    // The product id is read from the old values, so this suits an update, not an insert. Of the
    // row only USONSATFIY is told, whatever else the write changed.
    return data::JournalEntry{.key = key,
                              .action = QStringLiteral("satış fiyatı değişti"),
                              .purchaseId = core::journalId(purchaseId),
                              .productId = core::journalId(change.before(QStringLiteral("UID"))),
                              .change = core::rowChanges(change, {{"USONSATFIY", "fiyat", core::Shown::Amount}})};
}

std::optional<data::JournalEntry> shelfBarcodeEntry(const data::RowChange& change) {
    // Sets no key, unlike the two entries above.
    return data::JournalEntry{.action = QStringLiteral("raf barkodu eklendi"),
                              .productId = core::journalId(change.now(QStringLiteral("RFURID"))),
                              .change = QStringLiteral("barkod ") + change.now(QStringLiteral("RFBRKDNO")).toString()};
}

} // namespace stock
