// Pages taken by key: a select ordered by its table's key reads each page
// after the first from the row after the last one read, so that another
// writer's inserts and deletes between two pages show no row twice and
// skip none; any other select goes on by position.

#include <QString>

#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/KeysetText.h"

using data::Query;

namespace {

struct TextCase {
    const char* select;
    const char* expected;  // nullptr: read by position
};

TEST(KeysetText, TheConditionGoesBeforeTheOrderAndAroundTheSelectsOwn) {
    const TextCase cases[] = {
        {"select * from t order by id", "select * from t \nwhere id > ?\norder by id\nfetch first ? rows only"},
        {"select a, id from t where a = ? or b = 'x' order by id;",
         "select a, id from t where ( a = ? or b = 'x' \n) and id > ?\norder by id\nfetch first ? rows only"},
        {"select * from t where k='A'order by a, t.id asc",
         "select * from t where ( k='A'\n) and a >= ? and (a > ? or (a = ? and t.id > ?))\norder by a, t.id "
         "asc\nfetch first ? rows only"},
        {"select * from t where id in (select id from u where x = 1 order by id) order by \"Id\"",
         "select * from t where ( id in (select id from u where x = 1 order by id) \n) and \"Id\" > ?\norder by "
         "\"Id\"\nfetch first ? rows only"},
        // A comment ending the condition's line ends no more than before.
        {"select * from t where a = 1 -- the open ones\norder by id",
         "select * from t where ( a = 1 -- the open ones\n\n) and id > ?\norder by id\nfetch first ? rows only"},
        {"select * from t", nullptr},
        {"select * from t order by 1", nullptr},
        {"select * from t order by upper(a), id", nullptr},
        // Descending: the bound from the other side, as a filter that no
        // index serves (the key's own columns only are read so, see Query).
        {"select * from t order by id desc",
         "select * from t \nwhere (id < ?) is true\norder by id desc\nfetch first ? rows only"},
        {"select * from t order by a descending, id",
         "select * from t \nwhere (a <= ?) is true and ((a < ?) is true or (a = ? and id > ?))\norder by a "
         "descending, id\nfetch first ? rows only"},
        {"select * from t order by a nulls last, id", nullptr},
        {"select * from t order by a collate unicode_ci, id", nullptr},
        {"select a, count(*) from t group by a order by a", nullptr},
        {"select id from t union select id from u order by 1", nullptr},
        {"select first 5 * from t order by id", nullptr},
        {"select * from t order by id rows 5", nullptr},
        {"select * from t where id = 1 order by id with lock", nullptr},
        {"update t set a = 1", nullptr},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.select);
        const auto keyset = data::sql::keysetSelect(QString::fromUtf8(c.select));
        if (!c.expected) {
            EXPECT_FALSE(keyset.has_value()) << keyset->text.toStdString();
            continue;
        }
        ASSERT_TRUE(keyset.has_value());
        EXPECT_EQ(keyset->text.toStdString(), c.expected);
    }
}

TEST(KeysetText, EachBoundaryPlaceholderNamesItsOrderColumn) {
    const auto keyset = data::sql::keysetSelect(QStringLiteral("select * from t order by a, \"b c\", id"));
    ASSERT_TRUE(keyset.has_value());
    ASSERT_EQ(keyset->order.size(), 3u);
    EXPECT_EQ(keyset->order[0].name, QStringLiteral("A"));
    EXPECT_EQ(keyset->order[1].name, QStringLiteral("b c"));
    EXPECT_EQ(keyset->order[2].name, QStringLiteral("ID"));
    // a >= ? and (a > ? or (a = ? and ("b c" > ? or ("b c" = ? and id > ?))))
    EXPECT_EQ(keyset->boundary, (std::vector<int>{0, 0, 0, 1, 1, 2}));
}

DATA_LAYER_SUITE(KeysetPaging);

struct PagingCase {
    const char* what;
    const char* select;
    int packet;
    // Run between the first page and the rest.
    const char* meanwhile;
    std::vector<qint64> expected;
};

