// The barcode conditions that the screens put into their select, on their own
// against a real database. "Begins with" (product query, purchase lines) and
// "contains" (sales lines) must find exactly the rows of the like rule they
// stand for, the typed text followed by % or between two %, with the typed
// text's % and _ taken as letters; and they must find them through indexes
// rather than by reading every product.

#include <gtest/gtest.h>

#include <set>

#include "data/DataFixture.h"
#include "data/LikePattern.h"
#include "stock/ProductLookup.h"

namespace {

using stock::BarcodeMatch;

DATA_LAYER_SUITE(BarcodeLookupTest);

// The like rule each condition stands for.
struct Rule {
    BarcodeMatch match;
    QString (*pattern)(const QString&);
    const char* name;
};
const Rule Rules[] = {
    {BarcodeMatch::Prefix, data::likePrefix, "begins with"},
    {BarcodeMatch::Contains, data::likeContains, "contains"},
};

QString literal(const QString& s) {
    return s.isEmpty() ? QStringLiteral("null")
                       : QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) +
                             QLatin1Char('\'');
}

// Main and second barcodes of products first..; an empty text is a null.
void insertProducts(const testsupport::TestDb& db, const std::vector<std::pair<QString, QString>>& codes, int first = 1) {
    QString script;
    int id = first;
    for (const auto& [main, second] : codes) {
        script += QStringLiteral("insert into urunler (uid, ubarkod, obrk2, uad) values (%1, %2, %3, 'P%1');\n")
                      .arg(id)
                      .arg(literal(main), literal(second));
        ++id;
    }
    db.exec(script);
}

std::set<qint64> uids(data::Query& q) {
    std::set<qint64> found;
    q.open();
    for (q.first(); !q.eof(); q.next())
        found.insert(q.fieldByName(QStringLiteral("uid")).asInteger());
    q.close();
    return found;
}

class Lookups {
public:
    explicit Lookups(data::Connection& conn) : lookup_(conn), rule_(conn) {
        rule_.setSql(QStringLiteral("select uid from urunler where ubarkod like :P") + data::LikeEscapeClause +
                     QStringLiteral(" or obrk2 like :P") + data::LikeEscapeClause);
    }
    std::set<qint64> byCondition(BarcodeMatch match, const QString& typed) {
        lookup_.setSql(QStringLiteral("select uid from urunler where ") + stock::barcodeCondition(match, typed));
        stock::bindBarcode(lookup_, match, typed);
        return uids(lookup_);
    }
    std::set<qint64> byRule(const Rule& rule, const QString& typed) {
        rule_.paramByName(QStringLiteral("P")).setAsString(rule.pattern(typed));
        return uids(rule_);
    }

private:
    data::Query lookup_;
    data::Query rule_;
};

