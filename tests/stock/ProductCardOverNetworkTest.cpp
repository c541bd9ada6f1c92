// The product card over a network that fails: the terminal reaches the test
// server through a relay that cuts every connection right before the
// clerk's search, save or stock entry. Where the card still held the link,
// the action ends in one error box and writes nothing; where it had let the
// link go, the next call attaches afresh without a word. Either way the same
// action then works once, with no error, and the card shows what is stored.

#include <QTabBar>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "stock/ProductCardForm.h"
#include "support/Gui.h"
#include "support/RelayedScreenTest.h"

using testsupport::TestDb;

namespace {

const QString Tea = QStringLiteral("8691000000011");
const QString Unknown = QStringLiteral("5550000000001");

class ProductCardOverNetwork : public testsupport::RelayedScreenTest {
protected:
    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(startTerminalOverRelay());
        db.exec(QStringLiteral("insert into urungrup (ugid, ugrupno, ugrupadi) values (1, 'GRUP1', 'İÇECEK')"));
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, uad, uakpas, ugrup1, usonalfiyat, usonsatfiy) "
            "values (1, '8691000000011', 'SİYAH ÇAY', 'A', 'İÇECEK', 98.5, 129.9)"));
        db.exec(QStringLiteral("insert into stok (stuid, stuad, stbarkod, sttip, stadet) values "
                               "('1', 'SİYAH ÇAY', '8691000000011', 'alış', 10)"));
        db.exec(QStringLiteral("insert into stok (stuid, stuad, stbarkod, sttip, stadet) values "
                               "('1', 'SİYAH ÇAY', '8691000000011', 'satış', -4)"));
        db.exec(QStringLiteral("alter sequence g_urunler restart with 100"));
    }

    void TearDown() override {
        card.reset();
        RelayedScreenTest::TearDown();
    }

    // A scan into the barcode box, replacing what it holds.
    static void scan(TForm3& f, const QString& barcode) {
        f.Edit1->setFocus();
        f.Edit1->clear();
        testsupport::typeText(f.Edit1, barcode);
        testsupport::pressEnter(f.Edit1);
    }
    static void retype(tk::Edit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static void turnTo(TForm3& f, tk::TabSheet* page) {
        QTabBar* bar = f.PageControl1->tabBar();
        testsupport::click(bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(f.PageControl1->indexOf(page)).center());
        ASSERT_EQ(f.PageControl1->activePage(), page);
    }
    // The stock page seen and left: its purchase prices were read, so the
    // card holds the link.
    static void lookAtTheStockPage(TForm3& f) {
        turnTo(f, f.TabSheet2);
        turnTo(f, f.TabSheet1);
    }

    QString productRows(const QString& barcode) const {
        return db.scalar(QStringLiteral("select count(*) from urunler where ubarkod = ?"), {barcode});
    }
    QString tea() const {
        return db.scalar(QStringLiteral("select uad || '|' || usonsatfiy || '|' || usonalfiyat || '|' || ugrup1 || "
                                        "'|' || uakpas from urunler where uid = 1"));
    }
    // The tea's movements, each with the product it belongs to.
    QString movements() const {
        return db.scalar(QStringLiteral(
            "select list(coalesce(stasfno, '-') || '|' || stuid || '|' || coalesce(stuad, '') || '|' || "
            "coalesce(stbarkod, '') || '|' || sttip || '|' || stadet, ' ') from (select * from stok order by stid)"));
    }
    QString stock() const {
        return db.scalar(QStringLiteral("select coalesce(sum(stadet), 0) from stok where stuid = '1'"));
    }

    std::unique_ptr<TForm3> card;
};

const QString Seeded = QStringLiteral("-|1|SİYAH ÇAY|8691000000011|alış|10 -|1|SİYAH ÇAY|8691000000011|satış|-4");