// Products 10, 20 .. 100; the prices of 10 and 20 are null, the rest go down
// as the ids go up, so that an order by price runs against the key's.
TEST_P(KeysetPaging, AnotherWritersInsertsAndDeletesBetweenPagesShowNoRowTwiceAndSkipNone) {
    const PagingCase cases[] = {
        {"by the key, rows removed before the boundary and after it, rows added on both sides",
         "select uid, uad from urunler order by uid", 3,
         "delete from urunler where uid in (10, 20, 60); "
         "insert into urunler (uid, uad) values (5, 'P5'); insert into urunler (uid, uad) values (45, 'P45');",
         {10, 20, 30, 40, 45, 50, 70, 80, 90, 100}},
        {"by a column and the key, with a condition of its own",
         "select uid, usonsatfiy from urunler where uad starting with 'P' order by usonsatfiy, uid", 3,
         "delete from urunler where uid in (90, 30); "
         "insert into urunler (uid, uad, usonsatfiy) values (15, 'P15', 6.5);"
         "insert into urunler (uid, uad, usonsatfiy) values (95, 'P95', 1.5);"
         "insert into urunler (uid, uad, usonsatfiy) values (25, 'X25', 7.5);",
         // Nulls first, then by price: 95 (1.5) comes after 100 (1.0), 15
         // (6.5) between 50 and 40, 25 is not a P.
         {10, 20, 100, 95, 80, 70, 60, 50, 15, 40}},
        {"by the key descending, rows removed before the boundary and after it, a row added after it",
         "select uid, uad from urunler order by uid desc", 3,
         "delete from urunler where uid in (90, 50); insert into urunler (uid, uad) values (45, 'P45');",
         {100, 90, 80, 70, 60, 45, 40, 30, 20, 10}},
        // The nulls come last: a condition on the price would lose 10 and 20.
        {"by a descending column that is not the key: the pages go by position",
         "select uid, usonsatfiy from urunler order by usonsatfiy desc, uid", 2, "delete from urunler where uid = 30;",
         // 30 and 40 read; 30 gone, the next page skips two rows: 50 is lost.
         {30, 40, 60, 70, 80, 90, 100, 10, 20}},
        {"by a column that is null at the boundary: that page goes by position",
         "select uid, usonsatfiy from urunler order by usonsatfiy, uid", 2, "delete from urunler where uid = 90;",
         // 10 and 20 read, both null: the next page skips two rows.
         {10, 20, 100, 80, 70, 60, 50, 40, 30}},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec(QStringLiteral("delete from urunler;"));
        QString seed;
        for (int i = 1; i <= 10; ++i)
            seed += QStringLiteral("insert into urunler (uid, uad, usonsatfiy) values (%1, 'P%1', %2);\n")
                        .arg(i * 10)
                        .arg(i <= 2 ? QStringLiteral("null") : QString::number(11 - i));
        db->exec(seed);

        Query q(conn);
        q.packetSize = c.packet;
        q.setSql(QString::fromUtf8(c.select));
        q.open();
        conn.transaction().commitKeepingRows();
        ASSERT_EQ(q.recordCount(), c.packet);
        db->exec(QString::fromUtf8(c.meanwhile));
        q.last();
        std::vector<qint64> seen;
        for (int row = 0; row < q.recordCount(); ++row)
            seen.push_back(q.rowValue(row, 0).toLongLong());
        EXPECT_EQ(seen, c.expected);
        q.close();
        conn.transaction().commit();
    }
}

// A select whose order holds no key, or that has no order, goes on by
// position: the rows read before are skipped, whatever their values.
TEST_P(KeysetPaging, AnOrderWithoutTheKeyGoesByPosition) {
    db->exec(QStringLiteral("insert into urunler (uid, uad) values (1, 'A');"
                            "insert into urunler (uid, uad) values (2, 'A');"
                            "insert into urunler (uid, uad) values (3, 'A');"
                            "insert into urunler (uid, uad) values (4, 'B');"));
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uad from urunler order by uad"));
    q.open();
    q.last();
    EXPECT_EQ(q.recordCount(), 4) << "the equal names after the first page are not lost";
}

} // namespace
