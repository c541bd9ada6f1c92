// The barcode-prefix condition that the product query and the purchase lines
// put into their select, on its own against a real database: it must find
// exactly the rows of "the barcode is like the typed text followed by %",
// with the typed text's % and _ taken as letters, and find them through the
// barcode indexes rather than by reading every product.

#include <gtest/gtest.h>

#include <set>

#include "data/DataFixture.h"
#include "data/LikePattern.h"
#include "stock/ProductLookup.h"

namespace {

DATA_LAYER_SUITE(BarcodePrefixTest);

// Main and second barcodes of products 1..n; an empty text is a null.
const std::pair<const char*, const char*> Barcodes[] = {
    {"869123", ""},
    {"869 123", "869123 "},          // an inner blank, a trailing blank
    {"869", "0869"},
    {"12%_4", ""},
    {"12a_4", "12%b4"},
    {"İŞĞ1", "ISG1"},
    {"işğ1", "İş"},
    {"12345678901234567890", ""},  // as long as the column
    {"a\\b", "'x"},
    {"", "86912"},                   // only a second barcode
    {"", ""},
};

std::set<qint64> uids(data::Query& q) {
    std::set<qint64> found;
    q.open();
    for (q.first(); !q.eof(); q.next())
        found.insert(q.fieldByName(QStringLiteral("uid")).asInteger());
    q.close();
    return found;
}

TEST_P(BarcodePrefixTest, FindsTheRowsOfTheLikePrefixRuleWithTheTypedTextTakenAsItStands) {
    QString script;
    int id = 0;
    for (const auto& [main, second] : Barcodes) {
        ++id;
        const auto literal = [](const char* s) {
            return *s ? QLatin1Char('\'') + QString::fromUtf8(s).replace(QLatin1Char('\''), QStringLiteral("''")) +
                            QLatin1Char('\'')
                      : QStringLiteral("null");
        };
        script += QStringLiteral("insert into urunler (uid, ubarkod, obrk2, uad) values (%1, %2, %3, 'P%1');\n")
                      .arg(id)
                      .arg(literal(main), literal(second));
    }
    db->exec(script);

    struct Case {
        QString typed;
        std::set<qint64> expected;
    };
    const Case cases[] = {
        {QStringLiteral("869"), {1, 2, 3, 10}},
        {QStringLiteral("8691"), {1, 2, 10}},
        {QStringLiteral("869 "), {2}},
        {QStringLiteral("869123 "), {2}},  // the trailing blank counts
        {QStringLiteral("869123  "), {}},
        {QStringLiteral("12%"), {4, 5}},   // % and _ are letters
        {QStringLiteral("12_"), {}},
        {QStringLiteral("12%_"), {4}},
        {QStringLiteral("12a_"), {5}},
        {QStringLiteral("%"), {}},
        {QStringLiteral("_"), {}},
        {QStringLiteral("İŞ"), {6}},       // Turkish letters, case as stored
        {QStringLiteral("İş"), {7}},
        {QStringLiteral("iş"), {7}},
        {QStringLiteral("IS"), {6}},
        {QStringLiteral("a\\"), {9}},
        {QStringLiteral("'"), {9}},
        {QStringLiteral("12345678901234567890"), {8}},
        {QStringLiteral("123456789012345678901"), {}},  // longer than the column
        {QString(300, QLatin1Char('1')), {}},
        {QString(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},     // every product with a barcode
    };

    data::Query lookup(conn);
    lookup.setSql(QStringLiteral("select uid from urunler where ") + stock::barcodeCondition(stock::BarcodeMatch::Prefix));
    data::Query rule(conn);
    rule.setSql(QStringLiteral("select uid from urunler where ubarkod like :P") + data::LikeEscapeClause +
                QStringLiteral(" or obrk2 like :P") + data::LikeEscapeClause);
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed.left(30).toStdString() + "\"");
        stock::bindBarcode(lookup, stock::BarcodeMatch::Prefix, c.typed);
        rule.paramByName(QStringLiteral("P")).setAsString(data::likePrefix(c.typed));
        const std::set<qint64> found = uids(lookup);
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(found, uids(rule)) << "the like-prefix rule finds other rows";
    }
}

TEST_P(BarcodePrefixTest, IsServedByTheIndexesOfBothBarcodes) {
    if (viaServer())
        GTEST_SKIP() << "the plan is the database's, whichever path";
    const QString plan =
        db->plan(QStringLiteral("select uid from urunler where ") + stock::barcodeCondition(stock::BarcodeMatch::Prefix));
    EXPECT_TRUE(plan.contains(QStringLiteral("IX_URUNLER_UBARKOD")) && plan.contains(QStringLiteral("IX_URUNLER_OBRK2")) &&
                !plan.contains(QStringLiteral("NATURAL")))
        << plan.toStdString();
}

} // namespace
