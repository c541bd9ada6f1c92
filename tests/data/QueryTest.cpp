// Query objects as the screens rely on them: open, fetch in packets, navigate,
// cached updates, events and the edge cases the screens rely on. Every test
// runs against a real database, embedded and through the test server.

#include <QString>

#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "base/Errors.h"
#include "base/Regional.h"

using data::DatabaseError;
using data::Query;
using data::QueryState;

namespace {

// TEST_P needs a fixture class named like the suite, so a new group of tests needs its line here
// first. The tests share two ways into one database: conn, the connection under test, and db,
// which works outside conn's transaction and so sees what conn wrote only after a commit.
DATA_LAYER_SUITE(QueryOpen);
DATA_LAYER_SUITE(QueryFetch);
DATA_LAYER_SUITE(QueryEdit);
DATA_LAYER_SUITE(QueryApply);
DATA_LAYER_SUITE(QueryEvents);

// Edge case 1: a select that matches no rows opens normally with a count of 0.
TEST_P(QueryOpen, EmptyResultOpensWithCountZero) {
    Query q(conn, QStringLiteral("ib1"));
    int afterOpen = 0, afterScroll = 0;
    q.afterOpen = [&] { ++afterOpen; };
    q.afterScroll = [&] { ++afterScroll; };
    q.setSql(QStringLiteral("select * from stok where stasfno='vumpo'"));
    q.open();
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.state(), QueryState::Browse);
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    // Without rows there is no current row, so the row number is -1 while bof and eof are both
    // true; a loop that runs until eof ends before its first pass.
    EXPECT_EQ(q.recNo(), -1);
    EXPECT_EQ(afterOpen, 1);
    EXPECT_EQ(afterScroll, 0) << "after-scroll runs after Open only when there are rows";
    // The fields are there all the same, and read as null.
    EXPECT_EQ(q.fieldByName(QStringLiteral("stuad")).asString(), QString());
    EXPECT_EQ(q.fieldByName(QStringLiteral("STADET")).asInteger(), 0);
    // There is no row to move to, so eof stays true and after-scroll does not run.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(afterScroll, 0);
}

// Starts from a connection that is not connected and collects the events in a list, so that their
// order is checked as well as their number. The open itself must connect, start the transaction
// and leave the query on row 0.
TEST_P(QueryOpen, OpenConnectsAndPlacesTheFirstRow) {
    seedProducts();
    ASSERT_FALSE(conn.connected());
    Query q(conn);
    std::vector<std::string> events;
    q.beforeOpen = [&] { events.push_back("beforeOpen"); };
    q.afterOpen = [&] { events.push_back("afterOpen"); };
    q.afterScroll = [&] { events.push_back("afterScroll"); };
    q.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    q.open();
    EXPECT_TRUE(conn.connected());
    EXPECT_TRUE(conn.transaction().inTransaction());
    EXPECT_EQ(events, (std::vector<std::string>{"beforeOpen", "afterOpen", "afterScroll"}));
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("UAD")).asString(), QStringLiteral("P1"));
    // Opening an open query does nothing.
    q.open();
    // The second open returns before it runs even before-open, so the list still has its three
    // entries.
    EXPECT_EQ(events.size(), 3u);
}

// The two lookups differ on a missing name: fieldByName throws an AppError that quotes the name as
// it was asked for, while findField returns a null pointer that the caller has to check.
TEST_P(QueryOpen, FieldNotFoundHasTheClassicText) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("select uid, uad from urunler"));
    q.open();
    try {
        q.fieldByName(QStringLiteral("ubarkod"));
        FAIL() << "no error";
    } catch (const tk::AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field not found : \"ubarkod\""));
    }
    EXPECT_EQ(q.findField(QStringLiteral("nope")), nullptr);
    // Names match without regard to case.
    EXPECT_EQ(&q.fieldByName(QStringLiteral("uAd")), &q.fieldByName(QStringLiteral("UAD")));
}

// A failed open must cost nothing but itself: the same Query object takes a correct statement
// afterwards and opens it, with no reconnect or rollback by the caller in between.
TEST_P(QueryOpen, SyntaxErrorCarriesTheServersMessageAndLeavesTheQueryClosed) {
    Query q(conn);
    q.setSql(QStringLiteral("select nothing from nowhere_table"));
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // Firebird folds unquoted names to capitals, so its message says NOWHERE_TABLE although
        // the statement has small letters.
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOWHERE_TABLE"))) << e.message().toStdString();
        EXPECT_NE(e.sqlCode(), 0);
    }
    EXPECT_FALSE(q.active());
    // The connection and transaction go on.
    q.setSql(QStringLiteral("select count(*) from urunler"));
    q.open();
    // No products are seeded in this test, so the count is 0; count(*) still gives one row to read
    // it from.
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

// Values bound as parameters, whatever they contain; :NAME inside literals,
// quoted names and comments is text, not a parameter.
TEST_P(QueryOpen, ParametersCarryApostrophesAndTurkishLetters) {
    db->exec(QStringLiteral("insert into cari (cid, cfirmaadi, ciskonto) values (7, ?, 10)"),
             {QStringLiteral("ALİ'NİN BAKKALI")});
    // Row 8 holds a colon in its text, so that the literal 'x:name' in the statement below has a
    // row to match.
    db->exec(QStringLiteral("insert into cari (cid, cfirmaadi, ciskonto) values (8, 'x:name', 0)"));
    Query q(conn);
    // Only :ad is a parameter here. Were the marks in the block comment, the line comment and the
    // literal taken as well, the list would hold three names: NOTAPARAM, AD and NAME. The line
    // feeds matter too, since the one after the -- comment ends it; without it the second
    // condition and the ordering would be part of the comment.
    q.setSql(QStringLiteral("select cid, cfirmaadi /* :notaparam */ from cari\n"
                            "where cfirmaadi = :ad -- and cid = :notaparam either\n"
                            "or cfirmaadi = 'x:name'\n"
                            "order by cid"));
    ASSERT_EQ(q.params().size(), 1u);
    // The name is kept in capitals, yet the lookup on the next line finds it in small letters.
    EXPECT_EQ(q.params()[0].name(), QStringLiteral("AD"));
    q.paramByName(QStringLiteral("ad")).setAsString(QStringLiteral("ALİ'NİN BAKKALI"));
    q.open();
    // Row 7 matches the bound value with its apostrophe and row 8 matches the literal; the
    // ordering by cid makes 7 the first.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("cid")).asInteger(), 7);
    EXPECT_EQ(q.fieldByName(QStringLiteral("cfirmaadi")).asString(), QStringLiteral("ALİ'NİN BAKKALI"));
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("cfirmaadi")).asString(), QStringLiteral("x:name"));
    EXPECT_THROW(q.paramByName(QStringLiteral("notaparam")), DatabaseError);
}

// The marks :k and :K are one name, so the list has one entry and its value goes to both places.
// K3 is the code of product 3, which is the one row found.
TEST_P(QueryOpen, ParameterUsedTwiceTakesOneValue) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("select uid from urunler where ukod = :k or ubarkod = :K"));
    ASSERT_EQ(q.params().size(), 1u);
    q.paramByName(QStringLiteral("k")).setAsString(QStringLiteral("K3"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).asInteger(), 3);
}

