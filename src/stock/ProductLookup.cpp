#include "stock/ProductLookup.h"

#include "data/Database.h"
#include "data/LikePattern.h"

namespace stock {

namespace {

const QString Barcode = QStringLiteral("BARKOD");
const QString BarcodePattern = QStringLiteral("BARKODDESEN");
const QString LongerLength = QStringLiteral("ENAZUZUNLUK");

// A like with a leading % can use no index. A code that holds the text is
// either the text itself or longer than it, so the equality and the index on
// the code's length pick the candidates and the like keeps those that hold
// it: a scanned full barcode reads its equals and the few longer codes.
// Equality pads with blanks and the like does not, which is why the like is
// kept on the equal ones too. The longer codes are asked for as "at least one
// longer": the server walks a strict lower bound's equal keys one by one,
// here nearly every product's, which cost a full code's scan 7 ms.
QString holdsText(const QString& column) {
    return QStringLiteral("((%1 = :%2 or char_length(%1) >= :%3) and %1 like :%4%5)")
        .arg(column, Barcode, LongerLength, BarcodePattern, data::LikeEscapeClause);
}

// Characters, as the server counts them.
qsizetype serverLength(const QString& text) { return text.toUcs4().size(); }

// Shorter than a full EAN-13 code, nearly every code is longer than the
// text, and the index would only fetch the whole table in a worse order:
// the plain like reads it front to back and can stop once the screen has
// its first rows.
bool searchesByLength(BarcodeMatch match, const QString& typed) {
    return match == BarcodeMatch::Contains && serverLength(typed) >= FullBarcodeLength;
}

// The in and out movements of a product: each kind beside the product, so
// that both columns of the index on product and kind are used and other
// kinds are not read.
QString movementsOf(const QString& product) {
    return QStringLiteral("(stuid = %1 and sttip = :STIN) or (stuid = %1 and sttip = :STOUT)").arg(product);
}

} // namespace

QString barcodeCondition(BarcodeMatch match, const QString& typed) {
    switch (match) {
    case BarcodeMatch::Exact:
        return QStringLiteral("(ubarkod = :BARKOD or obrk2 = :BARKOD)");
    case BarcodeMatch::Prefix:
        // A like with a bound pattern is never served by an index; starting
        // with a bound value is, and finds the same rows as the text followed
        // by "%".
        return QStringLiteral("(ubarkod starting with :BARKOD or obrk2 starting with :BARKOD)");
    case BarcodeMatch::Contains:
        break;
    }
    if (!searchesByLength(match, typed))
        return QStringLiteral("(ubarkod like :%1%2 or obrk2 like :%1%2)").arg(BarcodePattern, data::LikeEscapeClause);
    return QLatin1Char('(') + holdsText(QStringLiteral("ubarkod")) + QStringLiteral(" or ") +
           holdsText(QStringLiteral("obrk2")) + QLatin1Char(')');
}

void bindBarcode(data::Query& query, BarcodeMatch match, const QString& typed) {
    if (match != BarcodeMatch::Contains) {
        query.paramByName(Barcode).setAsString(typed);
        return;
    }
    query.paramByName(BarcodePattern).setAsString(data::likeContains(typed));
    if (!searchesByLength(match, typed))
        return;
    query.paramByName(Barcode).setAsString(typed);
    query.paramByName(LongerLength).setAsInteger(serverLength(typed) + 1);
}

qint64 stockOnHand(data::Query& query, const QString& uid) {
    query.close();
    query.setSql(QStringLiteral("select coalesce(sum(stadet), 0) stadet from stok where ") +
                 movementsOf(QStringLiteral(":STUID")));
    query.paramByName(QStringLiteral("STUID")).setAsString(uid);
    bindStockKinds(query);
    query.open();
    return query.fieldByName(QStringLiteral("stadet")).asInteger();
}

QString stockOnHandColumn() {
    // The movements name their product by its id as text; the id is cast
    // to text, not the column to a number, so that the index still serves.
    return QStringLiteral("(select coalesce(sum(stadet), 0) from stok where %1) %2")
        .arg(movementsOf(QStringLiteral("cast(urunler.uid as varchar(20))")), StockOnHandColumn);
}

void bindStockKinds(data::Query& query) {
    query.paramByName(QStringLiteral("STIN")).setAsString(StockIn);
    query.paramByName(QStringLiteral("STOUT")).setAsString(StockOut);
}

} // namespace stock
