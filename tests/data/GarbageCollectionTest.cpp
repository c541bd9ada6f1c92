// What a terminal's transaction does to the server's garbage collection,
// seen as another user of the database sees it in MON$DATABASE and
// MON$TRANSACTIONS: a screen left on its rows holds no transaction, and a
// busy one does not hold the oldest snapshot for long.

#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include "DataFixture.h"

using data::Connection;
using data::Query;

namespace {

DATA_LAYER_SUITE(TransactionEnd);

class Watcher {
public:
    Watcher(const datatest::TestDb& db, bool viaServer) { db.configure(conn_, viaServer); }
    ~Watcher() { conn_.disconnect(); }
    qint64 oldestSnapshot() { return value(QStringLiteral("select mon$oldest_snapshot from mon$database")); }
    // Transactions the attachment has open now.
    qint64 transactionsOf(qint64 attachment) {
        return value(QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = :a"), attachment);
    }

private:
    // Monitoring tables are a snapshot taken once per transaction: each look
    // is a transaction of its own.
    qint64 value(const QString& sql, const QVariant& a = {}) {
        Query q(conn_);
        q.setSql(sql);
        if (a.isValid())
            q.param("a").setValue(a);
        q.open();
        const qint64 v = q.field(0).asInteger();
        q.close();
        conn_.transaction().commit();
        return v;
    }
    Connection conn_;
};

qint64 scalar(Connection& c, const char* sql) {
    Query q(c);
    q.setSql(QString::fromLatin1(sql));
    q.open();
    return q.field(0).asInteger();
}

TEST_P(TransactionEnd, AScreenLeftOnItsRowsHoldsNoTransactionAndTheOldestSnapshotMovesOn) {
    seedProducts();
    conn.setTransactionEnd(1, 60);
    const qint64 me = scalar(conn, "select current_connection from rdb$database");
    Query shown(conn);
    shown.packetSize = 2;  // more rows than one packet: more to read later
    shown.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    shown.open();
    ASSERT_FALSE(shown.allFetched());

    Watcher other(*db, viaServer());
    ASSERT_EQ(other.transactionsOf(me), 1);
    const qint64 held = other.oldestSnapshot();
    for (int i = 0; i < 3; ++i)
        db->exec(QStringLiteral("update urunler set uad = uad where uid = 1"));
    EXPECT_EQ(other.oldestSnapshot(), held) << "the open transaction holds it";

    QTest::qWait(1600);
    EXPECT_EQ(other.transactionsOf(me), 0);
    EXPECT_GT(other.oldestSnapshot(), held);
    EXPECT_TRUE(shown.active());
    EXPECT_EQ(shown.recordCount(), 2) << "the screen keeps the rows it showed, and reads no more";
    shown.last();
    EXPECT_EQ(shown.field("uad").asString(), QStringLiteral("P5"));

    // The next action starts another transaction, which sees today's data.
    db->exec(QStringLiteral("update urunler set uad = 'changed' where uid = 5"));
    shown.refresh();
    shown.last();
    EXPECT_EQ(shown.field("uad").asString(), QStringLiteral("changed"));
}

TEST_P(TransactionEnd, ACallEveryMomentStillEndsTheTransactionOnceItIsOld) {
    conn.setTransactionEnd(60, 1);
    const qint64 first = scalar(conn, "select current_transaction from rdb$database");
    QElapsedTimer busy;
    busy.start();
    qint64 now = first;
    while (now == first && busy.elapsed() < 5000) {
        QTest::qWait(100);
        now = scalar(conn, "select current_transaction from rdb$database");
    }
    EXPECT_NE(now, first);
    EXPECT_GE(busy.elapsed(), 900);
}

TEST_P(TransactionEnd, ACommitKeepingRowsEndsTheTransactionAndKeepsTheRowsRead) {
    seedProducts();
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid from urunler order by uid"));
    q.open();
    conn.executeImmediate(QStringLiteral("update urunler set uad = 'mine' where uid = 3"));
    conn.resetRoundTrips();
    conn.transaction().commitKeepingRows();
    EXPECT_EQ(conn.roundTrips().fetch, 0u) << "nothing is read for the commit";
    EXPECT_FALSE(conn.transaction().inTransaction());
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("select uad from urunler where uid = 3")), QStringLiteral("mine"));
    // The rest comes when asked for, in order, on a transaction of its own.
    std::vector<qint64> seen;
    for (q.first(); !q.eof(); q.next())
        seen.push_back(q.field(0).asInteger());
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 3, 4, 5}));
}

// On Firebird 4 even a read-only transaction's open cursor holds the oldest
// snapshot: a grid over a big table keeps the rows it shows and no cursor,
// and the idle end of its transaction reads nothing more.
TEST_P(TransactionEnd, AGridOverAHundredThousandRowsLeftIdleHoldsNoSnapshot) {
    db->exec(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 100000) do begin "
                            "insert into urunler (uid, ubarkod, uad) values (:i, '8690' || lpad(:i, 9, '0'), 'P' || :i); "
                            "i = i + 1; end end"));
    conn.setTransactionEnd(1, 60);
    Query shown(conn);
    shown.setSql(QStringLiteral("select uid, ubarkod, uad from urunler where ubarkod starting with '8690'"));
    shown.open();
    conn.resetRoundTrips();
    Watcher other(*db, viaServer());
    const qint64 held = other.oldestSnapshot();
    QTest::qWait(1600);
    for (int i = 0; i < 3; ++i)
        db->exec(QStringLiteral("update urunler set uad = uad where uid = 1"));
    EXPECT_GT(other.oldestSnapshot(), held);
    EXPECT_EQ(conn.roundTrips().fetch, 0u);
    EXPECT_EQ(shown.recordCount(), 10);
    shown.moveTo(29);
    EXPECT_EQ(shown.recordCount(), 30) << "the packets up to the row";
    QSet<qint64> ids;
    for (int row = 0; row < shown.recordCount(); ++row)
        ids.insert(shown.rowValue(row, 0).toLongLong());
    EXPECT_EQ(ids.size(), 30) << "no row read twice";
}

TEST_P(TransactionEnd, TheKeptAttachmentGoesAfterTheLastCallEvenWhileAScreenShowsRows) {
    seedProducts();
    conn.setKeepAttachedSeconds(1);
    conn.setTransactionEnd(1, 60);
    Query shown(conn);
    shown.setSql(QStringLiteral("select uid, uad from urunler order by uid"));
    shown.open();
    QTest::qWait(2600);
    EXPECT_FALSE(conn.attached());
    EXPECT_TRUE(conn.connected());
    EXPECT_EQ(shown.recordCount(), 5);
    shown.refresh();
    EXPECT_TRUE(conn.attached());
    EXPECT_EQ(shown.recordCount(), 5);
}

} // namespace
