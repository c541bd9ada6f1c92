// The stock screens over a network that fails: the terminal reaches the test
// server through a relay that cuts every connection right before the
// clerk's action. The action ends in one error box, stores nothing, and the
// next action works with no box and shows what is stored.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "stock/ProductQueryForm.h"
#include "stock/StockCountForm.h"
#include "support/Gui.h"
#include "support/RelayedScreenTest.h"

using testsupport::TestDb;

namespace {

const QString Tea = QStringLiteral("8690000000011");
const QString Coffee = QStringLiteral("8690000000028");

class StockOverNetwork : public testsupport::RelayedScreenTest {
protected:
    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(startTerminalOverRelay());
        db.exec(QStringLiteral("insert into urunler (uid, ubarkod, uad, usonsatfiy, uakpas) values "
                               "(1, '8690000000011', 'Siyah Çay 1 kg', 129.9, 'P')"));
        db.exec(QStringLiteral("insert into urunler (uid, ubarkod, uad, usonsatfiy, uakpas) values "
                               "(2, '8690000000028', 'Türk Kahvesi', 52.5, 'P')"));
        db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet) values ('2', 'alış', 4)"));
    }

    void TearDown() override {
        query.reset();
        count.reset();
        RelayedScreenTest::TearDown();
    }

    static void scan(tk::Edit* box, const QString& barcode) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, barcode);
        testsupport::pressEnter(box);
    }
    QString readings() const {
        return db.scalar(QStringLiteral("select coalesce(list(stkbarkod || ':' || stkmiktar, ' '), '') from "
                                        "(select * from stkokunan order by stkokid)"));
    }

    std::unique_ptr<TForm4> query;
    std::unique_ptr<TForm2> count;
};

// A product shown, the link cut, the next product scanned: one error, and
// the scan again shows the product.
TEST_F(StockOverNetwork, TheProductQueryGetsOverACutLink) {
    TForm4& f = showScreen(query);
    scan(f.Edit1, Tea);
    ASSERT_EQ(f.Label7->caption(), QStringLiteral("Siyah Çay 1 kg"));

    proxy->dropAll();
    scan(f.Edit1, Coffee);
    EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();

    dialogs.clear();
    scan(f.Edit1, Coffee);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(f.Label7->caption(), QStringLiteral("Türk Kahvesi"));
    EXPECT_EQ(f.Label5->caption(), QStringLiteral("4"));
}

// The stock count, the tea counted, the link cut right before the clerk's
// scan or reading. A scan after a reading, which lets the connection go,
// attaches afresh without a word; a reading after a scan meets the cut link
// and fails once.
TEST_F(StockOverNetwork, TheStockCountGetsOverACutLink) {
    struct Case {
        const char* what;
        std::function<void(TForm2&)> before;  // on the live link
        std::function<void(TForm2&)> action;  // on the cut link: fails
        std::function<void(TForm2&)> next;    // works
        int errors;                           // boxes the action shows
        const char* readings;                 // stored after the next action
    };
    const auto countCoffee = [this](TForm2& f) {
        dialogs.answer(true);
        testsupport::typeText(f.Edit2, QStringLiteral("5"));
        testsupport::pressEnter(f.Edit2);
    };
    const auto scanCoffee = [](TForm2& f) { scan(f.Edit1, Coffee); };
    // The quantity stays in its box: Enter again.
    const auto countAgain = [this](TForm2& f) {
        dialogs.answer(true);
        testsupport::pressEnter(f.Edit2);
    };
    const Case cases[] = {
        {"a scan", [](TForm2&) {}, scanCoffee,
         [&](TForm2& f) {
             scanCoffee(f);
             countCoffee(f);
         },
         0, "8690000000011:2 8690000000028:5"},
        {"Ekle", scanCoffee, countCoffee, countAgain, 1, "8690000000011:2 8690000000028:5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from stkokunan"));
        TForm2& f = showScreen(count);
        f.Edit4->setText(QStringLiteral("7"));
        scan(f.Edit1, Tea);
        dialogs.answer(true);
        testsupport::typeText(f.Edit2, QStringLiteral("2"));
        testsupport::pressEnter(f.Edit2);
        c.before(f);
        ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
        ASSERT_EQ(readings(), QStringLiteral("8690000000011:2"));

        proxy->dropAll();
        dialogs.clear();
        c.action(f);
        EXPECT_EQ(dialogs.errors().size(), c.errors) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(readings(), QStringLiteral("8690000000011:2"));

        dialogs.clear();
        c.next(f);
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(readings(), QString::fromLatin1(c.readings));
        EXPECT_EQ(f.Label7->caption(), QStringLiteral("Stok Eklendi.."));
        f.close();
    }
}

// The coffee scanned, its price and shelf section typed, the link cut right
// before "Gir": one error, the product unchanged; "Gir" again stores both at
// once.
TEST_F(StockOverNetwork, ThePriceAndSectionGetOverACutLink) {
    db.exec(QStringLiteral("insert into urungrup (ugid, ugrupno, ugrupadi) values (1, 'GRUP3', 'RAF1')"));
    db.exec(QStringLiteral("insert into urungrup (ugid, ugrupno, ugrupadi) values (2, 'GRUP3', 'RAF2')"));
    const auto stored = [this] {
        return db.scalar(QStringLiteral("select usonsatfiy || '|' || coalesce(ugrup3, '') || '|' || uakpas "
                                        "from urunler where uid = 2"));
    };
    TForm2& f = showScreen(count);
    scan(f.Edit1, Coffee);
    ASSERT_TRUE(f.Edit3->isEnabled());
    f.ComboBox1->setFocus();
    QTest::keyClick(f.ComboBox1, Qt::Key_End);
    ASSERT_EQ(f.ComboBox1->text(), QStringLiteral("RAF2"));
    f.Edit3->clear();
    testsupport::typeText(f.Edit3, QStringLiteral("55,75"));
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    proxy->dropAll();
    dialogs.answer(true);
    testsupport::click(f.Button2);
    EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(stored(), QStringLiteral("52.50000000000000||P"));

    dialogs.clear();
    dialogs.answer(true);
    testsupport::click(f.Button2);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(stored(), QStringLiteral("55.75000000000000|RAF2|A"));
    EXPECT_EQ(f.Label7->caption(), QStringLiteral("Fiyat&Reyon Güncellendi"));
    EXPECT_FALSE(f.Edit3->isEnabled());
}

// The answer of a reading's commit is lost: the link drops while the server
// commits it. The screen reads the reading back by its id and shows it as
// stored, so the clerk does not read the product a second time.
TEST_F(StockOverNetwork, AReadingWhoseCommitAnswerWasLostIsStoredOnceAndShownAsStored) {
    db.addSlowCommits({"STKOKUNAN"});
    proxy->setSlowAnswersLost(1500);
    TForm2& f = showScreen(count);
    f.Edit4->setText(QStringLiteral("7"));
    scan(f.Edit1, Coffee);
    db.exec(QStringLiteral("insert into slow_commits values ('STKOKUNAN')"));
    dialogs.answer(true);
    testsupport::typeText(f.Edit2, QStringLiteral("5"));
    testsupport::pressEnter(f.Edit2);
    db.exec(QStringLiteral("delete from slow_commits"));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(readings(), QStringLiteral("8690000000028:5"));
    EXPECT_EQ(f.Label7->caption(), QStringLiteral("Stok Eklendi.."));
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1) << "the next scan is expected";
}

} // namespace