// The server describes the value of `col = ?` or `col like ?` with the
// column's own length; a longer text must still be compared whole, finding
// what it matches, never cut to the column's length nor refused.
TEST_P(QueryOpen, ATextLongerThanTheColumnItIsComparedWithFindsWhatItMatches) {
    seedProducts();
    db->exec(QStringLiteral("insert into kul (kulid, kulad, kulsifre, kulekran) values (1, 'ADMIN', '1234', 'E')"));
    // The doubled backslash is C++ writing; the server reads escape '\'.
    const QString like = QStringLiteral(" like :v escape '\\'");
    // The row counts show whether a value was cut. ADMINX cut to five characters would be ADMIN
    // and find a row, so it must give 0. ADMIN followed by 300 blanks gives 1, because SQL pads
    // the shorter text with blanks before it compares. The pattern of 30 percent signs and
    // 869000000003% has 43 characters and still matches, as a run of percent signs matches what
    // one does. 20000 times U+015F is 40000 bytes in UTF-8, more than a varchar can hold.
    struct Case {
        const char* what;
        QString sql;
        QString value;
        int rows;
    } cases[] = {
        {"one more than varchar(5), matching if cut", QStringLiteral("select kulid from kul where kulad = :v"),
         QStringLiteral("ADMINX"), 0},
        {"300 characters", QStringLiteral("select kulid from kul where kulad = :v"), QString(300, QLatin1Char('A')),
         0},
        {"trailing blanks still equal", QStringLiteral("select kulid from kul where kulad = :v"),
         QStringLiteral("ADMIN") + QString(300, QLatin1Char(' ')), 1},
        {"char(1)", QStringLiteral("select kulid from kul where kulekran = :v"), QStringLiteral("EE"), 0},
        {"Turkish letters past the length", QStringLiteral("select kulid from kul where kulad = :v"),
         QStringLiteral("ADMİNİŞ"), 0},
        {"like on varchar(20), used twice, 21 characters",
         QStringLiteral("select uid from urunler where ubarkod") + like + QStringLiteral(" or obrk2") + like,
         QStringLiteral("%869000000000100000000%"), 0},
        {"like pattern longer than the column that matches",
         QStringLiteral("select uid from urunler where ubarkod") + like + QStringLiteral(" or obrk2") + like,
         QString(30, QLatin1Char('%')) + QStringLiteral("869000000003%"), 1},
        {"long text beside a short one, past the index key size",
         QStringLiteral("select uid from urunler where ukod = :k and ubarkod = :v"), QString(5000, QLatin1Char('8')),
         0},
        {"longer than any varchar, on an indexed column", QStringLiteral("select uid from urunler where ubarkod = :v"),
         QString(20000, QChar(0x15F)), 0},
        {"longer than any varchar, as a like pattern", QStringLiteral("select uid from urunler where ubarkod like :v"),
         QString(40000, QLatin1Char('8')), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Query q(conn);
        q.setSql(c.sql);
        // Only one statement has :k, and paramByName throws for a name the statement lacks, hence
        // the test. There the short K3 is bound beside a text of 5000 characters, so the handling
        // of the long value must not disturb its neighbour.
        if (c.sql.contains(QLatin1String(":k")))
            q.paramByName(QStringLiteral("k")).setAsString(QStringLiteral("K3"));
        q.paramByName(QStringLiteral("v")).setAsString(c.value);
        EXPECT_NO_THROW(q.open());
        EXPECT_EQ(q.recordCount(), c.rows);
        // The same query with a text that fits runs as before.
        q.close();
        // The query has just run with the long text, so this also shows that nothing arranged for
        // that value is left over for the next open.
        q.paramByName(QStringLiteral("v")).setAsString(QStringLiteral("x"));
        EXPECT_NO_THROW(q.open());
    }

    // Writing a text too long for its column still fails, in a statement's
    // set list as in its values.
    Query w(conn);
    // A parameter that is compared may be longer than the column, one that is stored may not.
    // kulad takes five characters and ADMINXY has seven, so the server must raise its truncation
    // error and the text must not be shortened to fit.
    w.setSql(QStringLiteral("update kul set kulad = :v where kulid = 1"));
    w.paramByName(QStringLiteral("v")).setAsString(QStringLiteral("ADMINXY"));
    try {
        w.execSql();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("truncation"))) << e.message().toStdString();
    }
    EXPECT_THROW(conn.executeImmediate(QStringLiteral("insert into kul (kulid, kulad) values (2, ?)"),
                                       {QStringLiteral("ADMINXY")}),
                 DatabaseError);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from kul where kulad <> 'ADMIN'")), QStringLiteral("0"));
}

TEST_P(QueryOpen, ParameterValuesOfEveryKind) {
    seedProducts();
    Query q(conn);
    // Each value is given in a kind other than its column's plain one or through the regional
    // format, and the binding has to convert it: the text 2 for a bigint, the text 2,25 for a
    // floating-point price, an integer for the tax column.
    q.setSql(QStringLiteral("select uid from urunler where uid = :id and usonsatfiy > :price and ukdvmatrah = :kdv"));
    q.paramByName(QStringLiteral("id")).setAsString(QStringLiteral("2"));       // text into a bigint
    q.paramByName(QStringLiteral("price")).setAsString(QStringLiteral("2,25")); // regional decimal comma
    q.paramByName(QStringLiteral("kdv")).setAsInteger(18);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    q.close();
    // The price of product 2 lies between the two bounds: above 2,25, which found it, and not
    // above 2.75, which must not.
    q.paramByName(QStringLiteral("price")).setAsFloat(2.75);
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    q.close();
    q.paramByName(QStringLiteral("price")).clear();  // null: nothing compares
    // A comparison with null is neither true nor false in SQL, and a row is kept only when its
    // condition is true. A cleared parameter therefore opens normally with no rows and is not an
    // error.
    q.open();
    EXPECT_EQ(q.recordCount(), 0);

    // A parameter the server sees only as "is null" takes any value too.
    Query any(conn);
    // The name stands twice but is one parameter. Left unset it is null, so the first condition
    // holds for each of the five products and the count is 5. Set to P2, only the comparison of
    // names can hold and the count is 1.
    any.setSql(QStringLiteral("select count(*) from urunler where :ad is null or uad = :ad"));
    any.open();
    EXPECT_EQ(any.field(0).asInteger(), 5);
    any.close();
    any.paramByName(QStringLiteral("ad")).setAsString(QStringLiteral("P2"));
    any.open();
    EXPECT_EQ(any.field(0).asInteger(), 1);
    any.close();
    // Dates as the device writes them, or as QDate.
    db->exec(QStringLiteral("update urunler set ustkgtar = '2024-03-05' where uid = 2"));
    any.setSql(QStringLiteral("select uid from urunler where ustkgtar = :d"));
    // The column holds 2024-03-05. The text is read day first, so it means 5 March and not 3 May,
    // and the QDate below names the same day.
    any.paramByName(QStringLiteral("d")).setAsString(QStringLiteral("05.03.2024"));
    any.open();
    EXPECT_EQ(any.field(0).asInteger(), 2);
    any.close();
    any.paramByName(QStringLiteral("d")).setAsDate(QDate(2024, 3, 5));
    any.open();
    EXPECT_EQ(any.recordCount(), 1);
}

// The sales list reads the current header after setting the query's new SQL.
TEST_P(QueryOpen, SettingSqlOfAnOpenQueryKeepsItsRows) {
    seedProducts();
    Query q(conn);
    int closes = 0;
    q.afterClose = [&] { ++closes; };
    q.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    q.open();
    q.next();
    // clearSql and addSql change only the text for the next open. The open result keeps its rows,
    // its position on the second row and its state, and no close event runs.
    q.clearSql();
    q.addSql(QStringLiteral("select uid, uad from urunler"));
    q.addSql(QStringLiteral("where uid = 5"));
    EXPECT_TRUE(q.active());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P2"));
    // The move still goes through the old result to P3; the new text would have held product 5
    // alone.
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P3"));
    q.close();
    EXPECT_EQ(closes, 1);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P5"));
    // addSql joins its parts with a line feed, which keeps the table name and the word where
    // apart.
    EXPECT_EQ(q.sqlText(), QStringLiteral("select uid, uad from urunler\nwhere uid = 5"));
}

// The product card reads the record count after closing its query.
TEST_P(QueryOpen, RecordCountIsKeptAfterClose) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("select * from urunler where uid <= 4"));
    q.open();
    EXPECT_EQ(q.recordCount(), 4);
    q.close();
    EXPECT_FALSE(q.active());
    // The count outlives the rows: it stays at 4 through the close and is replaced when the next
    // open has a result of its own, here 0.
    EXPECT_EQ(q.recordCount(), 4);
    q.setSql(QStringLiteral("select * from urunler where uid = 0"));
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
}

// The query is closed three times, once before it was ever opened, but only the close that ends an
// open result runs the events. Each counter therefore finishes at 1.
TEST_P(QueryOpen, CloseOfAClosedQueryRunsNoEvent) {
    Query q(conn);
    int before = 0, after = 0;
    q.beforeClose = [&] { ++before; };
    q.afterClose = [&] { ++after; };
    q.close();
    EXPECT_EQ(before + after, 0);
    q.setSql(QStringLiteral("select * from kul"));
    q.open();
    q.close();
    q.close();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

// A delete gives no result set, so open refuses it and the query stays closed; execSql is the call
// for such statements. A query without any text is refused in the same way.
TEST_P(QueryOpen, OpeningAStatementThatIsNoSelectFails) {
    Query q(conn);
    q.setSql(QStringLiteral("delete from kul where kulid = 0"));
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_FALSE(q.active());
    Query empty(conn);
    EXPECT_THROW(empty.open(), DatabaseError);
}

// Edge case 4 and fetching further packets as the current row moves.
TEST_P(QueryFetch, PacketOfThreeOverFiveRows) {
    seedProducts();
    Query q(conn);
    q.packetSize = 3;
    q.setSql(QStringLiteral("select uid from urunler order by uid"));
    // Connecting before the counters are reset keeps the round trips of the connect out of the
    // figures, so what follows is counted from the query's own open.
    conn.connect();
    conn.resetRoundTrips();
    q.open();
    // While rows are outstanding, recordCount is the number fetched so far and not the size of the
    // result: 3 of 5 after one fetch. A caller that needs the full count has to look at allFetched
    // first.
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_FALSE(q.allFetched());
    EXPECT_EQ(conn.roundTrips().fetch, 1u);
    std::vector<qint64> seen;
    int scrolls = 0;
    q.afterScroll = [&] { ++scrolls; };
    // The move from the third row to the fourth needs the second packet, and next on the fifth row
    // finds nothing more and sets eof. The scroll counter was set after the open, so it counts
    // just the four moves between the five rows, and the step that meets the end adds none.
    while (!q.eof()) {
        seen.push_back(q.field(0).asInteger());
        q.next();
    }
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(scrolls, 4);
    // Two packets, and the table's key looked up once for the connection:
    // the second page, ordered by it, is read by key.
    EXPECT_EQ(conn.roundTrips().fetch, 3u);
    // Next at the last row sets end-of-rows and stays.
    EXPECT_EQ(q.recNo(), 4);
    q.next();
    EXPECT_EQ(q.recNo(), 4);
    EXPECT_EQ(scrolls, 4);
}

TEST_P(QueryFetch, LastFetchesEverythingFirstGoesBack) {
    seedProducts();
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid from urunler order by uid"));
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    // last has to read everything before it can know which row is the last, so the count goes from
    // 2 to 5 and eof is true with product 5 current.
    q.last();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 5);
    q.prior();
    EXPECT_EQ(q.field(0).asInteger(), 4);
    EXPECT_FALSE(q.eof());
    q.first();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.field(0).asInteger(), 1);
    // prior on the first row stays at row 0 with bof still true, as next does at the other end.
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 0);
    // Rows count from 0, so 3 is the fourth row. A number past the end is brought back to the last
    // row: 99 ends at row 4 with eof set, as last does.
    q.moveTo(3);
    EXPECT_EQ(q.field(0).asInteger(), 4);
    q.moveTo(99);
    EXPECT_EQ(q.recNo(), 4);
    EXPECT_TRUE(q.eof());
}

