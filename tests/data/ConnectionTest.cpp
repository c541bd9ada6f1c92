// The connection and its one transaction: connect, disconnect
// closing every screen's queries and committing, commit and commit
// retaining, and the round trips they cost.

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>

#include <unistd.h>

#include "DataFixture.h"
#include "base/Errors.h"
#include "data/ClientLibrary.h"
#include "data/QueryTools.h"

using data::Connection;
using data::DatabaseError;
using data::Query;

namespace {

DATA_LAYER_SUITE(ConnectionLife);
DATA_LAYER_SUITE(TransactionLife);
DATA_LAYER_SUITE(RoundTripCount);
DATA_LAYER_SUITE(ServerTypes);

TEST_P(ConnectionLife, ConnectRunsAfterConnectOnce) {
    int after = 0;
    conn.afterConnect = [&] { ++after; };
    conn.connect();
    conn.connect();
    EXPECT_TRUE(conn.connected());
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(conn.transaction().inTransaction()) << "the transaction starts with the first statement";
    conn.disconnect();
    conn.disconnect();
    EXPECT_FALSE(conn.connected());
}

TEST_P(ConnectionLife, ConnectStringNamesTheHostWhenThereIsOne) {
    Connection c;
    c.setDatabaseName(QStringLiteral("/data/store.fdb"));
    EXPECT_EQ(c.connectString(), QStringLiteral("/data/store.fdb"));
    c.setHostName(QStringLiteral("192.168.1.5"));
    EXPECT_EQ(c.connectString(), QStringLiteral("192.168.1.5:/data/store.fdb"));
    c.setHostName(QStringLiteral("127.0.0.1/30550"));
    c.setDatabaseName(QStringLiteral("d:\\dovelk\\db\\2013.klv"));
    EXPECT_EQ(c.connectString(), QStringLiteral("127.0.0.1/30550:d:\\dovelk\\db\\2013.klv"));
    EXPECT_EQ(c.settings().userName, QStringLiteral("sysdba"));
    EXPECT_EQ(c.settings().charSet, QStringLiteral("UTF8"));
}

TEST_P(ConnectionLife, WrongPathFailsWithTheServersMessage) {
    Connection c;
    db->configure(c, viaServer());
    c.setDatabaseName(db->folder() + QStringLiteral("/missing.fdb"));
    try {
        c.connect();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.fdb"))) << e.message().toStdString();
        EXPECT_NE(e.gdsCode(), 0);
    }
    EXPECT_FALSE(c.connected());
    // A query on it fails the same way and stays closed.
    Query q(c);
    q.setSql(QStringLiteral("select * from kul"));
    EXPECT_THROW(q.open(), tk::AppError);
    EXPECT_FALSE(q.active());
}

TEST_P(ConnectionLife, WrongPasswordFailsThroughTheServer) {
    if (!viaServer())
        GTEST_SKIP() << "the embedded engine does not check passwords";
    Connection c;
    db->configure(c, true);
    c.setPassword(QStringLiteral("wrong"));
    EXPECT_THROW(c.connect(), DatabaseError);
    EXPECT_FALSE(c.connected());
}

// Disconnect from one screen closes another screen's query (its close event
// runs), commits, and a query opened later connects again.
TEST_P(ConnectionLife, DisconnectClosesEveryQueryAndCommits) {
    seedProducts();
    Query mine(conn, QStringLiteral("ib1"));  // the screen that disconnects
    Query other(conn, QStringLiteral("ib2")); // another screen's
    int otherClosed = 0, mineClosed = 0;
    other.afterClose = [&] { ++otherClosed; };
    mine.afterClose = [&] { ++mineClosed; };
    other.setSql(QStringLiteral("select * from urunler"));
    other.open();
    mine.setSql(QStringLiteral("select * from urunler where uid = 1"));
    mine.updateSql = QStringLiteral("update urunler set uad = :uad where uid = :old_uid");
    mine.open();
    mine.edit();
    mine.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("sent"));
    mine.post();
    mine.applyUpdates();
    conn.disconnect();
    EXPECT_FALSE(conn.connected());
    EXPECT_FALSE(other.active());
    EXPECT_FALSE(mine.active());
    EXPECT_EQ(otherClosed, 1);
    EXPECT_EQ(mineClosed, 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select uad from urunler where uid = 1")), QStringLiteral("sent"));
    // Opening again reconnects by itself.
    other.open();
    EXPECT_TRUE(conn.connected());
    EXPECT_EQ(other.recordCount(), 5);
}

// Many screens disconnect when one of their queries closes: inside a
// disconnect that finds the connection going down and does nothing.
TEST_P(ConnectionLife, CloseEventThatDisconnectsAgainDoesNothingMore) {
    seedProducts();
    Query a(conn), b(conn);
    int aClosed = 0, bClosed = 0;
    a.afterClose = [&] {
        ++aClosed;
        conn.disconnect();
    };
    b.afterClose = [&] {
        ++bClosed;
        conn.transaction().commit();
    };
    a.setSql(QStringLiteral("select * from urunler"));
    b.setSql(QStringLiteral("select * from kul"));
    a.open();
    b.open();
    conn.disconnect();
    EXPECT_EQ(aClosed, 1);
    EXPECT_EQ(bClosed, 1);
    EXPECT_FALSE(conn.connected());

    // A close outside a disconnect: the handler's disconnect closes b too.
    a.open();
    b.open();
    a.close();
    EXPECT_EQ(aClosed, 2);
    EXPECT_EQ(bClosed, 2);
    EXPECT_FALSE(b.active());
    EXPECT_FALSE(conn.connected());
}

TEST_P(ConnectionLife, QueriesMayOutliveTheConnectionObject) {
    auto c = std::make_unique<Connection>();
    db->configure(*c, viaServer());
    Query q(*c);
    int closes = 0;
    q.afterClose = [&] { ++closes; };
    q.setSql(QStringLiteral("select * from kul"));
    q.open();
    c.reset();  // disconnects, closing q without its events (its owner is going)
    EXPECT_FALSE(q.active());
    EXPECT_EQ(closes, 0);
}

// SIGINT and SIGTERM: the client library, whose handlers the process has
// since its first attachment, would shut the attachment down under the
// program; handed over, the signal reaches the program and the attachment,
// with its open query and its transaction, still works for the program's own
// closing.
TEST_P(ConnectionLife, StopSignalsAreHandedOverAndLeaveTheAttachmentWorking) {
    static std::atomic<int> asked{0};
    ASSERT_TRUE(data::handOverStopSignals([] { ++asked; }));
    Query q(conn);
    q.packetSize = 1;
    q.setSql(QStringLiteral("select kulad from kul"));
    q.open();
    for (const int signal : {SIGINT, SIGTERM}) {
        const int before = asked.load();
        ::kill(::getpid(), signal);
        QElapsedTimer clock;
        clock.start();
        while (asked.load() == before && clock.elapsed() < 5000)
            QThread::msleep(10);
        EXPECT_GT(asked.load(), before) << "signal " << signal;
        // The library's shutdown would have come by now.
        QThread::msleep(200);
        conn.executeImmediate(QStringLiteral("update kul set kulsifre = kulsifre where 1 = 0"));
        EXPECT_TRUE(q.active());
    }
    q.close();
    conn.transaction().commit();
    conn.disconnect();
}

TEST_P(TransactionLife, CommitClosesQueriesCommitRetainingKeepsThem) {
    seedProducts();
    Query q(conn);
    int closes = 0;
    q.afterClose = [&] { ++closes; };
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid from urunler order by uid"));
    q.open();
    conn.executeImmediate(QStringLiteral("update urunler set uad = 'r' where uid = 1"));
    conn.transaction().commitRetaining();
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(conn.transaction().inTransaction());
    EXPECT_EQ(db->scalar(QStringLiteral("select uad from urunler where uid = 1")), QStringLiteral("r"));
    // The cursor still fetches after commit retaining.
    q.last();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.field(0).asInteger(), 5);
    EXPECT_EQ(closes, 0);

