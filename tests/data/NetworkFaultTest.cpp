// The connection over a network that fails: through a relay in front of the
// test server that can cut the link (a server restart or a lost Wi-Fi) or
// freeze it (a server that stops answering). Each fault ends in an error,
// leaves nothing half-written, and the next action works.

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "LinkProxy.h"
#include "data/Database.h"
#include "support/TestDb.h"

using data::Connection;
using data::DatabaseError;
using data::Query;
using testsupport::TestDb;

namespace {

class NetworkFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        db = std::make_unique<TestDb>(TestDb::Content::SchemaOnly);
        const QStringList address = TestDb::serverAddress().split(QLatin1Char('/'));
        proxy = std::make_unique<netsim::LinkProxy>(address.value(0).toStdString(),
                                                    static_cast<std::uint16_t>(address.value(1).toUInt()));
        conn = std::make_unique<Connection>();
        db->configure(*conn, true);
        conn->setHostName(QStringLiteral("127.0.0.1/%1").arg(proxy->port()));
        QString script;
        for (int i = 1; i <= 5; ++i)
            script += QStringLiteral("insert into urunler (uid, ukod, uad, uakpas) values (%1, 'K%1', 'P%1', 'A');\n")
                          .arg(i);
        db->exec(script);
    }
    void TearDown() override {
        if (proxy)
            proxy->setFrozen(false);
        conn.reset();
    }

    QString name(int uid) const {
        return db->scalar(QStringLiteral("select uad from urunler where uid = ?"), {uid});
    }

    // An open query and a change sent but not committed: what a screen has
    // in hand when the link goes.
    void startWork(Query& list, Query& edit) {
        // More rows than the client brings in one exchange, so that reading
        // on goes to the server.
        list.packetSize = 2;
        list.setSql(QStringLiteral("select a.rdb$relation_name from rdb$relations a cross join rdb$relations b"));
        list.open();
        edit.setSql(QStringLiteral("select uid, uad from urunler where uid = 1"));
        edit.updateSql = QStringLiteral("update urunler set uad = :uad where uid = :old_uid");
        edit.open();
        edit.edit();
        edit.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("half"));
        edit.applyUpdates();
    }

    // The next action of a screen: a query opens and reads.
    void expectNextActionWorks() {
        Query next(*conn);
        next.setSql(QStringLiteral("select count(*) from urunler"));
        ASSERT_NO_THROW(next.open());
        EXPECT_EQ(next.field(0).asInteger(), 5);
        next.close();
        conn->disconnect();
    }

    std::unique_ptr<TestDb> db;
    std::unique_ptr<netsim::LinkProxy> proxy;
    std::unique_ptr<Connection> conn;
};

// The disconnect keeps its effects (every query closed with its event, the
// work committed, nothing locked for another terminal) but not the cost: the
// next connect uses the same attachment and its prepared statements.
TEST_F(NetworkFaults, DisconnectKeepsTheAttachmentAndNothingElse) {
    Query q(*conn), other(*conn);
    int closes = 0;
    other.afterClose = [&] { ++closes; };
    other.setSql(QStringLiteral("select * from urunler"));
    other.open();
    q.setSql(QStringLiteral("select uid, uad from urunler where uid = 1"));
    q.updateSql = QStringLiteral("update urunler set uad = :uad where uid = :old_uid");
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("uad")).setAsString(QStringLiteral("kept"));
    q.applyUpdates();
    conn->disconnect();
    EXPECT_FALSE(conn->connected());
    EXPECT_TRUE(conn->attached());
    EXPECT_FALSE(q.active());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(conn->transaction().inTransaction());
    EXPECT_EQ(name(1), QStringLiteral("kept"));
    // Another terminal changes the same row at once: no lock is left.
    Connection second;
    db->configure(second, true);
    second.setLockTimeout(1);
    EXPECT_NO_THROW(second.executeImmediate(QStringLiteral("update urunler set uad = 'theirs' where uid = 1")));
    second.transaction().commit();
    second.disconnect();

    const std::uint64_t connections = proxy->connections();
    int connects = 0;
    conn->afterConnect = [&] { ++connects; };
    conn->resetRoundTrips();
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("theirs"));
    EXPECT_EQ(proxy->connections(), connections) << "the same attachment";
    EXPECT_EQ(conn->roundTrips().attach + conn->roundTrips().prepare, 0u);
    EXPECT_EQ(connects, 1) << "a connect as the program sees it";

    // Kept no longer than the setting: then a new attachment is made.
    conn->setKeepAttachedSeconds(1);
    conn->disconnect();
    QThread::msleep(1300);
    q.open();
    EXPECT_EQ(proxy->connections(), connections + 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("uad")).asString(), QStringLiteral("theirs"));
}