TEST_P(QueryFetch, MoveToFetchesAsNeededAndRowValuesServeGrids) {
    seedProducts();
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid, uad, usonsatfiy from urunler order by uid"));
    q.open();
    // Row 4 lies beyond the first packet, so moveTo fetches until it holds that row: with packets
    // of two the count goes 2, 4 and then 5.
    q.moveTo(4);
    EXPECT_EQ(q.recordCount(), 5);
    // rowValue and rowText take a row and a column, both from 0. Row 2, column 2 is the price of
    // product 3, written 3,5 with the regional decimal comma. A row that does not exist gives an
    // invalid QVariant and no error, so a caller may ask past the end.
    EXPECT_EQ(q.rowValue(0, 1).toString(), QStringLiteral("P1"));
    EXPECT_EQ(q.rowText(2, 2), QStringLiteral("3,5"));
    EXPECT_FALSE(q.rowValue(9, 0).isValid());
    // With all rows in there is nothing left to bring, which fetchPacket reports by returning
    // false.
    EXPECT_FALSE(q.fetchPacket());
}

TEST_P(QueryFetch, PacketSizeZeroFetchesAll) {
    seedProducts();
    Query q(conn);
    // Zero does not mean a packet of no rows but one without a limit: the open reads to the end,
    // and allFetched is true before any move.
    q.packetSize = 0;
    q.setSql(QStringLiteral("select uid from urunler"));
    q.open();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_TRUE(q.allFetched());
}

TEST_P(QueryFetch, RefreshKeepsThePositionAndShowsNewRows) {
    seedProducts();
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    q.open();
    q.moveTo(3);
    ASSERT_EQ(q.recordCount(), 4);
    db->exec(QStringLiteral("update urunler set uad = 'changed' where uid = 4"));
    // refresh runs the query again and goes back to the same row number, so it must fetch past the
    // first packet of two to reach row 3. How many rows it holds beyond that row is left open,
    // hence the check for at least 4.
    q.refresh();
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_GE(q.recordCount(), 4);
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("changed"));
    // Only product 1 remains, so row 3 no longer exists and the refresh has to settle on row 0,
    // the only one there is.
    db->exec(QStringLiteral("delete from urunler where uid > 1"));
    q.refresh();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.recNo(), 0);
}

// A page is read on the result as it was opened, whatever the screen set
// meanwhile for its next open.
TEST_P(QueryFetch, LaterPagesReadTheResultAsItWasOpened) {
    seedProducts();
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid from urunler where uid > :from order by uid"));
    q.param("from").setValue(0);
    q.open();
    // The commit falls between the first page and the rest. The pages after it are read later than
    // the open and must still use the statement and the value of that open.
    conn.transaction().commitKeepingRows();
    q.param("from").setValue(3);
    // The value is set both before and after the new text, so that neither order of the two calls
    // can reach the open result. Taken over by a later page, the 3 would leave out product 3 and
    // desc would turn the order round.
    q.setSql(QStringLiteral("select uid from urunler where uid > :from order by uid desc"));
    q.param("from").setValue(3);
    std::vector<qint64> seen;
    // The loop starts on the two rows already held and fetches the others as next needs them; 1 to
    // 5 in order means that each page came from the statement as it was opened.
    for (q.first(); !q.eof(); q.next())
        seen.push_back(q.field(0).asInteger());
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 3, 4, 5}));
}

// Edge case 2: nulls read as empty text and as 0.
TEST_P(QueryFetch, NullsReadAsEmptyAndZero) {
    db->exec(QStringLiteral("insert into urunler (uid) values (1)"));
    Query q(conn);
    q.setSql(QStringLiteral("select uad, usonsatfiy, ukdvmatrah, ustkgtar, uid from urunler"));
    q.open();
    auto& uad = q.fieldByName(QStringLiteral("uad"));
    auto& price = q.fieldByName(QStringLiteral("usonsatfiy"));
    auto& kdv = q.fieldByName(QStringLiteral("ukdvmatrah"));
    auto& date = q.fieldByName(QStringLiteral("ustkgtar"));
    // The typed readers cannot tell a null from a real 0 or an empty text. A caller to whom the
    // difference matters has to ask isNull, or look at value(), which is an invalid QVariant for a
    // null.
    EXPECT_TRUE(uad.isNull());
    EXPECT_EQ(uad.asString(), QString());
    EXPECT_EQ(uad.asInteger(), 0);
    EXPECT_EQ(price.asFloat(), 0.0);
    EXPECT_EQ(price.asString(), QString());
    EXPECT_EQ(price.asCurrency(), 0.0);
    EXPECT_EQ(kdv.asInteger(), 0);
    EXPECT_EQ(kdv.asFloat(), 0.0);
    // There is no date that could stand for nothing, so a null gives an invalid QDate, which the
    // caller must check before using it.
    EXPECT_FALSE(date.asDate().isValid());
    EXPECT_EQ(date.asString(), QString());
    EXPECT_FALSE(kdv.value().isValid());
    EXPECT_EQ(q.fieldByName(QStringLiteral("uid")).asInteger(), 1);
}

TEST_P(QueryFetch, ColumnTypesReadAsTheirValues) {
    // The id 9000000000 is beyond 32 bits, so it shows that a bigint is read whole.
    db->exec(QStringLiteral("insert into urunler (uid, uad, usonsatfiy, ukdvmatrah, ustkgtar, ukdvdahilmi) "
                            "values (9000000000, 'Çay şekeri ğüı', 12.5, 8, '2024-03-05', 'E')"));
    db->exec(QStringLiteral("insert into kul (kulid, kulad, kulekran) values (1, 'ADMIN', 'E')"));
    Query q(conn);
    // The casts give one row with a column of each type to be read, without a table made for it.
    // The cross join adds the char(1) column of kul and keeps the result at one row, because kul
    // has just one.
    q.setSql(QStringLiteral(
        "select u.uid, u.uad, u.usonsatfiy, u.ukdvmatrah, u.ustkgtar, cast(u.usonsatfiy as numeric(10,2)) as tutar,"
        " cast(u.ustkgtar as varchar(10)) as tarih, k.kulekran, cast('2024-03-05 13:14:15' as timestamp) as zaman,"
        " cast('13:14:15' as time) as saat, true as dogru, cast('uzun metin' as blob sub_type text) as notlar,"
        " 1 as uid from urunler u cross join kul k"));
    q.open();
    using data::FieldType;
    // Two columns are called uid. The lookup takes the first of them, so the value is 9000000000
    // and not the 1 of the last column.
    auto& uid = q.fieldByName(QStringLiteral("uid"));
    EXPECT_EQ(uid.dataType(), FieldType::Integer);
    EXPECT_EQ(uid.value().toLongLong(), 9000000000LL);
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).dataType(), FieldType::Text);
    // The size is the column's length in characters, 100, and not the number of bytes its
    // character set may need.
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).size(), 100);
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("Çay şekeri ğüı"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("usonsatfiy")).dataType(), FieldType::Float);
    EXPECT_EQ(q.fieldByName(QStringLiteral("usonsatfiy")).asFloat(), 12.5);
    EXPECT_EQ(q.fieldByName(QStringLiteral("usonsatfiy")).asString(), QStringLiteral("12,5"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ukdvmatrah")).asString(), QStringLiteral("8"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ustkgtar")).dataType(), FieldType::Date);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ustkgtar")).asDate(), QDate(2024, 3, 5));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ustkgtar")).asString(), QStringLiteral("05.03.2024"));
    auto& tutar = q.fieldByName(QStringLiteral("tutar"));
    EXPECT_EQ(tutar.dataType(), FieldType::Float);
    // Firebird holds a numeric(10,2) as a whole number with a scale, 12.50 as 1250 with scale -2.
    // The field gives the scale as a positive 2 and the value already divided.
    EXPECT_EQ(tutar.scale(), 2);
    EXPECT_EQ(tutar.asFloat(), 12.5);
    EXPECT_EQ(q.fieldByName(QStringLiteral("tarih")).asString(), QStringLiteral("2024-03-05"));
    // Fixed text comes without its padding.
    EXPECT_EQ(q.fieldByName(QStringLiteral("kulekran")).asString(), QStringLiteral("E"));
    auto& zaman = q.fieldByName(QStringLiteral("zaman"));
    EXPECT_EQ(zaman.dataType(), FieldType::Timestamp);
    EXPECT_EQ(zaman.value().toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15)));
    EXPECT_EQ(zaman.asString(), QStringLiteral("05.03.2024 13:14:15"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("saat")).value().toTime(), QTime(13, 14, 15));
    EXPECT_EQ(q.fieldByName(QStringLiteral("dogru")).dataType(), FieldType::Boolean);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("dogru")).value().toBool());
    EXPECT_EQ(q.fieldByName(QStringLiteral("notlar")).asString(), QStringLiteral("uzun metin"));
    // A second column of the same name gets a suffix.
    EXPECT_EQ(q.field(12).fieldName(), QStringLiteral("UID_1"));
    EXPECT_EQ(q.field(12).asInteger(), 1);
}

