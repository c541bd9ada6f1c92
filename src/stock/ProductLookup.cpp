#include "stock/ProductLookup.h"

#include "data/Database.h"

namespace stock {

namespace {
// Escape character of the like comparisons. Firebird takes a backslash in a
// string literal as it stands.
constexpr QChar Escape = QLatin1Char('\\');

QString escapeWildcards(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == Escape)
            out += Escape;
        out += c;
    }
    return out;
}
} // namespace

QString barcodeCondition(BarcodeMatch match) {
    if (match == BarcodeMatch::Exact)
        return QStringLiteral("(ubarkod = :BARKOD or obrk2 = :BARKOD)");
    return QStringLiteral("(ubarkod like :BARKOD escape '\\' or obrk2 like :BARKOD escape '\\')");
}

QString barcodeValue(BarcodeMatch match, const QString& typed) {
    switch (match) {
    case BarcodeMatch::Exact:
        return typed;
    case BarcodeMatch::Prefix:
        return escapeWildcards(typed) + QLatin1Char('%');
    case BarcodeMatch::Contains:
        return QLatin1Char('%') + escapeWildcards(typed) + QLatin1Char('%');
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
