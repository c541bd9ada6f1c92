// The development database and its demo store: what the screens take for
// granted of the data and that an edit of db/ could break without anyone
// noticing until a screen misbehaves.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "data/Database.h"
#include "support/TestDb.h"

using testsupport::TestDb;

namespace {

bool isEan13(const QString& code) {
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!code[i].isDigit())
            return false;
        sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    }
    return code[12].isDigit() && code[12].digitValue() == (10 - sum % 10) % 10;
}

TEST(Ean13Check, TellsValidFromInvalid) {
    EXPECT_TRUE(isEan13(QStringLiteral("8694602001019")));
    EXPECT_TRUE(isEan13(QStringLiteral("4006381333931")));
    EXPECT_FALSE(isEan13(QStringLiteral("8694602001018")));  // wrong check digit
    EXPECT_FALSE(isEan13(QStringLiteral("869460200101")));   // too short
    EXPECT_FALSE(isEan13(QStringLiteral("86946020010X9")));
}

// Barcodes are what the scanner sends: a wrong check digit would never be
// scanned, and one code on two products makes a scan ambiguous.
TEST(DemoData, BarcodesAreValidAndUnique) {
    TestDb db(TestDb::Content::Demo);
    data::Connection conn;
    db.configure(conn);
    data::Query q(conn);
    q.setSql(QStringLiteral("select uid, ubarkod, obrk2 from urunler"));
    q.open();
    q.last();
    ASSERT_GE(q.recordCount(), 40);
    QSet<QString> seen;
    int second = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QString uid = q.fieldByName(QStringLiteral("UID")).asString();
        const QString main = q.fieldByName(QStringLiteral("UBARKOD")).asString();
        const QString alt = q.fieldByName(QStringLiteral("OBRK2")).asString();
        EXPECT_TRUE(isEan13(main)) << "product " << uid.toStdString() << ": " << main.toStdString();
        EXPECT_FALSE(seen.contains(main)) << main.toStdString();
        seen.insert(main);
        if (!alt.isEmpty()) {
            ++second;
            EXPECT_TRUE(isEan13(alt)) << "product " << uid.toStdString() << ": " << alt.toStdString();
            EXPECT_FALSE(seen.contains(alt)) << alt.toStdString();
            seen.insert(alt);
        }
    }
    EXPECT_GT(second, 0) << "no product with a second barcode";
    conn.disconnect();
}

// The terminal inserts every row without its id and relies on the database
// to give one; in the demo database the generators must also have moved past
// the ids the demo rows were given.
TEST(Schema, RowInsertedWithoutIdGetsFreshId) {
    struct Case {
        const char* table;
        const char* id;
        const char* textColumn;
    };
    const Case cases[] = {
        {"kul", "kulid", "kulad"},          {"urunler", "uid", "uad"},
        {"urungrup", "ugid", "ugrupadi"},   {"rafbarkodu", "rfbrkid", "rfurid"},
        {"ufiydeg", "ufid", "ufad"},        {"stok", "stid", "stasfno"},
        {"stkokunan", "stkokid", "stkuid"}, {"alfatbaslik", "alid", "alfatno"},
        {"alfatdetay", "alfid", "alfurunad"}, {"sbaslik", "satid", "satfatno"},
        {"sfatdetay", "sfatid", "sfaturunad"}, {"cari", "cid", "cfirmaadi"},
        {"carikart", "ckid", "ckmfad"},     {"prntr", "prnid", "prnfatno"},
    };
    for (auto content : {TestDb::Content::SchemaOnly, TestDb::Content::Demo}) {
        TestDb db(content);
        for (const Case& c : cases) {
            const QString table = QString::fromLatin1(c.table);
            const QString id = QString::fromLatin1(c.id);
            const QString text = QString::fromLatin1(c.textColumn);
            SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(table, content == TestDb::Content::Demo ? "demo" : "schema")
                             .toStdString());
            const qint64 before = db.scalar(QStringLiteral("select coalesce(max(%1), 0) from %2").arg(id, table)).toLongLong();
            // Twice, the way a screen sends it: the id column named, its value null.
            for (const char* mark : {"T1", "T2"})
                ASSERT_NO_THROW(db.exec(QStringLiteral("insert into %1 (%2, %3) values (null, ?)").arg(table, id, text),
                                        {QString::fromLatin1(mark)}));
            const qint64 first = db.scalar(QStringLiteral("select %1 from %2 where %3 = 'T1'").arg(id, table, text)).toLongLong();
            const qint64 second = db.scalar(QStringLiteral("select %1 from %2 where %3 = 'T2'").arg(id, table, text)).toLongLong();
            EXPECT_GT(first, before);
            EXPECT_GT(second, first);
        }
    }
}

// A store database the desktop program made gets the terminal's indexes
// from db/indexes.sql: each one as the schema makes it, and a second run, or
// one on a database that has them, changes nothing.
TEST(Schema, IndexScriptAddsWhatTheSchemaMakesAndOnlyOnce) {
    QFile script(QDir(TestDb::scriptsDir()).filePath(QStringLiteral("indexes.sql")));
    const QString input = QStringLiteral("input '%1';\n").arg(script.fileName());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QStringList names;
    const QRegularExpression named(QStringLiteral("select '(IX_[A-Z0-9_]+)'"));
    for (auto it = named.globalMatch(QString::fromUtf8(script.readAll())); it.hasNext();)
        names << it.next().captured(1);
    ASSERT_GE(names.size(), 10);

    TestDb db(TestDb::Content::SchemaOnly);
    const auto definitions = [&] {
        QStringList all;
        for (const QString& name : names)
            all << name + QLatin1Char(' ') +
                       db.scalar(QStringLiteral(
                                     "select i.rdb$relation_name || ' ' || coalesce(i.rdb$unique_flag, 0) || ' ' || "
                                     "coalesce(i.rdb$expression_source, '') || ' ' || "
                                     "coalesce((select list(trim(s.rdb$field_name), ',') from rdb$index_segments s "
                                     "where s.rdb$index_name = i.rdb$index_name), '') "
                                     "from rdb$indices i where i.rdb$index_name = ?"),
                                 {name});
        return all;
    };
    const QStringList made = definitions();
    for (const QString& d : made)
        EXPECT_GT(d.size(), d.indexOf(QLatin1Char(' ')) + 1) << "the schema does not make " << d.toStdString();

    db.runIsql(input);
    EXPECT_EQ(definitions(), made);
    QString drops;
    for (const QString& name : names)
        drops += QStringLiteral("drop index %1;\n").arg(name);
    db.runIsql(drops + QStringLiteral("commit;\n") + input + input);
    EXPECT_EQ(definitions(), made);
}