TEST_P(QueryEdit, WritingNeedsEditOrInsertState) {
    seedProducts();
    Query q(conn, QStringLiteral("ib1"));
    q.setSql(QStringLiteral("select * from urunler order by uid"));
    q.open();
    try {
        // An opened query is in the browse state, in which a field refuses to be written. The
        // caller has to call edit, insert or append first.
        q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const tk::AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not in an edit or insert state"))) << e.message().toStdString();
    }
    q.edit();
    EXPECT_EQ(q.state(), QueryState::Edit);
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("x"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("x"));
    // cancel gives up the edited values of the row, so the text is P1 again and nothing waits for
    // applyUpdates.
    q.cancel();
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P1"));
    EXPECT_FALSE(q.updatesPending());
}

// The four calls that could change rows all throw and leave the query in the browse state, so a
// refused call never ends halfway into an edit.
TEST_P(QueryEdit, ReadOnlyQueriesRefuseEditing) {
    seedProducts();
    Query q(conn);
    q.readOnly = true;
    q.setSql(QStringLiteral("select * from urunler"));
    q.open();
    EXPECT_THROW(q.edit(), tk::AppError);
    EXPECT_THROW(q.insert(), tk::AppError);
    EXPECT_THROW(q.append(), tk::AppError);
    EXPECT_THROW(q.deleteRow(), tk::AppError);
    EXPECT_EQ(q.state(), QueryState::Browse);
}

// A number the column cannot hold, or a text of blanks, is refused when it
// is written, with the conversion text, and the field keeps its value:
// nothing is left pending for the server to refuse at apply.
// A price typed into a field takes "," or "." as its decimal separator
// under any locale, so the screens' ",5" buttons work under C as under
// Turkish settings; a thousands group or two separators are refused.
TEST_P(QueryEdit, TypedNumbersTakeEitherSeparatorUnderEveryLocale) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("select usonsatfiy from urunler where uid = 1"));
    q.open();
    q.edit();
    // The regional settings belong to the whole program. The destructor puts the Turkish ones back
    // however the test ends, also when a call throws; otherwise later tests that expect a decimal
    // comma would run under the locale that was set last.
    struct Restore {
        ~Restore() { tk::setRegional(tk::RegionalSettings::turkish()); }
    } restore;
    for (const char* locale : {"C", "en_US", "de_DE", "tr_TR"}) {
        SCOPED_TRACE(locale);
        tk::setRegional(tk::RegionalSettings::fromLocale(QLocale(QString::fromLatin1(locale))));
        // The decimal sign is the point under C and en_US and the comma under de_DE and tr_TR.
        // Both texts must read as 12.5 under all four, and the other sign must not be taken for a
        // thousands separator, which would give 125.
        data::Field& price = q.fieldByName(QStringLiteral("usonsatfiy"));
        for (const char* typed : {"12,5", "12.5"}) {
            price.setAsString(QString::fromLatin1(typed));
            EXPECT_EQ(price.asFloat(), 12.5) << typed;
        }
        EXPECT_THROW(price.setAsString(QStringLiteral("12,5.5")), tk::ConversionError);
    }
    q.cancel();
}

TEST_P(QueryEdit, NumbersOutsideTheColumnAndBlanksAreConversionErrors) {
    seedProducts();
    Query q(conn);
    // The casts make columns with narrow ranges from the product's own values, so limits can be
    // tried that the table's columns do not have.
    q.setSql(QStringLiteral("select uid, ukdvmatrah, usonsatfiy, ustkgtar, cast(uid as smallint) as small, "
                            "cast(usonsatfiy as numeric(9,2)) as money, cast(usonsatfiy as numeric(10,2)) price "
                            "from urunler where uid = 1"));
    q.open();
    q.edit();
    // The limits come mostly as neighbours. A 32-bit integer takes 2147483647 and -2147483648 but
    // not -2147483649; a smallint ends at 32767, so 32768 is refused and -32768 is not.
    // numeric(10,2) leaves eight digits before the comma, so 99999999,99 is stored and 100000000
    // refused. The kind is the word that ends the message.
    struct Case {
        const char* field;
        QString text;
        const char* kind;  // empty: accepted
    } cases[] = {
        {"ukdvmatrah", QStringLiteral("3000000000"), "integer"},
        {"ukdvmatrah", QStringLiteral("-2147483649"), "integer"},
        {"ukdvmatrah", QStringLiteral("2147483647"), ""},
        {"ukdvmatrah", QStringLiteral("-2147483648"), ""},
        {"small", QStringLiteral("32768"), "integer"},
        {"small", QStringLiteral("-32768"), ""},
        // Seven digits before the point, as declared, although the storage
        // would hold 21474836,47; a scanned barcode is no price.
        {"money", QStringLiteral("10000000"), "float"},
        {"money", QStringLiteral("9999999,99"), ""},
        {"money", QStringLiteral("-9999999,99"), ""},
        {"price", QStringLiteral("8690000000000"), "float"},
        {"price", QStringLiteral("100000000"), "float"},
        {"price", QStringLiteral("99999999,99"), ""},
        {"ukdvmatrah", QStringLiteral("   "), "integer"},
        {"usonsatfiy", QStringLiteral("  "), "float"},
        {"ustkgtar", QStringLiteral(" "), "date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text.toStdString() + "\"");
        data::Field& f = q.fieldByName(QString::fromLatin1(c.field));
        // The value is taken anew for each case, because an accepted case changes the field for
        // those after it. When the blank text is tried on ukdvmatrah, the value to be kept is the
        // -2147483648 accepted before, not the one read from the server.
        const QVariant before = f.value();
        if (!*c.kind) {
            EXPECT_NO_THROW(f.setAsString(c.text));
            EXPECT_EQ(f.asString(), c.text);
            continue;
        }
        try {
            f.setAsString(c.text);
            ADD_FAILURE() << "no error";
        } catch (const tk::ConversionError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("\"%1\" is not a valid %2").arg(c.text, QLatin1String(c.kind)));
        }
        EXPECT_EQ(f.value(), before);
    }
    auto& kdv = q.fieldByName(QStringLiteral("ukdvmatrah"));
    kdv.setAsInteger(18);
    // The setters for numbers keep to the same range as typed text: 3000000000 is refused as an
    // integer and as a float, and the 18 stays.
    EXPECT_THROW(kdv.setAsInteger(3000000000LL), tk::ConversionError);
    EXPECT_THROW(kdv.setAsFloat(3e9), tk::ConversionError);
    EXPECT_EQ(kdv.asInteger(), 18);
    q.cancel();
    EXPECT_FALSE(q.updatesPending());
}

// Writing text into numbers and dates: the device's regional settings
// (Turkish in the tests), the classic error texts, the value kept.
TEST_P(QueryEdit, ConversionErrorsKeepTheValue) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("select uid, ukdvmatrah, usonsatfiy, ustkgtar, uad from urunler where uid = 1"));
    q.open();
    q.edit();
    auto& kdv = q.fieldByName(QStringLiteral("ukdvmatrah"));
    auto& price = q.fieldByName(QStringLiteral("usonsatfiy"));
    auto& date = q.fieldByName(QStringLiteral("ustkgtar"));
    try {
        kdv.setAsString(QStringLiteral("abc"));
        FAIL() << "no error";
    } catch (const tk::ConversionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"abc\" is not a valid integer"));
    }
    EXPECT_EQ(kdv.asInteger(), 18);
    try {
        price.setAsString(QStringLiteral("1.5x"));
        FAIL() << "no error";
    } catch (const tk::ConversionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"1.5x\" is not a valid float"));
    }
    EXPECT_EQ(price.asFloat(), 1.5);
    try {
        date.setAsString(QStringLiteral("32.13.2024"));
        FAIL() << "no error";
    } catch (const tk::ConversionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"32.13.2024\" is not a valid date"));
    }
    EXPECT_TRUE(date.isNull());
    try {
        // 12,5 is a valid number under these settings but not a whole one, so the integer column
        // refuses the text. Only a value that comes in through setAsFloat is rounded, as further
        // down.
        kdv.setAsString(QStringLiteral("12,5"));
        FAIL() << "no error";
    } catch (const tk::ConversionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"12,5\" is not a valid integer"));
    }

    price.setAsString(QStringLiteral("12,75"));
    EXPECT_EQ(price.asFloat(), 12.75);
    EXPECT_EQ(price.asString(), QStringLiteral("12,75"));
    // Blanks around a number are ignored, so this is 8; a text of nothing but blanks is refused
    // instead.
    kdv.setAsString(QStringLiteral(" 8 "));
    EXPECT_EQ(kdv.asInteger(), 8);
    date.setAsString(QStringLiteral("05.03.2024"));
    EXPECT_EQ(date.asDate(), QDate(2024, 3, 5));
    // Empty text makes numbers and dates null; a text column keeps "".
    kdv.setAsString(QString());
    price.setAsString(QStringLiteral(""));
    date.setAsString(QString());
    EXPECT_TRUE(kdv.isNull());
    EXPECT_TRUE(price.isNull());
    EXPECT_TRUE(date.isNull());
    auto& uad = q.fieldByName(QStringLiteral("uad"));
    uad.setAsString(QString());
    EXPECT_FALSE(uad.isNull());
    // Numbers written into a text column use the device's format.
    uad.setAsFloat(3.25);
    EXPECT_EQ(uad.asString(), QStringLiteral("3,25"));
    // The text 3,25 is read back by the same settings that wrote it, so the number survives the
    // way through a text column.
    EXPECT_EQ(uad.asFloat(), 3.25);
    uad.setAsInteger(42);
    EXPECT_EQ(uad.asInteger(), 42);
    // Float into integer rounds.
    kdv.setAsFloat(7.6);
    EXPECT_EQ(kdv.asInteger(), 8);
    price.setValue(QVariant(5));
    EXPECT_EQ(price.asFloat(), 5.0);
    q.post();
    q.applyUpdates();
    conn.transaction().commit();
    // The stored row holds the last value given to each field: 8 from the rounded 7.6, 5 from
    // setValue and 42 from setAsInteger. None of the values written before them, or the refused
    // ones, reaches the table. The zeros are the server's own way of turning a double precision
    // value into text.
    EXPECT_EQ(db->scalar(QStringLiteral("select ukdvmatrah || '/' || usonsatfiy || '/' || uad from urunler where uid = 1")),
              QStringLiteral("8/5.000000000000000/42"));
}

