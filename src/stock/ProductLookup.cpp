#include "stock/ProductLookup.h"

#include "data/Database.h"
#include "data/LikePattern.h"

namespace stock {

QString barcodeCondition(BarcodeMatch match) {
    if (match == BarcodeMatch::Exact)
        return QStringLiteral("(ubarkod = :BARKOD or obrk2 = :BARKOD)");
    // A like with a bound pattern is never served by an index, so on a large
    // store every prefix scan read the whole table; starting with a bound
    // value is, and finds the same rows as the text followed by "%".
    if (match == BarcodeMatch::Prefix)
        return QStringLiteral("(ubarkod starting with :BARKOD or obrk2 starting with :BARKOD)");
    return QStringLiteral("(ubarkod like :BARKOD") + data::LikeEscapeClause + QStringLiteral(" or obrk2 like :BARKOD") +
           data::LikeEscapeClause + QLatin1Char(')');
}

QString barcodeValue(BarcodeMatch match, const QString& typed) {
    switch (match) {
    case BarcodeMatch::Exact:
    case BarcodeMatch::Prefix:  // starting with has no wildcards to escape
        return typed;
    case BarcodeMatch::Contains:
        return data::likeContains(typed);
    }
    return typed;
}

void bindBarcode(data::Query& query, BarcodeMatch match, const QString& typed) {
    query.paramByName(BarcodeParam).setAsString(barcodeValue(match, typed));
}

qint64 stockOnHand(data::Query& query, const QString& uid) {
    query.close();
    query.setSql(QStringLiteral("select coalesce(sum(stadet), 0) stadet from stok "
                                "where stuid = :STUID and (sttip = :STIN or sttip = :STOUT)"));
    query.paramByName(QStringLiteral("STUID")).setAsString(uid);
    query.paramByName(QStringLiteral("STIN")).setAsString(StockIn);
    query.paramByName(QStringLiteral("STOUT")).setAsString(StockOut);
    query.open();
    return query.fieldByName(QStringLiteral("stadet")).asInteger();
}

} // namespace stock