// The link cut right before a search: the card just opened still holds the
// link its group lists were read on; a search lets it go.
TEST_F(ProductCardOverNetwork, TheSearchGetsOverACutLink) {
    struct Case {
        const char* what;
        std::function<void(TForm3&)> before;  // on the live link
        QString barcode;
        int errors;           // boxes the search on the cut link shows
        const char* status;   // Label9 once found
    };
    const Case cases[] = {
        {"the first search", [](TForm3&) {}, Tea, 1, "Ürün Bulundu"},
        {"a search after a search", [](TForm3& f) { scan(f, Tea); }, Tea, 0, "Ürün Bulundu"},
        // Nothing is stored for the new barcode until the clerk says yes.
        {"a new barcode", [](TForm3&) {}, Unknown, 1, "Ürün Eklendi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from urunler where uid >= 100"));
        TForm3& f = showScreen(card);
        c.before(f);
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        proxy->dropAll();
        dialogs.answer(true);
        scan(f, c.barcode);
        if (c.errors) {
            EXPECT_EQ(dialogs.texts(), dialogs.errors());
            EXPECT_EQ(dialogs.errors().size(), c.errors) << dialogs.texts().join('|').toStdString();
            EXPECT_EQ(productRows(c.barcode), c.barcode == Tea ? "1" : "0");
            dialogs.clear();
            dialogs.answer(true);
            scan(f, c.barcode);
        }
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(productRows(c.barcode), "1");
        EXPECT_EQ(f.cardState, 1);
        EXPECT_EQ(f.Label8->caption(), db.scalar(QStringLiteral("select uid from urunler where ubarkod = ?"),
                                                 {c.barcode}));
        EXPECT_EQ(f.Label9->caption(), QString::fromUtf8(c.status));
        if (c.barcode == Tea) {
            EXPECT_EQ(f.Edit4->text(), QStringLiteral("SİYAH ÇAY"));
            EXPECT_EQ(f.Label7->caption(), stock());
        }
        f.close();
        dialogs.clear();
    }
}

// The tea found, its name and sale price retyped, the link cut right before
// "Kaydet": the product is stored whole, once, or not at all.
TEST_F(ProductCardOverNetwork, SavingGetsOverACutLink) {
    struct Case {
        const char* what;
        std::function<void(TForm3&)> before;  // on the live link, after the search
        int errors;                           // boxes "Kaydet" on the cut link shows
    };
    const Case cases[] = {
        {"after the search", [](TForm3&) {}, 0},
        {"after a look at the stock page", lookAtTheStockPage, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("update urunler set uad = 'SİYAH ÇAY', usonsatfiy = 129.9 where uid = 1"));
        TForm3& f = showScreen(card);
        scan(f, Tea);
        ASSERT_NO_FATAL_FAILURE(c.before(f));
        retype(f.Edit4, QStringLiteral("YESIL CAY"));
        retype(f.Edit3, QStringLiteral("135,5"));
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        proxy->dropAll();
        testsupport::click(f.Button1);  // no shelf barcode
        if (c.errors) {
            EXPECT_EQ(dialogs.texts(), dialogs.errors());
            EXPECT_EQ(dialogs.errors().size(), c.errors) << dialogs.texts().join('|').toStdString();
            EXPECT_EQ(tea(), QStringLiteral("SİYAH ÇAY|129.9000000000000|98.50000000000000|İÇECEK|A"));
            // What the clerk typed is still on the card.
            EXPECT_EQ(f.Edit4->text(), QStringLiteral("YESIL CAY"));
            dialogs.clear();
            testsupport::click(f.Button1);
        }
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.questions(), QStringList{QStringLiteral("Raf Barkodu Eklensinmi?")});
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ürün Kaydedildi")});
        EXPECT_EQ(tea(), QStringLiteral("YESIL CAY|135.5000000000000|98.50000000000000|İÇECEK|A"));
        EXPECT_EQ(productRows(Tea), "1");
        // Saved, the card is cleared for the next product.
        EXPECT_TRUE(f.Edit4->text().isEmpty());
        EXPECT_FALSE(f.PageControl1->isEnabled());
        f.close();
        dialogs.clear();
    }
}