// A text is stored whole or refused, by the name the screen gives the
// column; the length counts characters, as the server does.
TEST_P(QueryEdit, TextLongerThanTheColumnIsRefusedByItsLabel) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("select uid, ukod, uad from urunler where uid = 1"));
    // The label is given before the open, when the result has no columns yet, so the query has to
    // keep it until there is a field to use it.
    q.setDisplayLabel(QStringLiteral("UAD"), QStringLiteral("Ürün Adı"));
    q.open();
    q.edit();
    // These 100 letters are 200 bytes in UTF-8. A length check that counted bytes would refuse a
    // text that just fills the column.
    const QString name100 = QString(100, QChar(0x015E));  // 'Ş', two bytes each
    // Each column is tried at its limit and then one character over: 10 and 11 for ukod, 100 and
    // 101 for uad. No label is set for ukod, so its message falls back to the column name. In each
    // pair the refused text comes second and must leave the full-length text of the case before it
    // in the field.
    struct Case {
        const char* field;
        QString text;
        QString refusal;  // empty: stored whole
    } cases[] = {
        {"ukod", QStringLiteral("ABCDEFGHIJ"), {}},
        {"ukod", QStringLiteral("ABCDEFGHIJK"), QStringLiteral("UKOD en fazla 10 karakter olabilir..")},
        {"uad", name100, {}},
        {"uad", name100 + QLatin1Char('X'), QStringLiteral("Ürün Adı en fazla 100 karakter olabilir..")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        data::Field& f = q.fieldByName(QString::fromLatin1(c.field));
        const QString before = f.asString();
        try {
            f.setAsString(c.text);
            EXPECT_TRUE(c.refusal.isEmpty());
            EXPECT_EQ(f.asString(), c.text);
        } catch (const tk::ConversionError& e) {
            EXPECT_EQ(e.message(), c.refusal);
            EXPECT_EQ(f.asString(), before);
        }
    }
    q.post();
    // updateSql is read when the updates are applied, so it can still be set after the row was
    // posted.
    q.updateSql = QStringLiteral("update urunler set ukod = :ukod, uad = :uad where uid = :old_uid");
    q.applyUpdates();
    conn.transaction().commit();
    EXPECT_EQ(db->scalar(QStringLiteral("select uad from urunler where uid = 1")), name100);
}

TEST_P(QueryEdit, InsertAppendCancelAndDeleteMoveTheRows) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    q.open();
    q.moveTo(2);
    // insert puts the new row at the place of the current one: the row number stays 2 and P3 moves
    // down by one. cancel takes the new row out again, which brings P3 back to row 2.
    q.insert();
    EXPECT_EQ(q.state(), QueryState::Insert);
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("uad")).isNull());
    q.cancel();
    EXPECT_EQ(q.state(), QueryState::Browse);
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P3"));
    EXPECT_EQ(q.recordCount(), 5);

    // append adds after the last row instead, so the new one is row 5 behind rows 0 to 4, and eof
    // is true.
    q.append();
    EXPECT_EQ(q.recNo(), 5);
    EXPECT_TRUE(q.eof());
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("P6"));
    // Moving away posts a changed row.
    q.first();
    EXPECT_EQ(q.state(), QueryState::Browse);
    EXPECT_EQ(q.recordCount(), 6);
    EXPECT_TRUE(q.updatesPending());
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P6"));

    // An unchanged insert is dropped when the row moves.
    q.insert();
    q.first();
    EXPECT_EQ(q.recordCount(), 6);

    q.first();
    q.deleteRow();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P2"));
    // Two changes are pending here, the posted P6 and the deletion of P1. Undoing both removes one
    // row and brings one back, so the count is 5 before and after; the P1 found on the first row
    // is what shows that the deletion was undone.
    q.cancelUpdates();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_FALSE(q.updatesPending());
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P1"));
}

TEST_P(QueryEdit, EditOfAnEmptyResultAppends) {
    Query q(conn);
    q.setSql(QStringLiteral("select * from stok where stid = 0"));
    q.open();
    // There is no row to edit, so edit starts a new one and the state is Insert. deleteRow has no
    // such way out and throws on an empty result.
    q.edit();
    EXPECT_EQ(q.state(), QueryState::Insert);
    EXPECT_EQ(q.recNo(), 0);
    q.cancel();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_THROW(q.deleteRow(), tk::AppError);
}

// Edge case 3: posting without applying and committing leaves the database
// unchanged; closing the query then discards the change.
TEST_P(QueryApply, PostWithoutApplyLeavesTheDatabaseUnchanged) {
    Query q(conn);
    q.setSql(QStringLiteral("select * from stok where stasfno='vumpo'"));
    // The parameters are named after the fields of the query. applyUpdates fills them from each
    // new row, so a column missing from this statement does not reach the table.
    q.insertSql = QStringLiteral(
        "insert into stok (stuid, stuad, sttip, stadet, stasfno) values (:stuid, :stuad, :sttip, :stadet, :stasfno)");
    q.open();
    int inserts = 0, posts = 0;
    q.afterInsert = [&] { ++inserts; };
    q.afterPost = [&] { ++posts; };
    q.insert();
    q.fieldByName(QStringLiteral("stuid")).setAsString(QStringLiteral("1"));
    q.fieldByName(QStringLiteral("sttip")).setAsString(QStringLiteral("alış"));
    q.fieldByName(QStringLiteral("stadet")).setAsInteger(5);
    q.fieldByName(QStringLiteral("stasfno")).setAsString(QStringLiteral("TEST"));
    q.post();
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_TRUE(q.updatesPending());
    // post changes only the rows the query holds: it counts one row while the table has none.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from stok")), QStringLiteral("0"));
    q.close();
    // The commit and the disconnect come after the close to show that the posted row was given up
    // with the query and is not waiting somewhere for a commit to send it.
    conn.transaction().commit();
    conn.disconnect();
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from stok")), QStringLiteral("0"));

    // The same with apply updates and a commit reaches the table.
    q.open();
    q.insert();
    q.fieldByName(QStringLiteral("stuid")).setAsString(QStringLiteral("1"));
    q.fieldByName(QStringLiteral("stadet")).setAsInteger(5);
    q.post();
    q.applyUpdates();
    // Applying sends the row inside conn's transaction, so nothing is pending in the query any
    // more, while db cannot see the row until the commit.
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from stok")), QStringLiteral("0")) << "not committed yet";
    conn.transaction().commit();
    EXPECT_FALSE(q.active()) << "commit closes the open queries";
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from stok where stuid = '1' and stadet = 5")),
              QStringLiteral("1"));
}

// The key requirement of the sales list: a row inserted without
// its id carries the id the database gave it once applied, and an update of
// that same row (SATFATNO := SATID) reaches the stored row.
TEST_P(QueryApply, InsertedRowCarriesItsIdForALaterUpdate_GivenStatements) {
    // The next number this generator gives is 41, the id expected further down.
    db->exec(QStringLiteral("set generator g_sbaslik to 40"));
    Query q(conn, QStringLiteral("ib1"));
    q.setSql(QStringLiteral("select * from sbaslik where satid = 0"));
    q.insertSql = QStringLiteral(
        "insert into sbaslik (satid, satfatno, satfirmaid, satfirmaadi, satak, sattipi)\n"
        "values (:satid, :satfatno, :satfirmaid, :satfirmaadi, :satak, :sattipi);");
    // A name with old_ in front stands for the value the row had before the pending change. After
    // the insert that must be the id the database gave; were it still null, the update would match
    // no row.
    q.updateSql = QStringLiteral(
        "update sbaslik set satfatno = :satfatno, satfirmaid = :satfirmaid, satak = :satak where satid = :old_satid");
    q.deleteSql = QStringLiteral("delete from sbaslik where satid = :old_satid");
    q.open();
    q.insert();
    q.fieldByName(QStringLiteral("satfirmaid")).setAsString(QStringLiteral("3"));
    q.fieldByName(QStringLiteral("satfirmaadi")).setAsString(QStringLiteral("ALİ'NİN BAKKALI"));
    q.fieldByName(QStringLiteral("satak")).setAsString(QStringLiteral("A"));
    q.fieldByName(QStringLiteral("sattipi")).setAsString(QStringLiteral("PEŞİN"));
    q.post();
    // Posting stays within the query, so the id is unknown until applyUpdates has sent the row.
    EXPECT_TRUE(q.fieldByName(QStringLiteral("satid")).isNull());
    q.applyUpdates();
    EXPECT_EQ(q.fieldByName(QStringLiteral("satid")).asInteger(), 41);
    q.edit();
    q.fieldByName(QStringLiteral("satfatno")).setAsString(q.fieldByName(QStringLiteral("satid")).asString());
    q.post();
    q.applyUpdates();
    // commitRetaining makes the work visible to db but leaves the query open on its row, which the
    // deletion below needs; a plain commit would have closed it.
    conn.transaction().commitRetaining();
    EXPECT_TRUE(q.active());
    EXPECT_EQ(db->scalar(QStringLiteral("select satfatno || '|' || satfirmaadi || '|' || sattipi from sbaslik")),
              QStringLiteral("41|ALİ'NİN BAKKALI|PEŞİN"));
    // A single row shows that the second apply updated the stored row and did not insert it again.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from sbaslik")), QStringLiteral("1"));
    // And a deletion of it too.
    q.deleteRow();
    q.applyUpdates();
    conn.transaction().commit();
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from sbaslik")), QStringLiteral("0"));
}

