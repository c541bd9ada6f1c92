// The sales list on a store of real size, through the server: the closed
// sales show a screenful, read about that much on the server, hold nothing
// while the clerk looks at them, and the list closes without reading the
// rest.

#include <QTest>
#include <gtest/gtest.h>

#include "sales/SalesListForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"
#include "support/StoreScale.h"

using testsupport::TestDb;

namespace {

class SalesListAtScale : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        db.configure(terminal.connection(), true);
        terminal.connection().setTransactionEnd(1, 60);
        db.exec(QStringLiteral("execute block as declare i integer = 1; begin "
                               "while (i <= 30000) do begin "
                               "insert into sbaslik (satid, satfatno, sattarihi, satak, satfirmaadi, satgeneltop) "
                               "values (:i, :i, date '2026-01-01' + mod(:i, 300), 'K', 'Firma ' || mod(:i, 50), 100); "
                               "i = i + 1; end end"));
    }
    void listClosed() {
        testsupport::click(list->rb2);
        testsupport::click(list->Button1);
    }
    std::unique_ptr<TForm6> list;
};

TEST_F(SalesListAtScale, TheClosedSalesReadAScreenful) {
    TForm6& f = showScreen(list);
    // The list's statement prepared once, its metadata read.
    listClosed();
    ASSERT_EQ(f.Label4->caption(), QStringLiteral("1"));
    QTest::qWait(1500);
    const testsupport::ScreenCost cost(db);

    listClosed();
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("1"));
    QTest::qWait(1500);  // past the idle commit
    EXPECT_FALSE(terminal.connection().transaction().inTransaction());
    EXPECT_LE(cost.reads(), 20) << "a screenful and a packet";
    EXPECT_LT(cost.grownKb(), 8 * 1024);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    // The rows further down come as the clerk scrolls to them.
    f.ib1.moveTo(25);
    EXPECT_EQ(f.ib1.fieldByName(QStringLiteral("satid")).asInteger(), 26);
    // Far down the list, a page reads the rows it brings, from the row after
    // the last one shown, and not again every row before them.
    f.ib1.moveTo(1000);
    const testsupport::ScreenCost farDown(db);
    f.ib1.moveTo(1099);
    EXPECT_EQ(f.ib1.fieldByName(QStringLiteral("satid")).asInteger(), 1100);
    EXPECT_LE(farDown.reads(), 120);

    const testsupport::ScreenCost closing(db);
    f.close();
    EXPECT_EQ(closing.reads(), 0) << "closing reads nothing";
}

} // namespace
