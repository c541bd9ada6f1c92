// The product query on a store of real size, through the server: a prefix
// that every barcode shares shows one product, reads about that much on the
// server, holds nothing while the clerk looks at it, and the screen closes
// without reading the rest.

#include <QTest>
#include <gtest/gtest.h>

#include "stock/ProductQueryForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"
#include "support/StoreScale.h"

using testsupport::TestDb;

namespace {

class ProductQueryAtScale : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        db.configure(terminal.connection(), true);
        terminal.connection().setTransactionEnd(1, 60);
        testsupport::fillProducts(db, 100000);
    }
    void scan(const QString& barcode) {
        testsupport::typeText(form->Edit1, barcode);
        testsupport::pressEnter(form->Edit1);
    }
    std::unique_ptr<TForm4> form;
};

TEST_F(ProductQueryAtScale, ACommonPrefixReadsWhatTheScreenShows) {
    TForm4& f = showScreen(form);
    // The screen's statements prepared once, their metadata read.
    scan(QStringLiteral("8690000000007"));
    ASSERT_EQ(f.Label7->caption(), QStringLiteral("Ürün 7"));
    QTest::qWait(1500);
    const testsupport::ScreenCost cost(db);

    scan(QStringLiteral("8690"));
    EXPECT_TRUE(f.Label7->caption().startsWith(QStringLiteral("Ürün "))) << f.Label7->caption().toStdString();
    QTest::qWait(1500);  // past the idle commit
    EXPECT_FALSE(terminal.connection().transaction().inTransaction());
    EXPECT_LE(cost.reads(), 20) << "the product shown, its stock and its purchases";
    EXPECT_LT(cost.grownKb(), 8 * 1024);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    const testsupport::ScreenCost closing(db);
    f.close();
    EXPECT_EQ(closing.reads(), 0) << "closing reads nothing";
}

} // namespace