TEST_P(QueryApply, InsertedRowCarriesItsIdForALaterUpdate_GeneratedStatements) {
    db->exec(QStringLiteral("set generator g_sbaslik to 7"));
    Query q(conn);
    // No statements are given, so the query has to build its own from this select and still bring
    // back each new id.
    q.setSql(QStringLiteral("select satid, satfatno, satfirmaadi, satgeneltop from sbaslik where satid = 0"));
    q.open();
    for (int i = 0; i < 2; ++i) {
        q.append();
        q.fieldByName(QStringLiteral("satfirmaadi")).setAsString(QStringLiteral("F%1").arg(i));
        q.fieldByName(QStringLiteral("satgeneltop")).setAsFloat(10.25 + i);
        q.post();
    }
    // Both rows are sent by one call, so each id must find its own row: with the generator at 7,
    // F0 gets 8 and F1 gets 9.
    q.applyUpdates();
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("satid")).asInteger(), 8);
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("satid")).asInteger(), 9);
    q.edit();
    q.fieldByName(QStringLiteral("satfatno")).setAsString(q.fieldByName(QStringLiteral("satid")).asString());
    q.post();
    q.applyUpdates();
    conn.transaction().commit();
    // The coalesce shows a missing number as a dash, because a null would make the whole joined
    // text null. Only the second row was updated, with its own id. The inner select sorts the
    // rows, since list has no order of its own.
    EXPECT_EQ(db->scalar(QStringLiteral("select list(satid || ':' || coalesce(satfatno, '-') || ':' || satfirmaadi, ',') "
                                        "from (select * from sbaslik order by satid)")),
              QStringLiteral("8:-:F0,9:9:F1"));
}

// Apply updates first posts the row still being edited (the account screen's save
// buttons apply without posting).
TEST_P(QueryApply, ApplyPostsTheRowBeingEdited) {
    db->exec(QStringLiteral("insert into cari (cid, cfirmaadi, ciskonto) values (1, 'A', 0)"));
    Query q(conn);
    q.setSql(QStringLiteral("select * from cari where cid = 1"));
    q.updateSql = QStringLiteral("update cari set cnot = :cnot, ciskonto = :ciskonto where cid = :old_cid");
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("cnot")).setAsString(QStringLiteral("note"));
    q.fieldByName(QStringLiteral("ciskonto")).setAsString(QStringLiteral("15"));
    q.applyUpdates();
    EXPECT_EQ(q.state(), QueryState::Browse);
    conn.transaction().commit();
    EXPECT_EQ(db->scalar(QStringLiteral("select cnot || ciskonto from cari where cid = 1")), QStringLiteral("note15"));

    // The account screen's carikart insert: apply right after setting the fields.
    Query ck(conn);
    ck.setSql(QStringLiteral("select * from carikart where ckid = 0"));
    // The statement leaves out ckid, so the id checked below can only have come from the database
    // and been put into the row by the apply.
    ck.insertSql = QStringLiteral(
        "insert into carikart (chmfid, ckmfad, cktarih, cktutar, ckodtip, cktip, ckak) "
        "values (:chmfid, :ckmfad, :cktarih, :cktutar, :ckodtip, :cktip, :ckak)");
    ck.open();
    ck.insert();
    ck.fieldByName(QStringLiteral("chmfid")).setAsInteger(1);
    ck.fieldByName(QStringLiteral("cktarih")).setAsDate(QDate(2024, 5, 6));
    ck.fieldByName(QStringLiteral("cktutar")).setAsString(QStringLiteral("150,25"));
    ck.fieldByName(QStringLiteral("ckodtip")).setAsString(QStringLiteral("Borç"));
    ck.fieldByName(QStringLiteral("ckak")).setAsString(QStringLiteral("a"));
    ck.applyUpdates();
    EXPECT_GT(ck.fieldByName(QStringLiteral("ckid")).asInteger(), 0);
    conn.transaction().commit();
    EXPECT_EQ(db->scalar(QStringLiteral("select cktarih || ' ' || cktutar || ' ' || ckodtip from carikart")),
              QStringLiteral("2024-05-06 150.2500000000000 Borç"));
}

TEST_P(QueryApply, ChangesGoInTheOrderTheyWereMade) {
    seedProducts();
    // The new row gets an id above 100 and so sorts behind the five seeded ones in the final
    // check.
    db->exec(QStringLiteral("set generator g_urunler to 100"));
    // Free the code K1 first, then give it to a new row: the order matters
    // to a check that codes are unique.
    db->exec(QStringLiteral("create unique index ix_ukod on urunler (ukod)"));
    Query q(conn);
    q.setSql(QStringLiteral("select uid, ukod, uad from urunler order by uid"));
    q.insertSql = QStringLiteral("insert into urunler (ukod, uad) values (:ukod, :uad)");
    q.updateSql = QStringLiteral("update urunler set ukod = :ukod, uad = :uad where uid = :old_uid");
    q.deleteSql = QStringLiteral("delete from urunler where uid = :old_uid");
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("ukod")).setAsString(QStringLiteral("K1-old"));
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("ukod")).setAsString(QStringLiteral("K1"));
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("new"));
    q.post();
    // The query now holds K1-old, K2, K3, K4, K5 and the new K1. Row 4 is K5, the one removed.
    q.moveTo(4);
    q.deleteRow();
    q.applyUpdates();
    conn.transaction().commit();
    EXPECT_EQ(db->scalar(QStringLiteral("select list(ukod, ',') from (select ukod from urunler order by uid)")),
              QStringLiteral("K1-old,K2,K3,K4,K1"));
}

// A change the server refuses (a trigger here; a constraint or a lock
// time-out alike) is dropped with what waited behind it: the rows show what
// the database holds, the clerk's next change goes out alone, and a
// refusal that lasts blocks nothing else. Once: the clerk tries the same
// change again after the cause is gone, and it is stored once.
TEST_P(QueryApply, ARefusedChangeIsDroppedNotSentAgain) {
    enum class Op { Insert, Update, Delete };
    // The flag lasting says whether the cause of the refusal stays. stored lists the id/v pairs at
    // the end, after a further edit has set row 2 to y. For the update, the repeated change gives
    // 1/x when the cause is gone, and 1/a remains when it lasts; y is stored in both.
    struct Case {
        Op op;
        bool lasting;
        const char* stored;
    } cases[] = {
        {Op::Insert, false, "1/a,2/y,3/c"}, {Op::Insert, true, "1/a,2/y"},
        {Op::Update, false, "1/x,2/y"},     {Op::Update, true, "1/a,2/y"},
        {Op::Delete, false, "2/y"},         {Op::Delete, true, "1/a,2/y"},
    };
    db->exec(QStringLiteral("create exception refused 'refused'"));
    db->exec(QStringLiteral("create table refuse (id integer)"));
    db->exec(QStringLiteral("create table t (id integer not null primary key, v varchar(10))"));
    // The coalesce finds the row's id for all three operations: an insert has no old row, so
    // new.id is used, and a deletion has only old.id.
    db->exec(QStringLiteral(
        "create trigger t_refuse for t before insert or update or delete as begin "
        "if (exists (select 1 from refuse where id = coalesce(old.id, new.id))) then exception refused; end"));
    // Joins the rows as the query holds them, so that what the clerk would see is compared and not
    // what the table contains.
    auto shown = [](Query& q) {
        QStringList rows;
        for (int r = 0; r < q.recordCount(); ++r)
            rows << q.rowText(r, 0) + QLatin1Char('/') + q.rowText(r, 1);
        return rows.join(QLatin1Char(','));
    };
    for (const Case& c : cases) {
        // Numbers the six cases 0 to 5 in a failure message: the operation times 2, plus 1 when
        // the refusal lasts.
        SCOPED_TRACE(static_cast<int>(c.op) * 2 + c.lasting);
        db->exec(QStringLiteral("delete from refuse"));
        db->exec(QStringLiteral("delete from t"));
        db->exec(QStringLiteral("insert into t values (1, 'a')"));
        db->exec(QStringLiteral("insert into t values (2, 'b')"));
        // The id the change is going to touch is the one refused: 3 for the row to be inserted, 1
        // for the row that is edited or deleted.
        db->exec(QStringLiteral("insert into refuse values (%1)").arg(c.op == Op::Insert ? 3 : 1));
        Query q(conn);
        q.setSql(QStringLiteral("select id, v from t order by id"));
        q.open();
        // The clerk's action, used for the refused attempt and for the repeated one. It starts
        // with first, so the edit and the deletion meet row 1 both times, wherever the refusal
        // left the current row.
        auto change = [&] {
            q.first();
            if (c.op == Op::Insert) {
                q.append();
                q.fieldByName(QStringLiteral("id")).setAsInteger(3);
                q.fieldByName(QStringLiteral("v")).setAsString(QStringLiteral("c"));
                q.post();
            } else if (c.op == Op::Update) {
                q.edit();
                q.fieldByName(QStringLiteral("v")).setAsString(QStringLiteral("x"));
                q.post();
            } else {
                q.deleteRow();
            }
            q.applyUpdates();
        };
        EXPECT_THROW(change(), DatabaseError);
        // The refusal must take the change back from the query as well: the inserted row is gone,
        // the edited text is a again and the deleted row is back.
        EXPECT_FALSE(q.updatesPending());
        EXPECT_EQ(shown(q), QStringLiteral("1/a,2/b"));
        if (!c.lasting) {
            // The cause is removed through conn itself, so this also shows that the connection
            // still works after a refused change.
            conn.executeImmediate(QStringLiteral("delete from refuse"));
            EXPECT_NO_THROW(change());
        }
        // The next edit has to meet row 2. That is the last row, except after the insert that went
        // through, when row 3 lies behind it and prior steps back.
        q.moveTo(q.recordCount() - 1);
        if (c.op == Op::Insert && !c.lasting)
            q.prior();
        q.edit();
        q.fieldByName(QStringLiteral("v")).setAsString(QStringLiteral("y"));
        q.post();
        EXPECT_NO_THROW(q.applyUpdates());
        conn.transaction().commit();
        EXPECT_EQ(db->scalar(QStringLiteral("select list(id || '/' || v, ',') from (select * from t order by id)")),
                  QLatin1String(c.stored));
    }
}