// Stock is the sum of the "alış" and "satış" movements only. The demo
// product 1 has one of each kind the screens write and a count row of
// another kind, whose quantity must stay out of the sum.
TEST(DemoData, StockOfAProductIsItsInAndOutMovements) {
    TestDb db(TestDb::Content::Demo);
    const QString stock = db.scalar(QStringLiteral(
        "select sum(stadet) from stok where stuid = '1' and sttip in ('alış', 'satış')"));
    EXPECT_EQ(stock, QStringLiteral("40"));
    const QString everything = db.scalar(QStringLiteral("select sum(stadet) from stok where stuid = '1'"));
    EXPECT_NE(everything, stock) << "the demo lost its movement of another kind";
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from stok where stuid = '1' and stasfno = 'ILK STOK' "
                                       "and stasid = '0' and sttip = 'alış'")),
              QStringLiteral("1"));
}

// Rows that the screens' edge cases need: a passive product, a firm whose
// name has an apostrophe and Turkish letters (found through a bound value),
// the users of the login.
TEST(DemoData, HoldsTheRowsTheScreensNeed) {
    TestDb db(TestDb::Content::Demo);
    EXPECT_EQ(db.scalar(QStringLiteral("select uad from urunler where uakpas = 'P'")), QStringLiteral("KREMALI BİSKÜVİ"));
    EXPECT_GT(db.scalar(QStringLiteral("select count(*) from urunler where uakpas = 'A'")).toInt(), 40);
    EXPECT_EQ(db.scalar(QStringLiteral("select ciskonto from cari where cfirmaadi = ?"), {QStringLiteral("ALİ'NİN BAKKALI")}),
              QStringLiteral("10"));
    EXPECT_EQ(db.scalar(QStringLiteral("select kulsifre from kul where kulad = 'ADMIN'")), QStringLiteral("1234"));
    for (const char* list : {"GRUP1", "GRUP2", "GRUP3"})
        EXPECT_GT(db.scalar(QStringLiteral("select count(*) from urungrup where ugrupno = ?"), {QString::fromLatin1(list)})
                      .toInt(),
                  0)
            << list;
    // Every product's groups are names from the group lists.
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select count(*) from urunler u where "
                  "not exists (select 1 from urungrup g where g.ugrupno = 'GRUP1' and g.ugrupadi = u.ugrup1) or "
                  "not exists (select 1 from urungrup g where g.ugrupno = 'GRUP2' and g.ugrupadi = u.ugrup2) or "
                  "not exists (select 1 from urungrup g where g.ugrupno = 'GRUP3' and g.ugrupadi = u.ugrup3)")),
              QStringLiteral("0"));
}

// The closed demo sale must look like one the terminal closed: its stock
// postings match its active lines, its account movement its grand total;
// and every line belongs to a header by invoice number (the previous-sales
// join compares the text number with the numeric line key, so a header
// number that is not a number would break it).
TEST(DemoData, SalesDocumentsHangTogether) {
    TestDb db(TestDb::Content::Demo);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sfatdetay d where not exists "
                                       "(select 1 from sbaslik s where s.satfatno = d.sfatbasid)")),
              QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("select satak from sbaslik where satid = 1")), QStringLiteral("K"));
    EXPECT_EQ(db.scalar(QStringLiteral("select -sum(sfatmiktar) from sfatdetay where sfatbasid = 1 and sfatak = 'A'")),
              db.scalar(QStringLiteral("select sum(stadet) from stok where stasfno = '1' and stasid = '1' and sttip = 'satış'")));
    EXPECT_EQ(db.scalar(QStringLiteral("select cast(satgeneltop as numeric(10,2)) from sbaslik where satid = 1")),
              db.scalar(QStringLiteral("select cast(cktutar as numeric(10,2)) from carikart "
                                       "where ckasfid = '1' and ckodtip = 'Alacak' and cktip = 'Satış'")));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sbaslik where satak = 'A' and satfirmaid is not null "
                                       "and satfatno = cast(satid as varchar(10)) and sattipi = 'PEŞİN'")),
              QStringLiteral("2"));
}

// The test server sees the same file, and the test's own attachment (the
// embedded engine) can work on it while the server has it open.
TEST(TestServer, SharesTheDatabaseWithTheEmbeddedEngine) {
    if (!TestDb::serverAvailable())
        GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
    TestDb db(TestDb::Content::Demo);
    data::Connection conn;
    db.configure(conn, true);
    data::Query q(conn);
    q.setSql(QStringLiteral("select cfirmaadi from cari where cid = 1"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("ALİ'NİN BAKKALI"));
    db.exec(QStringLiteral("update cari set cnot = 'embedded' where cid = 1"));
    q.close();
    conn.transaction().commit();
    q.setSql(QStringLiteral("select cnot from cari where cid = 1"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("embedded"));
    conn.disconnect();
}

} // namespace