TEST_P(BarcodeLookupTest, FindsTheRowsOfItsLikeRuleWithTheTypedTextTakenAsItStands) {
    insertProducts(*db, {
                            {QStringLiteral("869123"), QString()},
                            {QStringLiteral("869 123"), QStringLiteral("869123 ")},  // an inner and a trailing blank
                            {QStringLiteral("869"), QStringLiteral("0869")},
                            {QStringLiteral("12%_4"), QString()},
                            {QStringLiteral("12a_4"), QStringLiteral("12%b4")},
                            {QStringLiteral("İŞĞ1"), QStringLiteral("ISG1")},
                            {QStringLiteral("işğ1"), QStringLiteral("İş")},
                            {QStringLiteral("12345678901234567890"), QString()},  // as long as the column
                            {QStringLiteral("a\\b"), QStringLiteral("'x")},
                            {QString(), QStringLiteral("86912")},  // only a second barcode
                            {QString(), QString()},
                        });

    struct Case {
        QString typed;
        std::set<qint64> beginsWith;
        std::set<qint64> contains;
    };
    const Case cases[] = {
        {QStringLiteral("869"), {1, 2, 3, 10}, {1, 2, 3, 10}},
        {QStringLiteral("8691"), {1, 2, 10}, {1, 2, 10}},
        {QStringLiteral("691"), {}, {1, 2, 10}},
        {QStringLiteral("23"), {}, {1, 2, 8}},
        {QStringLiteral("869 "), {2}, {2}},
        {QStringLiteral("123 "), {}, {2}},
        {QStringLiteral("869123 "), {2}, {2}},  // the trailing blank counts
        {QStringLiteral("869123  "), {}, {}},
        {QStringLiteral("869123"), {1, 2}, {1, 2}},
        {QStringLiteral("0869"), {3}, {3}},
        {QStringLiteral("12%"), {4, 5}, {4, 5}},  // % and _ are letters
        {QStringLiteral("12_"), {}, {}},
        {QStringLiteral("12%_"), {4}, {4}},
        {QStringLiteral("12a_"), {5}, {5}},
        {QStringLiteral("%"), {}, {4, 5}},
        {QStringLiteral("_"), {}, {4, 5}},
        {QStringLiteral("İŞ"), {6}, {6}},  // Turkish letters, case as stored
        {QStringLiteral("İş"), {7}, {7}},
        {QStringLiteral("ş"), {}, {7}},
        {QStringLiteral("IS"), {6}, {6}},
        {QStringLiteral("a\\"), {9}, {9}},
        {QStringLiteral("\\"), {}, {9}},
        {QStringLiteral("'"), {9}, {9}},
        {QStringLiteral("12345678901234567890"), {8}, {8}},
        {QStringLiteral("890"), {}, {8}},
        {QStringLiteral("123456789012345678901"), {}, {}},  // longer than the column
        {QString(300, QLatin1Char('1')), {}, {}},
        {QString(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // every product with a barcode
    };

    Lookups lookups(conn);
    for (const Case& c : cases) {
        for (const Rule& rule : Rules) {
            SCOPED_TRACE(std::string(rule.name) + " \"" + c.typed.left(30).toStdString() + "\"");
            const std::set<qint64> found = lookups.byCondition(rule.match, c.typed);
            EXPECT_EQ(found, rule.match == BarcodeMatch::Prefix ? c.beginsWith : c.contains);
            EXPECT_EQ(found, lookups.byRule(rule, c.typed)) << "the like rule finds other rows";
        }
    }
}

// Codes of many lengths cut from one run of digits, so that short codes sit
// inside longer ones, at their start, in their middle and at their end, on
// both barcodes and across them. Every code and pieces of each are looked up.
TEST_P(BarcodeLookupTest, CodesHoldingOtherCodesAreFoundExactlyAsTheRuleFindsThem) {
    const QString digits = QStringLiteral("869460200101940063813339");
    std::vector<std::pair<QString, QString>> codes;
    QStringList typed;
    for (const int length : {3, 5, 8, 12, 13, 14, 16, 20}) {
        for (const int offset : {0, 2, 4}) {
            if (offset + length > digits.size())
                continue;
            const QString code = digits.mid(offset, length);
            // Main barcode from one offset, second barcode of another product
            // from the next, so that a piece is found on either.
            codes.push_back(offset == 2 ? std::pair{QString(), code} : std::pair{code, QString()});
            typed << code << code.left(3) << code.right(4) << code.mid(1, qMax(1, length - 2));
        }
    }
    codes.push_back({digits.left(13), digits.mid(4, 8)});  // both barcodes on one product
    insertProducts(*db, codes);
    typed << QStringLiteral("9") << QStringLiteral("00") << digits << digits.left(20) + QLatin1Char('0');
    typed.removeDuplicates();

    Lookups lookups(conn);
    size_t widest = 0;
    for (const QString& text : typed) {
        for (const Rule& rule : Rules) {
            SCOPED_TRACE(std::string(rule.name) + " \"" + text.toStdString() + "\"");
            const std::set<qint64> expected = lookups.byRule(rule, text);
            EXPECT_EQ(lookups.byCondition(rule.match, text), expected);
            widest = std::max(widest, expected.size());
        }
    }
    EXPECT_GE(widest, 10u) << "the table has no codes that hold others";
}

TEST_P(BarcodeLookupTest, IsServedByIndexesNotByReadingEveryProduct) {
    if (viaServer())
        GTEST_SKIP() << "the plan is the database's, whichever path";
    struct Case {
        BarcodeMatch match;
        QStringList indexes;
    };
    const Case cases[] = {
        {BarcodeMatch::Exact, {QStringLiteral("IX_URUNLER_UBARKOD"), QStringLiteral("IX_URUNLER_OBRK2")}},
        {BarcodeMatch::Prefix, {QStringLiteral("IX_URUNLER_UBARKOD"), QStringLiteral("IX_URUNLER_OBRK2")}},
        {BarcodeMatch::Contains,
         {QStringLiteral("IX_URUNLER_UBARKOD"), QStringLiteral("IX_URUNLER_OBRK2"),
          QStringLiteral("IX_URUNLER_UBARKOD_LEN"), QStringLiteral("IX_URUNLER_OBRK2_LEN")}},
    };
    for (const Case& c : cases) {
        const QString plan =
            db->plan(QStringLiteral("select uid from urunler where ") +
                     stock::barcodeCondition(c.match, QStringLiteral("8690000000005")));
        SCOPED_TRACE(plan.toStdString());
        EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL")));
        for (const QString& index : c.indexes)
            EXPECT_TRUE(plan.contains(index + QLatin1Char(',')) || plan.contains(index + QLatin1Char(')')))
                << index.toStdString();
    }
}

// Rows of `table` this connection has read so far, in table order and by index.
struct Reads {
    qint64 natural = 0;
    qint64 indexed = 0;
    bool operator==(const Reads&) const = default;
};

Reads readsOf(const testsupport::TestDb& db, data::Connection& conn, const QString& table) {
    data::Query me(conn);
    me.setSql(QStringLiteral("select current_connection from rdb$database"));
    me.open();
    const qint64 attachment = me.field(0).asInteger();
    me.close();
    // In a transaction of its own, so that the monitoring snapshot is taken now.
    const QStringList both =
        db.scalar(QStringLiteral("select coalesce(sum(r.mon$record_seq_reads), 0) || ' ' || "
                                 "coalesce(sum(r.mon$record_idx_reads), 0) from mon$attachments a "
                                 "join mon$table_stats t on t.mon$stat_id = a.mon$stat_id "
                                 "join mon$record_stats r on r.mon$stat_id = t.mon$record_stat_id "
                                 "where a.mon$attachment_id = ? and t.mon$table_name = ?"),
                  {attachment, table})
            .split(QLatin1Char(' '));
    return {both.value(0).toLongLong(), both.value(1).toLongLong()};
}

Reads operator-(const Reads& a, const Reads& b) { return {a.natural - b.natural, a.indexed - b.indexed}; }

void PrintTo(const Reads& r, std::ostream* os) { *os << r.natural << " in table order, " << r.indexed << " by index"; }

// A scanned full code reads its equals and the codes longer than it, not
// every product; a shorter text has to read them all.
TEST_P(BarcodeLookupTest, AScannedFullCodeReadsOnlyItsEqualsAndTheLongerCodes) {
    if (viaServer())
        GTEST_SKIP() << "the rows read are the database's, whichever path";
    std::vector<std::pair<QString, QString>> codes;
    for (int i = 0; i < 300; ++i)
        codes.push_back({QStringLiteral("869%1").arg(i, 10, 10, QLatin1Char('0')), QString()});
    codes.push_back({QStringLiteral("77") + codes[5].first, QString()});  // holds product 6's code
    codes.push_back({QString(), QStringLiteral("0") + codes[5].first + QStringLiteral("9")});
    insertProducts(*db, codes);

    Lookups lookups(conn);
    lookups.byCondition(BarcodeMatch::Contains, QStringLiteral("warm up"));
    struct Case {
        QString typed;
        std::set<qint64> found;
        Reads reads;
    };
    const Case cases[] = {
        {codes[5].first, {6, 301, 302}, {0, 3}},
        {codes[9].first, {10}, {0, 3}},  // the two longer codes are read and left
        // Shorter than a full code: every code is longer, so the table is
        // read in its order rather than through the index.
        {codes[5].first.right(12), {6, 301, 302}, {302, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const Reads before = readsOf(*db, conn, QStringLiteral("URUNLER"));
        EXPECT_EQ(lookups.byCondition(BarcodeMatch::Contains, c.typed), c.found);
        EXPECT_EQ(readsOf(*db, conn, QStringLiteral("URUNLER")) - before, c.reads);
    }
}

// Stock on hand sums the purchase and sale movements of the product; other
// kinds of movement and other products' are neither summed nor read. The
// same holds for the sum asked as a column of the product's own select.
TEST_P(BarcodeLookupTest, StockOnHandSumsInAndOutMovementsAndReadsNoOthers) {
    QString script;
    int id = 0;
    const auto movement = [&](const char* uid, const QString& kind, const char* quantity) {
        script += QStringLiteral("insert into stok (stid, stuid, sttip, stadet) values (%1, '%2', %3, %4);\n")
                      .arg(++id)
                      .arg(QLatin1String(uid), literal(kind), QLatin1String(quantity));
    };
    for (int i = 0; i < 3; ++i)
        movement("7", stock::StockIn, "5");
    movement("7", stock::StockIn, "null");
    movement("7", stock::StockOut, "-2");
    movement("7", stock::StockOut, "-2");
    for (int i = 0; i < 4; ++i)
        movement("7", QStringLiteral("devir"), "100");
    movement("7", QString(), "100");
    movement("70", stock::StockIn, "1000");
    movement("8", stock::StockOut, "-1000");
    db->exec(script);

    insertProducts(*db, {{QStringLiteral("7"), QString()}, {QStringLiteral("8"), QString()},
                         {QStringLiteral("9"), QString()}}, 7);
    insertProducts(*db, {{QStringLiteral("70"), QString()}}, 70);

    data::Query q(conn);
    data::Query products(conn);
    products.setSql(QStringLiteral("select uid, ") + stock::stockOnHandColumn() +
                    QStringLiteral(" from urunler where uid = :UID"));
    const auto column = [&](qint64 uid) {
        products.close();
        products.paramByName(QStringLiteral("UID")).setAsInteger(uid);
        stock::bindStockKinds(products);
        products.open();
        return products.fieldByName(stock::StockOnHandColumn).asInteger();
    };
    const std::pair<qint64, qint64> stocks[] = {{7, 11}, {8, -1000}, {9, 0}, {70, 1000}};
    for (const auto& [uid, stock] : stocks) {
        SCOPED_TRACE(uid);
        EXPECT_EQ(stock::stockOnHand(q, QString::number(uid)), stock);
        EXPECT_EQ(column(uid), stock);
    }
    if (viaServer())
        return;
    for (const bool asColumn : {false, true}) {
        SCOPED_TRACE(asColumn ? "as a column" : "on its own");
        const Reads before = readsOf(*db, conn, QStringLiteral("STOK"));
        EXPECT_EQ(asColumn ? column(7) : stock::stockOnHand(q, QStringLiteral("7")), 11);
        EXPECT_EQ(readsOf(*db, conn, QStringLiteral("STOK")) - before, (Reads{0, 6}));
    }
}

} // namespace