// A row another writer holds is refused in plain words, not in the server's.
TEST_P(QueryApply, ARowAnotherWriterHoldsIsRefusedInPlainWords) {
    seedProducts();
    data::Connection other;
    db->configure(other, viaServer());
    // This change is not committed, so the other connection holds row 1 until its rollback at the
    // end.
    other.executeImmediate(QStringLiteral("update urunler set uad = 'OTHER' where uid = 1"));
    // The write must give up by itself: the rollback that would free the row comes later on this
    // same thread, so a write that waited without limit would never return.
    conn.setLockTimeout(1);
    Query q(conn);
    q.setSql(QStringLiteral("select uid, uad from urunler where uid = 1"));
    q.updateSql = QStringLiteral("update urunler set uad = :uad where uid = :old_uid");
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("MINE"));
    q.post();
    try {
        q.applyUpdates();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bu kayıt şu anda başka bir kullanıcıda..\n\rBiraz sonra tekrar deneyin."));
    }
    other.transaction().rollback();
    other.disconnect();
}

// Generated statements: WhereAll finds the row only while every column is
// as it was read; WhereKeyOnly by the key alone.
TEST_P(QueryApply, GeneratedStatementsFollowTheUpdateMode) {
    seedProducts();
    for (auto mode : {data::UpdateMode::WhereAll, data::UpdateMode::WhereKeyOnly, data::UpdateMode::WhereChanged}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Each pass leaves ukod as other, and two of the modes leave uad as mine, so the row is
        // put back before the next one.
        db->exec(QStringLiteral("update urunler set uad = 'P1', ukod = 'K1' where uid = 1"));
        Query q(conn);
        q.updateMode = mode;
        q.setSql(QStringLiteral("select uid, ukod, uad from urunler where uid = 1"));
        q.open();
        // This change comes after the query has read the row with ukod K1. WhereAll still looks
        // for K1 and finds no row. WhereChanged compares the column being written, uad, which
        // nobody else touched, so it writes like WhereKeyOnly does.
        db->exec(QStringLiteral("update urunler set ukod = 'other' where uid = 1"));
        q.edit();
        q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("mine"));
        q.post();
        q.applyUpdates();
        conn.transaction().commit();
        // In the WhereAll pass the update matches no row, and the call to applyUpdates still
        // returns without an error; only the stored value tells that nothing was written.
        const QString expected = mode == data::UpdateMode::WhereAll ? QStringLiteral("P1") : QStringLiteral("mine");
        EXPECT_EQ(db->scalar(QStringLiteral("select uad from urunler where uid = 1")), expected);
    }
}

// A change guarded by the values read (WhereChanged) that finds its column
// changed, or its row removed, by another writer since is refused, not
// passed for written: the other writer's value stays; a change of another
// column is no reason to refuse. The same holds when the other writer still
// holds the row as the write is sent and commits while the write waits for
// it: Firebird 3 answers such a write with an update conflict, Firebird 4 and
// later run it again on the committed version, and the clerk must be told
// the same by both.
TEST_P(QueryApply, AGuardedChangeOfARowChangedElsewhereIsRefused) {
    seedProducts();
    // The expected text stored also decides whether a refusal is due: mine means that this query's
    // write went through. An empty text means that no row is left to read.
    struct Case {
        const char* what;
        const char* other;  // the other writer's change, after the read
        bool remove;        // this query removes the row instead of editing it
        const char* stored;
    };
    const Case cases[] = {
        {"the same column changed", "update urunler set uad = 'theirs' where uid = 1", false, "theirs"},
        {"another column changed", "update urunler set ukod = 'theirs' where uid = 1", false, "mine"},
        {"the row removed", "delete from urunler where uid = 1", false, ""},
        {"a removal of a row removed already", "delete from urunler where uid = 1", true, ""},
    };
    // The timeout has to outlast the 700 ms for which the other writer keeps the row. Otherwise
    // the waiting write would end in a lock conflict and not meet the committed change.
    conn.setLockTimeout(20);
    for (const bool whileWaiting : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(whileWaiting ? "committed while the write waits" : "committed before the write");
            // Restores row 1 whatever the last case did to it: matching on uid updates the row if
            // it is there and inserts it if it was removed.
            db->exec(QStringLiteral("update or insert into urunler (uid, ukod, uad) values (1, 'K1', 'P1') matching (uid)"));
            Query q(conn);
            q.updateMode = data::UpdateMode::WhereChanged;
            q.setSql(QStringLiteral("select uid, uad from urunler where uid = 1"));
            q.open();
            data::Connection other;
            db->configure(other, viaServer());
            // The other writer acts after the query has read the row. In the first round its
            // change is committed at once; in the second it stays open, so that applyUpdates runs
            // into a row that is held.
            other.executeImmediate(QString::fromLatin1(c.other));
            if (!whileWaiting)
                other.transaction().commit();
            if (c.remove) {
                q.deleteRow();
            } else {
                q.edit();
                q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("mine"));
                q.post();
            }
            // The thread uses the other connection, so this one leaves it alone from here until
            // the join. In the first round there is nothing left to commit and the thread returns
            // at once.
            std::thread desktop([&other, whileWaiting] {
                if (!whileWaiting)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                other.transaction().commit();
            });
            bool changedElsewhere = false;
            // Keeps the message of a database error of another kind, such as a lock conflict, so
            // that a refusal for the wrong reason shows up with its text.
            QString told;
            try {
                q.applyUpdates();
            } catch (const data::RowChangedElsewhere&) {
                changedElsewhere = true;
            } catch (const DatabaseError& e) {
                told = e.message();
            }
            desktop.join();
            other.disconnect();
            EXPECT_EQ(told, QString());
            // A refusal is due exactly where the stored value is not mine. The change of ukod is
            // the one that lets the write pass: this query neither selects nor writes that column.
            EXPECT_EQ(changedElsewhere, QString::fromLatin1(c.stored) != QStringLiteral("mine"));
            EXPECT_FALSE(q.updatesPending());
            conn.transaction().commit();
            EXPECT_EQ(db->scalar(QStringLiteral("select uad from urunler where uid = 1")), QString::fromLatin1(c.stored));
        }
    }
}

TEST_P(QueryApply, GeneratedStatementsForATableWithoutKeyAndNulls) {
    // Without a key the generated where clause has to tell rows by their values. Row 1 has a null
    // in b and row 2 a null in c, so the update and the deletion both have to ask for is null,
    // since a comparison with null matches nothing.
    db->exec(QStringLiteral("create table nokey (a integer, b varchar(10), c double precision)"));
    db->exec(QStringLiteral("insert into nokey values (1, null, 2.5)"));
    db->exec(QStringLiteral("insert into nokey values (2, 'x', null)"));
    Query q(conn);
    q.setSql(QStringLiteral("select a, b, c from nokey order by a"));
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("b")).setAsString(QStringLiteral("set"));
    q.post();
    q.next();
    q.deleteRow();
    q.append();
    q.fieldByName(QStringLiteral("a")).setAsInteger(3);
    q.post();
    q.applyUpdates();
    conn.transaction().commit();
    // The coalesce calls are needed because one null makes the whole joined text null, and list
    // leaves nulls out, so the row would be missing from the result.
    EXPECT_EQ(db->scalar(QStringLiteral("select list(a || '/' || coalesce(b, '-') || '/' || coalesce(c, -1), ',') "
                                        "from (select * from nokey order by a)")),
              QStringLiteral("1/set/2.500000000000000,3/-/-1.000000000000000"));
}