// The tea found, the link cut right before an initial stock ("Stok Ekle")
// or a correction on the stock page: one movement, whole, written once.
TEST_F(ProductCardOverNetwork, StockEntriesGetOverACutLink) {
    struct Case {
        const char* what;
        std::function<void(TForm3&)> before;  // on the live link, after the search
        std::function<void(TForm3&)> action;  // pressed again after an error
        int errors;                           // boxes the action on the cut link shows
        const char* written;                  // the movement it writes
        QStringList messages;                 // what the working action shows
    };
    const auto initialStock = [](TForm3& f) { testsupport::pressEnter(f.Edit6); };
    const auto typeInitialStock = [](TForm3& f) { testsupport::typeText(f.Edit6, QStringLiteral("7")); };
    const Case cases[] = {
        {"Stok Ekle after the search", typeInitialStock, initialStock, 0,
         "ILK STOK|1|SİYAH ÇAY|8691000000011|alış|7", {}},
        {"Stok Ekle after a look at the stock page",
         [&](TForm3& f) {
             lookAtTheStockPage(f);
             typeInitialStock(f);
         },
         initialStock, 1, "ILK STOK|1|SİYAH ÇAY|8691000000011|alış|7", {}},
        {"a correction",
         [](TForm3& f) {
             turnTo(f, f.TabSheet2);
             testsupport::typeText(f.Edit5, QStringLiteral("9"));
         },
         [](TForm3& f) { testsupport::click(f.Button7); }, 1, "STKDZN|1|SİYAH ÇAY|8691000000011|alış|3",
         {QStringLiteral("Stok Farkı Ayarlandı:3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from stok where stasfno is not null"));
        TForm3& f = showScreen(card);
        scan(f, Tea);
        ASSERT_NO_FATAL_FAILURE(c.before(f));
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        proxy->dropAll();
        c.action(f);
        if (c.errors) {
            EXPECT_EQ(dialogs.texts(), dialogs.errors());
            EXPECT_EQ(dialogs.errors().size(), c.errors) << dialogs.texts().join('|').toStdString();
            EXPECT_EQ(movements(), Seeded);
            dialogs.clear();
            c.action(f);
        }
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_EQ(movements(), Seeded + QLatin1Char(' ') + QString::fromUtf8(c.written));
        if (f.PageControl1->activePage() == f.TabSheet2)
            EXPECT_EQ(f.Label7->caption(), stock());
        else
            EXPECT_EQ(f.Label9->caption(), QStringLiteral("Stok Eklendi"));
        f.close();
        dialogs.clear();
    }
}

// Another terminal closes a sale of two teas while a correction is being
// pressed, its movement stored right before one of the requests the press
// sends, each in turn. Whenever the sale was stored before the correction,
// the correction counts it in: the stock up to the correction is what was
// counted.
TEST_F(ProductCardOverNetwork, ACorrectionCountsInASaleClosedWhileItIsPressed) {
    const auto press = [&](const std::function<void(std::uint64_t turn)>& duringThePress) {
        db.exec(QStringLiteral("delete from stok where stasfno is not null"));
        TForm3& f = showScreen(card);
        scan(f, Tea);
        turnTo(f, f.TabSheet2);
        testsupport::typeText(f.Edit5, QStringLiteral("9"));
        const std::uint64_t before = proxy->turns();
        if (duringThePress)
            proxy->setBeforeRequest([&, before](std::uint64_t turn) { duringThePress(turn - before); });
        testsupport::click(f.Button7);
        proxy->setBeforeRequest({});
        f.close();
        return proxy->turns() - before;
    };
    const std::uint64_t turns = press({});
    ASSERT_GT(turns, 1u);
    for (std::uint64_t at = 1; at <= turns; ++at) {
        SCOPED_TRACE(at);
        dialogs.clear();
        press([&](std::uint64_t turn) {
            if (turn == at)
                db.exec(QStringLiteral("insert into stok (stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid) "
                                       "values ('1', 'SİYAH ÇAY', '8691000000011', 'satış', -2, '900', '900')"));
        });
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(db.scalar(QStringLiteral("select sum(stadet) from stok where stuid = '1' and stid <= "
                                           "(select max(stid) from stok where stasfno = 'STKDZN')")),
                  QStringLiteral("9"));
    }
}

// The answer of the commit of "Stok Ekle" is lost: the link drops while the
// server commits the movement. The card reads it back by its id and shows
// it as stored, so the clerk does not add the stock a second time.
TEST_F(ProductCardOverNetwork, AnInitialStockWhoseCommitAnswerWasLostIsStoredOnceAndShownAsStored) {
    db.addSlowCommits({"STOK"});
    proxy->setSlowAnswersLost(1500);
    TForm3& f = showScreen(card);
    scan(f, Tea);
    testsupport::typeText(f.Edit6, QStringLiteral("7"));
    db.exec(QStringLiteral("insert into slow_commits values ('STOK')"));
    testsupport::pressEnter(f.Edit6);
    db.exec(QStringLiteral("delete from slow_commits"));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(f.Label9->caption(), QStringLiteral("Stok Eklendi"));
    EXPECT_EQ(movements(), Seeded + QStringLiteral(" ILK STOK|1|SİYAH ÇAY|8691000000011|alış|7"));
}

} // namespace
