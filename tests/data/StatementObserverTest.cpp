// The statement observer as the lookup benchmark relies on it: one report
// per statement, with the rows it fetched, the text the server got and the
// plan it chose, whether its cursor ran to the end, was closed early or
// was a statement without one; embedded and through the test server.

#include <QString>
#include <gtest/gtest.h>

#include <vector>

#include "DataFixture.h"

using data::Query;
using data::StatementTrace;

namespace {

DATA_LAYER_SUITE(StatementObserver);

class Observed {
public:
    Observed() {
        data::setStatementObserver([this](const StatementTrace& t) { traces.push_back(t); });
    }
    ~Observed() { data::setStatementObserver(nullptr); }
    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;
    std::vector<StatementTrace> traces;
};

// A cursor is told of once: at its last row, with every row it fetched,
// or at a close before its end, with the rows fetched so far. Each page of a
// select is a statement of its own, told of at its end; a select that
// limits its rows itself is read through one cursor.
TEST_P(StatementObserver, ACursorIsReportedOnceAtItsEndOrAtItsClose) {
    seedProducts();
    Observed seen;
    Query q(conn);
    q.packetSize = 2;
    q.setSql(QStringLiteral("select uid, uad from urunler where uid >= :FROM order by uid"));
    q.param("FROM").setAsInteger(1);
    q.open();
    EXPECT_EQ(seen.traces.size(), 1u) << "the first page is read whole at the open";
    q.last();
    q.close();
    ASSERT_EQ(seen.traces.size(), 2u);
    // The second page starts after the key of the first page's last row.
    EXPECT_EQ(seen.traces[0].text, QStringLiteral("select uid, uad from urunler where uid >= ? order by uid\n"
                                                  "offset ? rows fetch next ? rows only"));
    EXPECT_EQ(seen.traces[1].text, QStringLiteral("select uid, uad from urunler where ( uid >= ? \n) and uid > ?\n"
                                                  "order by uid\nfetch first ? rows only"));
    for (const StatementTrace& t : seen.traces) {
        EXPECT_TRUE(t.plan.contains(QStringLiteral("PK_URUNLER"))) << t.plan.toStdString();
        EXPECT_GE(t.ms, 0.0);
    }
    EXPECT_EQ(seen.traces[0].rows, 2);
    EXPECT_EQ(seen.traces[1].rows, 3);

    seen.traces.clear();
    q.setSql(QStringLiteral("select first 4 uid from urunler order by uid"));
    q.open();
    EXPECT_TRUE(seen.traces.empty()) << "a cursor still open is told of at its end, not per packet";
    q.close();
    q.open();
    q.last();
    ASSERT_EQ(seen.traces.size(), 2u);
    EXPECT_EQ(seen.traces[0].text, QStringLiteral("select first 4 uid from urunler order by uid"));
    EXPECT_EQ(seen.traces[0].rows, 2);
    EXPECT_EQ(seen.traces[1].rows, 4);
}

// Statements without a cursor: a query's execSql, the connection's own
// statements and a query's cached updates.
TEST_P(StatementObserver, StatementsWithoutACursorAreReportedWithTheirPlan) {
    seedProducts();
    Observed seen;
    conn.executeImmediate(QStringLiteral("update urunler set uad = :UAD where uid = :UID"), {QStringLiteral("X"), 2});
    Query exec(conn);
    exec.setSql(QStringLiteral("delete from urunler where ubarkod = :KOD"));
    exec.param("KOD").setAsString(QStringLiteral("869000000005"));
    exec.execSql();
    Query edit(conn);
    edit.setSql(QStringLiteral("select uid, uad from urunler where uid = 3"));
    edit.open();
    edit.edit();
    edit.field("uad").setAsString(QStringLiteral("Y"));
    edit.post();
    edit.applyUpdates();

    ASSERT_EQ(seen.traces.size(), 4u);
    EXPECT_EQ(seen.traces[0].text, QStringLiteral("update urunler set uad = ? where uid = ?"));
    EXPECT_TRUE(seen.traces[0].plan.contains(QStringLiteral("PK_URUNLER"))) << seen.traces[0].plan.toStdString();
    EXPECT_EQ(seen.traces[1].text, QStringLiteral("delete from urunler where ubarkod = ?"));
    EXPECT_TRUE(seen.traces[1].plan.contains(QStringLiteral("IX_URUNLER_UBARKOD"))) << seen.traces[1].plan.toStdString();
    EXPECT_EQ(seen.traces[1].rows, 0);
    EXPECT_EQ(seen.traces[2].rows, 1) << "the one-row select ended at its open";
    EXPECT_TRUE(seen.traces[3].text.startsWith(QStringLiteral("update ")))
        << seen.traces[3].text.toStdString();
    EXPECT_TRUE(seen.traces[3].plan.contains(QStringLiteral("URUNLER"))) << seen.traces[3].plan.toStdString();
}

} // namespace