TEST_P(QueryApply, TextBlobsGoBothWays) {
    db->exec(QStringLiteral("create table notes (id integer not null primary key, body blob sub_type text)"));
    const QString longText = QString(20000, QChar(0x015F)) + QStringLiteral(" son");  // many 'ş', past a segment
    Query q(conn);
    q.setSql(QStringLiteral("select id, body from notes where id = 0"));
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("id")).setAsInteger(1);
    q.fieldByName(QStringLiteral("body")).setAsString(longText);
    q.post();
    q.applyUpdates();
    conn.transaction().commit();
    q.setSql(QStringLiteral("select id, body from notes where body containing :part"));
    // The word stands at the very end of the long text, so the search finds the row only if the
    // blob was stored to its end.
    q.paramByName(QStringLiteral("part")).setAsString(QStringLiteral("son"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("body")).dataType(), data::FieldType::Blob);
    EXPECT_EQ(q.fieldByName(QStringLiteral("body")).asString(), longText);
}

TEST_P(QueryApply, JoinWithoutStatementsCannotBeApplied) {
    seedProducts();
    db->exec(QStringLiteral("insert into stok (stid, stuid, stadet) values (1, '1', 3)"));
    Query q(conn);
    // The columns come from two tables, so there is no single one for a generated statement to
    // write to, and no updateSql is given. Editing and posting still work, as they stay within the
    // query; the refusal comes when the change has to be sent.
    q.setSql(QStringLiteral("select s.stid, u.uad from stok s join urunler u on u.uid = s.stuid"));
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("x"));
    q.post();
    EXPECT_THROW(q.applyUpdates(), DatabaseError);
}

// The next page skips what was read, less what this query deleted since,
// and leaves out a row it holds already (one it inserted).
TEST_P(QueryApply, RowsSentFromHereAreNotReadTwiceByTheNextPage) {
    seedProducts();
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    q.open();
    q.deleteRow();  // P1
    q.insert();
    q.fieldByName(QStringLiteral("uid")).setAsInteger(0);
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("P0"));
    q.post();
    q.applyUpdates();
    // The query read 1 and 2 and now holds 0 and 2, while the table has 0, 2, 3, 4 and 5. The next
    // page must therefore go on with 3: it must not bring 2 again, and must not pass over 3
    // because two rows were read before.
    conn.transaction().commitKeepingRows();
    q.last();
    std::vector<qint64> seen;
    for (int row = 0; row < q.recordCount(); ++row)
        seen.push_back(q.rowValue(row, 0).toLongLong());
    EXPECT_EQ(seen, (std::vector<qint64>{0, 2, 3, 4, 5}));
}

TEST_P(QueryApply, ExecSqlRunsWithoutFetching) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("delete from urunler where uid > :id"));
    q.paramByName(QStringLiteral("ID")).setAsInteger(3);
    // The statement runs in conn's transaction and leaves the query closed, as there are no rows
    // to hold; the deletion counts for others after the commit.
    q.execSql();
    EXPECT_FALSE(q.active());
    conn.transaction().commit();
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from urunler")), QStringLiteral("3"));
}

TEST_P(QueryApply, ExecuteImmediateBindsValuesInOrder) {
    conn.executeImmediate(QStringLiteral("insert into kul (kulad, kulsifre) values (?, ?)"),
                          {QStringLiteral("ADMIN"), QStringLiteral("1234")});
    // Named markers take the values by position here, as question marks do: the first goes to :a
    // and the second to :b. An invalid QVariant is stored as null, which the count at the end
    // looks for.
    conn.executeImmediate(QStringLiteral("insert into kul (kulad, kulsifre) values (:a, :b)"),
                          {QStringLiteral("AYSE"), QVariant()});
    // The failed statement must not undo the two inserts before it in the same transaction: both
    // are found after the disconnect.
    EXPECT_THROW(conn.executeImmediate(QStringLiteral("insert into nosuchtable values (1)")), DatabaseError);
    conn.disconnect();  // commits
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from kul where kulsifre is null")), QStringLiteral("1"));
    EXPECT_EQ(db->scalar(QStringLiteral("select kulsifre from kul where kulad = ?"), {QStringLiteral("ADMIN")}),
              QStringLiteral("1234"));
}

TEST_P(QueryEvents, AfterScrollRunsWhenTheRowMoves) {
    seedProducts();
    Query q(conn);
    std::vector<std::string> events;
    q.afterScroll = [&] { events.push_back("scroll"); };
    q.afterInsert = [&] { events.push_back("insert"); };
    q.afterPost = [&] { events.push_back("post"); };
    q.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    q.open();
    EXPECT_EQ(events, (std::vector<std::string>{"scroll"}));
    events.clear();
    q.next();
    q.prior();
    q.prior();  // already at the first row: no move
    EXPECT_EQ(events, (std::vector<std::string>{"scroll", "scroll"}));
    events.clear();
    // The new row becomes the current one, so insert is followed by a scroll. post stays on that
    // row and adds its own event but no further scroll.
    q.insert();
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("n"));
    q.post();
    EXPECT_EQ(events, (std::vector<std::string>{"insert", "scroll", "post"}));
}

// Counts each kind of notice a query sends, so that a test can compare numbers before and after a
// step. total leaves out destroyed and so covers only what is sent while the query lives.
class CountingObserver : public data::QueryObserver {
public:
    int opened = 0, closed = 0, rows = 0, rowData = 0, current = 0, state = 0, enabled = 0, destroyed = 0;
    void queryOpened(Query&) override { ++opened; }
    void queryClosed(Query&) override { ++closed; }
    void rowsChanged(Query&) override { ++rows; }
    void rowDataChanged(Query&, int) override { ++rowData; }
    void currentRowChanged(Query&, int) override { ++current; }
    void stateChanged(Query&) override { ++state; }
    void controlsEnabled(Query&) override { ++enabled; }
    void queryDestroyed(Query&) override { ++destroyed; }
    int total() const { return opened + closed + rows + rowData + current + state + enabled; }
};

TEST_P(QueryEvents, ObserversFollowTheQueryUnlessControlsAreDisabled) {
    seedProducts();
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    CountingObserver o;
    q.addObserver(&o);
    q.open();
    EXPECT_EQ(o.opened, 1);
    // The first two rows came with the open, so this move sends only the notice of a new current
    // row; the next one needs a packet and sends the notice of changed rows too.
    q.next();
    EXPECT_EQ(o.current, 1);
    q.next();  // fetches a packet
    EXPECT_EQ(o.rows, 1);
    q.edit();
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("x"));
    q.post();
    // edit and post change the state once each, from browse to edit and back.
    EXPECT_EQ(o.state, 2);
    EXPECT_GE(o.rowData, 2);

    const int before = o.total();
    // The calls nest: two disables need two enables. The pass over all rows sends nothing, nor
    // does the first enable. The second one sends a single controlsEnabled in place of all that
    // was held back, hence the total of one more than before.
    q.disableControls();
    q.disableControls();
    for (q.first(); !q.eof(); q.next()) {
    }
    q.enableControls();
    EXPECT_EQ(o.total(), before) << "nothing while disabled";
    q.enableControls();
    EXPECT_EQ(o.enabled, 1);
    EXPECT_EQ(o.total(), before + 1);
    // Were the surplus call counted, a later disableControls would only cancel it out and the
    // notices would go on.
    q.enableControls();  // one too many: nothing
    EXPECT_EQ(o.enabled, 1);
    q.close();
    EXPECT_EQ(o.closed, 1);
}

TEST_P(QueryEvents, ObserverAndQueryMayGoInEitherOrder) {
    seedProducts();
    // Held by pointer so that the test can end this observer by hand after the query is gone, the
    // opposite order to the short-lived one inside.
    auto o = std::make_unique<CountingObserver>();
    {
        Query q(conn);
        q.setSql(QStringLiteral("select * from urunler"));
        q.addObserver(o.get());
        {
            // This observer ends before the query. Its destruction must take it off the query's
            // list, or the next move would call an object that no longer exists.
            CountingObserver shortLived;
            q.addObserver(&shortLived);
            q.open();
            EXPECT_EQ(shortLived.opened, 1);
        }
        q.next();  // the destroyed observer is no longer called
        EXPECT_EQ(o->current, 1);
    }
    // A query that ends first tells its observers once. After that the observer must have
    // forgotten it, as the reset below would otherwise reach for a query that is gone.
    EXPECT_EQ(o->destroyed, 1);
    o.reset();  // no query left to detach from
}

// An observer that removes itself (or another) while being notified.
TEST_P(QueryEvents, ObserverMayDetachWhileNotified) {
    seedProducts();
    Query q(conn);
    q.setSql(QStringLiteral("select * from urunler"));
    CountingObserver second;
    // Takes itself and then the other observer off the list while the query is still going through
    // it. The round has to survive both removals and must skip the second observer, although it
    // was registered when the notice began.
    struct SelfRemoving : CountingObserver {
        CountingObserver* other = nullptr;
        void queryOpened(Query& q) override {
            ++opened;
            q.removeObserver(this);
            q.removeObserver(other);
        }
    } first;
    first.other = &second;
    // The order matters: first must be told before second, or second would have counted the open
    // already when it is removed.
    q.addObserver(&first);
    q.addObserver(&second);
    q.open();
    EXPECT_EQ(first.opened, 1);
    EXPECT_EQ(second.opened, 0);
    q.next();
    // Neither is registered any more, so a move reaches no one.
    EXPECT_EQ(first.current + second.current, 0);
}

} // namespace