    conn.transaction().commit();
    EXPECT_FALSE(q.active());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(conn.transaction().inTransaction());
    EXPECT_TRUE(conn.connected());
    // Both do nothing when no transaction is active.
    conn.transaction().commit();
    conn.transaction().commitRetaining();
    conn.disconnect();
    conn.transaction().commit();
    EXPECT_EQ(closes, 1);
}

// A reconnect is a disconnect and a connect in one: every query of every
// owner closes with its events, and what was sent is stored; the next open
// finds a transaction already running, one round trip sooner.
TEST_P(TransactionLife, ReconnectClosesEverythingAndStoresTheWorkInOneCommit) {
    seedProducts();
    Query lines(conn), products(conn);
    int closes = 0;
    bool disconnectedInEvent = false;
    lines.afterClose = [&] {
        ++closes;
        conn.disconnect();  // finds the connection going down
        disconnectedInEvent = true;
    };
    products.afterClose = [&] { ++closes; };
    lines.setSql(QStringLiteral("select uid from urunler"));
    products.packetSize = 2;  // a cursor still open on the server
    products.setSql(QStringLiteral("select uid from urunler order by uid"));
    lines.open();
    products.open();
    EXPECT_FALSE(conn.transaction().workPending()) << "selects keep nothing";
    conn.executeImmediate(QStringLiteral("update urunler set uad = 'r' where uid = 1"));
    EXPECT_TRUE(conn.transaction().workPending());

    conn.resetRoundTrips();
    conn.reconnect();
    EXPECT_EQ(conn.roundTrips().commit, 1u);
    EXPECT_EQ(conn.roundTrips().total(), 1u);
    EXPECT_FALSE(lines.active());
    EXPECT_FALSE(products.active());
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(disconnectedInEvent);
    EXPECT_TRUE(conn.connected());
    EXPECT_FALSE(conn.transaction().workPending());
    EXPECT_EQ(db->scalar(QStringLiteral("select uad from urunler where uid = 1")), QStringLiteral("r"));

    EXPECT_FALSE(conn.transaction().inTransaction()) << "no snapshot is held after it";

    conn.resetRoundTrips();
    lines.open();
    EXPECT_EQ(conn.roundTrips().start, 1u);
    EXPECT_EQ(conn.roundTrips().total(), 3u) << "start, execute and fetch";

    // Not connected: nothing to do, and the next open connects.
    conn.disconnect();
    conn.reconnect();
    EXPECT_FALSE(conn.connected());
    lines.open();
    EXPECT_TRUE(lines.active());
}

