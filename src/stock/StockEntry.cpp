#include "stock/StockEntry.h"

#include <QScopeGuard>

#include "data/Journal.h"
#include "data/QueryTools.h"
#include "stock/ProductLookup.h"

namespace stock {

const QString InitialStockDocument = QStringLiteral("ILK STOK");
const QString CorrectionDocument = QStringLiteral("STKDZN");

namespace {
const QString MovementInsert = QStringLiteral(
    "insert into STOK (STADET, STASFNO, STASID, STBARKOD, STID, STTIP, STUAD, STUID) "
    "values (:STADET, :STASFNO, :STASID, :STBARKOD, :STID, :STTIP, :STUAD, :STUID)");
// The quantity bound is the counted one; the row gets the difference to the
// stock summed in the same statement (by the index on product and kind, as
// stockOnHand sums it) and the kind that goes with its sign. The kinds are
// the stored words themselves, not values of the row, so they stand in the
// text, each cast alone: two literals of unequal length would come out of
// the iif as a char padded to the longer one.
QString correctionInsert() {
    return QStringLiteral(
               "insert into STOK (STADET, STASFNO, STASID, STBARKOD, STTIP, STUAD, STUID) "
               "select d.fark, :STASFNO, :STASID, :STBARKOD, iif(d.fark < 0, cast('%2' as varchar(10)), cast('%1' as varchar(10))), :STUAD, :STUID from "
               "(select cast(:STADET as integer) - coalesce(sum(stadet), 0) fark from stok "
               "where (stuid = :STUID and sttip = '%1') or (stuid = :STUID and sttip = '%2')) d "
               "where d.fark <> 0 "
               "returning STID, STADET, STTIP")
        .arg(StockIn, StockOut);
}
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
        // A correction to the stock it already was inserts no row.
        if (change.now(QStringLiteral("STID")).isNull())
            return std::optional<data::JournalEntry>();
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

StockEntry::Booked StockEntry::correct(const MovedProduct& product, qint64 counted) {
    movements_.insertSql = correctionInsert();
    const auto plainInsertAgain = qScopeGuard([this] { movements_.insertSql = MovementInsert; });
    return book(CorrectionDocument, StockIn, product,
                [counted](data::Field& quantity) { quantity.setAsInteger(counted); });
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