// The server restarted, or the terminal's link was cut, while the terminal
// sat idle between two screens: the kept attachment is dead, and the next
// action attaches afresh without a word.
TEST_F(NetworkFaults, ServerRestartedWhileIdle) {
    Query q(*conn);
    q.setSql(QStringLiteral("select uad from urunler where uid = :uid"));
    q.param("uid").setAsInteger(2);
    q.open();
    conn->disconnect();
    ASSERT_TRUE(conn->attached());
    proxy->dropAll();

    const std::uint64_t connections = proxy->connections();
    q.param("uid").setAsInteger(3);
    ASSERT_NO_THROW(q.open());
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("P3"));
    EXPECT_EQ(proxy->connections(), connections + 1);
    // Statements run as before on the new attachment.
    conn->executeImmediate(QStringLiteral("update urunler set uad = 'after' where uid = 3"));
    conn->disconnect();
    EXPECT_EQ(name(3), QStringLiteral("after"));

    // Refused outright: the error of the attach.
    proxy->dropAll();
    proxy->setRefusing(true);
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_FALSE(q.active());
    proxy->setRefusing(false);
    expectNextActionWorks();
}

// The link goes in the middle of a unit of work: whichever call finds it
// fails with the client's error, every query closes as at a disconnect but
// nothing is committed, and the next action attaches afresh. Work sent in
// the transaction is never run again.
TEST_F(NetworkFaults, LinkDroppedDuringWork) {
    struct Case {
        const char* what;
        std::function<void(Query& list, Connection& c)> call;
    };
    const Case cases[] = {
        {"fetch the next packet", [](Query& list, Connection&) { list.last(); }},
        {"open a query", [](Query&, Connection& c) {
             Query q(c);
             q.setSql(QStringLiteral("select * from kul"));
             q.open();
         }},
        {"execute a statement", [](Query&, Connection& c) {
             c.executeImmediate(QStringLiteral("update urunler set uad = 'x' where uid = 2"));
         }},
        {"commit", [](Query&, Connection& c) { c.transaction().commit(); }},
        {"commit retaining", [](Query&, Connection& c) { c.transaction().commitRetaining(); }},
        {"disconnect", [](Query&, Connection& c) { c.disconnect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Query list(*conn), edit(*conn);
        int listCloses = 0;
        list.afterClose = [&] { ++listCloses; };
        startWork(list, edit);
        proxy->dropAll();
        try {
            c.call(list, *conn);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
            // In the clerk's words, not the client library's.
            EXPECT_EQ(e.message(), Connection::lostConnectionText());
        }
        EXPECT_FALSE(list.active());
        EXPECT_FALSE(edit.active());
        EXPECT_EQ(listCloses, 1);
        EXPECT_FALSE(conn->connected());
        EXPECT_FALSE(conn->attached());
        EXPECT_FALSE(conn->transaction().inTransaction());
        EXPECT_EQ(name(1), QStringLiteral("P1")) << "nothing of the unit of work is kept";
        EXPECT_EQ(name(2), QStringLiteral("P2"));
        expectNextActionWorks();
    }
}

// The server stops answering (its process stopped, the link frozen): the
// call is given up after the answer timeout with the terminal's own
// message, the connection is dropped, and once the server is back the next
// action works. A connect to such a server gives up the same way.
TEST_F(NetworkFaults, FrozenServerIsGivenUp) {
    conn->setAnswerTimeout(1);
    struct Case {
        const char* what;
        bool kept;  // the attachment is one kept by a disconnect
        std::function<void(Connection& c)> call;
    };
    const Case cases[] = {
        {"a statement in a unit of work", false, [](Connection& c) {
             c.executeImmediate(QStringLiteral("update urunler set uad = 'x' where uid = 2"));
         }},
        {"the first call on a kept attachment", true, [](Connection& c) {
             Query q(c);
             q.setSql(QStringLiteral("select * from kul"));
             q.open();
         }},
        {"a new attachment", true, [](Connection& c) {
             c.setKeepAttachedSeconds(0);
             c.connect();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn->setKeepAttachedSeconds(300);
        Query list(*conn), edit(*conn);
        if (c.kept) {
            list.setSql(QStringLiteral("select uid from urunler"));
            list.open();
            conn->disconnect();
        } else {
            startWork(list, edit);
        }
        proxy->setFrozen(true);
        // Should the call never be given up, the link thaws after a while,
        // so that the test fails instead of hanging.
        std::jthread thaw([this](std::stop_token stop) {
            for (int i = 0; i < 100 && !stop.stop_requested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            proxy->setFrozen(false);
        });
        QElapsedTimer timer;
        timer.start();
        try {
            c.call(*conn);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), Connection::noAnswerText());
            EXPECT_TRUE(e.connectionLost());
        }
        EXPECT_LT(timer.elapsed(), 6000);
        thaw.request_stop();
        thaw.join();
        EXPECT_FALSE(list.active());
        EXPECT_FALSE(conn->connected());
        EXPECT_FALSE(conn->attached());
        proxy->setFrozen(false);
        EXPECT_EQ(name(1), QStringLiteral("P1")) << "nothing of the unit of work is kept";
        conn->setKeepAttachedSeconds(300);
        expectNextActionWorks();
    }
}

// The question whether the server answers again runs on a thread of its
// own, and whoever lets go of it never waits for that thread: a screen that
// asked closes, or a box opens over it, while the link is cut and the
// question still waits for its connect.
TEST_F(NetworkFaults, LettingGoOfTheQuestionWhetherTheServerAnswersWaitsForNothing) {
    conn->setAnswerTimeout(3);
    proxy->setFrozen(true);
    std::jthread thaw([this](std::stop_token stop) {
        for (int i = 0; i < 100 && !stop.stop_requested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        proxy->setFrozen(false);
    });
    std::shared_future<bool> probe = conn->probeServer();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(probe.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the question still waits";
    QElapsedTimer timer;
    timer.start();
    probe = {};
    EXPECT_LT(timer.elapsed(), 200);
    thaw.request_stop();
    thaw.join();
    proxy->setFrozen(false);
    EXPECT_TRUE(conn->probeServer().get());
}

// A server that is busy is not a server that is gone: a call that outlasts
// the answer timeout on a server that still answers goes on to its end, so
// that a slow commit never becomes a failure of unknown outcome. Each case
// keeps the server at it about 2.5 s against an answer timeout of 1 s.
TEST_F(NetworkFaults, BusyServerIsWaitedFor) {
    conn->setAnswerTimeout(1);
    conn->setLockTimeout(6);
    // Busy on the server's side: a loop on the clock. The commit trigger
    // runs it only for the session that asks for it.
    const QString spin = QStringLiteral(
        "t = cast('now' as timestamp); "
        "while (datediff(millisecond from t to cast('now' as timestamp)) < 2500) do t = t;");
    const QString busyBlock = QStringLiteral("execute block as declare t timestamp; begin %1 end").arg(spin);
    conn->executeImmediate(QStringLiteral("create trigger slow_commit on transaction commit as declare t timestamp; "
                                          "begin if (rdb$get_context('USER_SESSION', 'SLOW') = '1') then begin "
                                          "%1 end end")
                               .arg(spin));
    conn->transaction().commit();
    struct Case {
        const char* what;
        std::function<void(Connection& c)> call;
    };
    const Case cases[] = {
        {"a statement waiting for a row another terminal holds", [this](Connection& c) {
             Connection other;
             db->configure(other, true);
             other.executeImmediate(QStringLiteral("update urunler set uad = 'theirs' where uid = 2"));
             std::jthread release([&other] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                 other.transaction().rollback();
             });
             c.executeImmediate(QStringLiteral("update urunler set uad = 'busy' where uid = 2"));
             c.transaction().commit();
         }},
        {"a statement that keeps the server working", [&](Connection& c) {
             c.executeImmediate(busyBlock);
             c.executeImmediate(QStringLiteral("update urunler set uad = 'busy' where uid = 2"));
             c.transaction().commit();
         }},
        {"a commit the server takes long over", [](Connection& c) {
             c.executeImmediate(QStringLiteral("update urunler set uad = 'busy' where uid = 2"));
             c.executeImmediate(QStringLiteral(
                 "execute block as declare x integer; begin x = rdb$set_context('USER_SESSION', 'SLOW', '1'); end"));
             c.transaction().commit();
             c.executeImmediate(QStringLiteral(
                 "execute block as declare x integer; begin x = rdb$set_context('USER_SESSION', 'SLOW', null); end"));
             c.transaction().commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec(QStringLiteral("update urunler set uad = 'P2' where uid = 2"));
        QElapsedTimer timer;
        timer.start();
        EXPECT_NO_THROW(c.call(*conn));
        EXPECT_GE(timer.elapsed(), 2000) << "the case kept the server busy";
        EXPECT_TRUE(conn->attached());
        EXPECT_EQ(name(2), QStringLiteral("busy"));
        conn->disconnect();
    }

    // A link that goes silent while the server is busy is still given up
    // at the answer time: the server's answer to the probe never comes.
    Query list(*conn), edit(*conn);
    startWork(list, edit);
    proxy->setFrozen(true);
    QElapsedTimer timer;
    timer.start();
    try {
        conn->executeImmediate(busyBlock);
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), Connection::noAnswerText());
    }
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_FALSE(conn->attached());
    proxy->setFrozen(false);

    // Busy beyond the busy limit is given up as well: a connection of ours
    // that died while the server lives on is not waited for for ever.
    conn->setBusyServerTimeout(1);
    timer.restart();
    EXPECT_THROW(conn->executeImmediate(busyBlock), DatabaseError);
    EXPECT_LT(timer.elapsed(), 2400);
    conn->setBusyServerTimeout(120);
    expectNextActionWorks();
}

// The answer time counts from the last thing the server sent: a fetch that
// goes on receiving over a slow link is never cut, however long it takes in
// all, and one whose link freezes halfway is still given up at the answer
// time. The busy limit is below the answer time, so that no probe of the
// server helps the call on.
TEST_F(NetworkFaults, ASlowSteadyFetchCompletesAFrozenOneIsGivenUp) {
    conn->setAnswerTimeout(1);
    conn->setBusyServerTimeout(0);
    proxy->setOneWayDelayMs(120);
    // Wide rows, a few to each exchange: many exchanges, each well within
    // the answer time.
    const QString wide = QStringLiteral(
        "with recursive r (n) as (select 1 from rdb$database union all select n + 1 from r where n < 150) "
        "select n, cast(lpad('', 8000, 'x') as varchar(8000)) wide from r");
    Query list(*conn);
    list.packetSize = 1;
    list.setSql(wide);
    list.open();
    QElapsedTimer timer;
    timer.start();
    EXPECT_NO_THROW(list.last());
    EXPECT_GT(timer.elapsed(), 1500) << "longer than the answer time in all";
    EXPECT_EQ(list.recordCount(), 150);
    list.close();

    list.open();
    std::jthread freeze([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        proxy->setFrozen(true);
    });
    timer.restart();
    try {
        list.last();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), Connection::noAnswerText());
    }
    EXPECT_LT(timer.elapsed(), 4000);
    freeze.join();
    proxy->setFrozen(false);
    proxy->setOneWayDelayMs(0);
    conn->setBusyServerTimeout(120);
    expectNextActionWorks();
}

// A terminal left idle holds nothing on the server: the kept attachment, and
// the statements that lock the tables it read, go once it has been idle
// for the setting, while the event loop runs and nothing else happens. The
// desktop's administrator sees it leave the monitoring tables; the next
// action attaches afresh.
TEST_F(NetworkFaults, IdleAttachmentIsLetGo) {
    Connection admin;
    db->configure(admin, true);
    auto attachedOnServer = [&admin](qint64 id) {
        Query q(admin);
        q.setSql(QStringLiteral("select count(*) from mon$attachments where mon$attachment_id = :id"));
        q.param("id").setAsInteger(id);
        q.open();
        const bool found = q.field(0).asInteger() == 1;
        admin.transaction().commit();  // the next look takes a new snapshot
        return found;
    };
    conn->setKeepAttachedSeconds(1);
    Query q(*conn);
    q.setSql(QStringLiteral("select current_connection from rdb$database"));
    auto work = [&] {
        q.open();
        const qint64 id = q.field(0).asInteger();
        conn->disconnect();
        return id;
    };

    // Coming back within the setting finds the attachment kept, and work
    // that goes on calling holds it however long it takes.
    const qint64 first = work();
    QTest::qWait(500);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), first);
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(300);
        q.refresh();
    }
    EXPECT_TRUE(conn->attached());
    EXPECT_EQ(q.field(0).asInteger(), first);
    // The setting counts from the disconnect, not from the look that
    // follows it: the administrator's first look attaches, which on a busy
    // machine takes a good part of the setting.
    QElapsedTimer idle;
    idle.start();
    conn->disconnect();
    EXPECT_TRUE(attachedOnServer(first));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !conn->attached(); }, 5000));
    EXPECT_GE(idle.elapsed(), 900) << "kept for the setting";
    EXPECT_FALSE(attachedOnServer(first));

    const std::uint64_t connections = proxy->connections();
    const qint64 second = work();
    EXPECT_NE(second, first);
    EXPECT_EQ(proxy->connections(), connections + 1);
    EXPECT_TRUE(attachedOnServer(second));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !attachedOnServer(second); }, 5000));
}

} // namespace