TEST_P(TransactionLife, RollbackUndoesWhatWasSent) {
    seedProducts();
    conn.executeImmediate(QStringLiteral("delete from urunler"));
    conn.transaction().rollback();
    EXPECT_FALSE(conn.transaction().inTransaction());
    conn.disconnect();
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from urunler")), QStringLiteral("5"));
}

// A commit the server refuses (here a commit trigger) kept nothing, though
// the transaction that still holds the work would read it back as stored:
// the refusal goes on, the work is rolled back, and nothing is read back.
// Only a commit whose answer was lost with the link is read back.
TEST_P(TransactionLife, ACommitRefusedIsRolledBackAndNotReadBackAsKept) {
    db->exec(QStringLiteral("create exception commit_refused 'refused'"));
    db->exec(QStringLiteral("create trigger refuse_commit on transaction commit as begin "
                            "if (rdb$get_context('USER_TRANSACTION', 'REFUSE') is not null) then "
                            "exception commit_refused; end"));
    conn.executeImmediate(QStringLiteral("insert into urunler (uid, ukod, uad) values (7, 'K7', 'P7')"));
    conn.executeImmediate(QStringLiteral("execute block as declare r integer; begin "
                                         "r = rdb$set_context('USER_TRANSACTION', 'REFUSE', '1'); end"));
    bool readBack = false;
    EXPECT_THROW(data::commitOrReadBack(
                     conn.transaction(), [this] { conn.transaction().commit(); },
                     [&] {
                         readBack = true;
                         return data::rowExists(conn, QStringLiteral("select uid from urunler where uid = :KEY"), 7);
                     }),
                 DatabaseError);
    EXPECT_FALSE(readBack);
    EXPECT_FALSE(conn.transaction().inTransaction());
    conn.disconnect();
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from urunler where uid = 7")), QStringLiteral("0"));
}

