#include "stock/StockEntry.h"

#include "data/Journal.h"
#include "data/QueryTools.h"

namespace stock {

const QString InitialStockDocument = QStringLiteral("ILK STOK");
const QString CorrectionDocument = QStringLiteral("STKDZN");

namespace {
const QString MovementInsert = QStringLiteral(
    "insert into STOK (STADET, STASFNO, STASID, STBARKOD, STID, STTIP, STUAD, STUID) "
    "values (:STADET, :STASFNO, :STASID, :STBARKOD, :STID, :STTIP, :STUAD, :STUID)");
// Matches no row: the query opens empty and only receives the new movement.
const QString NoMovement = QStringLiteral("select * from stok where stasfno = :STASFNO");
const QString NoMovementKey = QStringLiteral("vumpo");
} // namespace

StockEntry::StockEntry(data::Query& movements) : movements_(movements) {
    movements_.insertSql = MovementInsert;
    movements_.keyField = QStringLiteral("STID");
}

void StockEntry::prepare() {
    movements_.close();
    movements_.setSql(NoMovement);
    movements_.paramByName(QStringLiteral("STASFNO")).setAsString(NoMovementKey);
}

StockEntry::Booked StockEntry::book(const QString& document, const QString& direction, const MovedProduct& product,
                         const std::function<void(data::Field& quantity)>& setQuantity) {
    auto movement = [this](const char* column) -> data::Field& {
        return movements_.fieldByName(QString::fromLatin1(column));
    };
    movements_.open();
    movements_.insert();
    try {
        movement("STASFNO").setAsString(document);
        movement("STASID").setAsString(QStringLiteral("0"));
        movement("STUID").setAsString(product.id);
        movement("STUAD").setAsString(product.name);
        movement("STBARKOD").setAsString(product.barcode);
        movement("STTIP").setAsString(direction);
        setQuantity(movement("STADET"));
    } catch (...) {
        movements_.cancel();
        throw;
    }
    movements_.post();
    key_ = data::Journal::newKey();
    movements_.journalEntry = [this, document, product](const data::RowChange& change) {
        bool whole = false;
        const qint64 productId = product.id.trimmed().toLongLong(&whole);
        return std::optional<data::JournalEntry>(
            {.key = key_,
             .action = document == InitialStockDocument ? QStringLiteral("ilk stok")
                       : document == CorrectionDocument ? QStringLiteral("stok düzeltme")
                                                        : QStringLiteral("stok hareketi"),
             .productId = whole ? QVariant(productId) : QVariant(),
             .change = QStringLiteral("miktar ") + change.now(QStringLiteral("STADET")).toString()});
    };
    movements_.applyUpdates();
    return {movement("STID").value(), movement("STADET").asString()};
}

void StockEntry::keep(const QVariant& id, const std::function<void()>& commit) {
    data::commitOrReadBack(movements_.connection().transaction(), commit,
                           [&] {
                               if (data::Journal journal(movements_.connection()); journal.on())
                                   return journal.stored(key_);
                               return data::rowExists(movements_.connection(),
                                                      QStringLiteral("select stid from stok where stid = :KEY"), id);
                           });
}

} // namespace stock