// A row locked by another transaction makes a statement fail after the lock
// timeout instead of hanging the terminal.
TEST_P(TransactionLife, LockedRowFailsAfterTheLockTimeout) {
    seedProducts();
    Connection other;
    db->configure(other, viaServer());
    other.executeImmediate(QStringLiteral("update urunler set uad = 'locked' where uid = 1"));
    conn.setLockTimeout(1);
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(conn.executeImmediate(QStringLiteral("update urunler set uad = 'mine' where uid = 1")), DatabaseError);
    EXPECT_LT(timer.elapsed(), 8000);
    other.transaction().rollback();
    other.disconnect();
}

// Round trips: what the benchmarks report, and what the statement cache
// saves.
TEST_P(RoundTripCount, CountsMoveAsExpected) {
    seedProducts();
    {
        // The process's first attach to a database also asks for its format,
        // once; this one learns it, so the counts below are a terminal's own.
        Connection first;
        db->configure(first, viaServer());
        first.connect();
    }
    Query q(conn);
    q.packetSize = 10;
    q.setSql(QStringLiteral("select * from urunler where uid = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(1);
    conn.resetRoundTrips();
    q.open();
    data::RoundTrips t = conn.roundTrips();
    EXPECT_EQ(t.attach, 1u);
    EXPECT_EQ(t.start, 1u);
    EXPECT_EQ(t.prepare, 1u);
    EXPECT_EQ(t.execute, 1u);
    EXPECT_EQ(t.fetch, 1u);
    EXPECT_EQ(t.total(), 5u);

    // Open again with the same text: the prepared statement is reused.
    q.close();
    q.paramByName(QStringLiteral("id")).setAsInteger(2);
    conn.resetRoundTrips();
    q.open();
    t = conn.roundTrips();
    EXPECT_EQ(t.prepare, 0u);
    EXPECT_EQ(t.execute, 1u);
    EXPECT_EQ(t.fetch, 1u);
    EXPECT_EQ(t.total(), 2u);
    q.last();  // the only packet had fewer rows than its size: no more fetches
    EXPECT_EQ(conn.roundTrips().fetch, 1u);

    // A disconnect commits and keeps the attachment: the next open neither
    // attaches nor prepares again.
    conn.resetRoundTrips();
    conn.disconnect();
    t = conn.roundTrips();
    EXPECT_EQ(t.commit, 1u);
    EXPECT_EQ(t.total(), 1u);
    conn.resetRoundTrips();
    q.open();
    t = conn.roundTrips();
    EXPECT_EQ(t.attach, 0u);
    EXPECT_EQ(t.prepare, 0u);
    EXPECT_EQ(t.total(), 3u) << "start, execute, fetch";

    // Kept for no time, it is detached, and a new attachment prepares again.
    conn.setKeepAttachedSeconds(0);
    conn.resetRoundTrips();
    conn.disconnect();
    t = conn.roundTrips();
    EXPECT_EQ(t.commit, 1u);
    EXPECT_EQ(t.detach, 1u);
    EXPECT_EQ(t.total(), 2u);
    conn.resetRoundTrips();
    q.open();
    EXPECT_EQ(conn.roundTrips().attach, 1u);
    EXPECT_EQ(conn.roundTrips().prepare, 1u);

    // Apply: one prepare per statement text, then only executions.
    Query ins(conn);
    ins.setSql(QStringLiteral("select * from stok where stid = 0"));
    ins.insertSql = QStringLiteral("insert into stok (stuid, stadet) values (:stuid, :stadet)");
    ins.open();
    conn.resetRoundTrips();
    for (int i = 0; i < 3; ++i) {
        ins.append();
        ins.fieldByName(QStringLiteral("stuid")).setAsInteger(i);
        ins.fieldByName(QStringLiteral("stadet")).setAsInteger(1);
        ins.post();
    }
    ins.applyUpdates();
    t = conn.roundTrips();
    EXPECT_EQ(t.prepare, 2u) << "the insert, and the key lookup of stok once";
    EXPECT_EQ(t.execute, 4u);
    conn.resetRoundTrips();
    ins.append();
    ins.fieldByName(QStringLiteral("stuid")).setAsInteger(9);
    ins.applyUpdates();
    EXPECT_EQ(conn.roundTrips().prepare, 0u);
    EXPECT_EQ(conn.roundTrips().execute, 1u);
}

// A screen made anew (its queries with it) finds the statements the last
// one prepared on the attachment; a new attachment prepares them again.
TEST_P(RoundTripCount, StatementsOutliveTheQueriesThatPreparedThem) {
    seedProducts();
    const QString text = QStringLiteral("select * from urunler where uid = :id");
    auto openOnce = [&] {
        Query q(conn);
        q.setSql(text);
        q.paramByName(QStringLiteral("id")).setAsInteger(1);
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("P1"));
    };
    openOnce();
    conn.disconnect();  // the attachment is kept
    conn.resetRoundTrips();
    openOnce();
    EXPECT_EQ(conn.roundTrips().prepare, 0u);

    // Two queries of one text at once: each has a statement of its own.
    Query a(conn), b(conn);
    for (Query* q : {&a, &b}) {
        q->packetSize = 1;
        q->setSql(QStringLiteral("select uid from urunler order by uid"));
        q->open();
    }
    a.next();
    b.last();
    EXPECT_EQ(a.field(0).asInteger(), 2);
    EXPECT_EQ(b.field(0).asInteger(), 5);

    conn.setKeepAttachedSeconds(0);
    conn.disconnect();
    conn.resetRoundTrips();
    openOnce();
    EXPECT_EQ(conn.roundTrips().attach, 1u);
    EXPECT_EQ(conn.roundTrips().prepare, 1u);
}

// A Firebird 4 or later server answers with types this client may not know:
// the server's clock with its time zone, a sum of money as a 128-bit
// numeric, a decimal float. Each must read as the Firebird 3 types it stands
// for, from the terminal's statements and from the monitoring tables, on an
// attachment that learned the server's kind and on one that knew it already.
TEST_P(ServerTypes, NewerTypesReadAsTheOlderOnes) {
    db->exec(QStringLiteral("insert into urunler (uid, ukod, uad, usonsatfiy, uakpas) values (1, 'K1', 'P1', 12.25, 'A')"));
    db->exec(QStringLiteral("insert into urunler (uid, ukod, uad, usonsatfiy, uakpas) values (2, 'K2', 'P2', 0.5, 'A')"));
    for (int attach = 0; attach < 2; ++attach) {
        SCOPED_TRACE(attach == 0 ? "first attach" : "a later attach");
        Connection c;
        db->configure(c, viaServer());
        Query q(c);
        // Firebird 3 has no decimal float to ask for. The engine that answers
        // is the server's, or this process's own (Firebird 4's on Debian 13).
        const bool decfloat = (viaServer() || testsupport::TestDb::serverOnly() ? testsupport::TestDb::serverVersion()
                                                                                : data::clientMajorVersion()) >= 4;
        q.setSql(QStringLiteral(
                     "select current_timestamp, current_time, localtimestamp, sum(cast(usonsatfiy as numeric(18, 2))), "
                     "%1 from urunler")
                     .arg(decfloat ? QStringLiteral("cast(sum(usonsatfiy) as decfloat(16))") : QStringLiteral("sum(usonsatfiy)")));
        ASSERT_NO_THROW(q.open());
        EXPECT_LT(std::abs(q.field(0).value().toDateTime().secsTo(QDateTime::currentDateTime())), 120);
        EXPECT_TRUE(q.field(1).value().toTime().isValid());
        EXPECT_EQ(q.field(3).scale(), 2);
        EXPECT_DOUBLE_EQ(q.field(3).asCurrency(), 12.75);
        EXPECT_DOUBLE_EQ(q.field(4).asFloat(), 12.75);
        q.close();
        Query mon(c);
        mon.setSql(QStringLiteral("select * from mon$database"));
        ASSERT_NO_THROW(mon.open());
        EXPECT_TRUE(mon.fieldByName(QStringLiteral("MON$CREATION_DATE")).value().toDateTime().isValid());
        c.disconnect();
    }
}

} // namespace
