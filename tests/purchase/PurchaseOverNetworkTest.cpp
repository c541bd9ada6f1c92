// The purchase screens over a network that fails: the terminal reaches the
// test server through a relay that cuts every connection or freezes the
// link right before the clerk's action. The action ends in one error box,
// leaves nothing half written, and the next action works with no box and
// shows what is stored.

#include <QAbstractItemView>
#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "purchase/PurchaseLinesForm.h"
#include "purchase/PurchaseListForm.h"
#include "support/Gui.h"
#include "support/RelayedScreenTest.h"

using testsupport::TestDb;

namespace {

class PurchaseOverNetwork : public testsupport::RelayedScreenTest {
protected:
    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(startTerminalOverRelay());
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi) values (1, 'DOĞAN İÇECEK')"));
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, "
                               "ukdvmatrah, uotv, uakpas) values (101, 'K101', '7770001000011', 'ALFA KALEM', "
                               "'ADET', 8, 12, 20, 0, 'A')"));
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, "
                               "ukdvmatrah, uotv, uakpas) values (102, 'K102', '7770001000028', 'ALFA SİLGİ', "
                               "'ADET', 1.5, 2.5, 20, 0, 'A')"));
        db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaid, alfatfirmaadi, alfatak) "
                               "values (7, '7', '1', 'DOĞAN İÇECEK', 'A')"));
    }

    void TearDown() override {
        lines.reset();
        list.reset();
        RelayedScreenTest::TearDown();
    }

    TForm7& openLines() {
        lines = std::make_unique<TForm7>(terminal, login.get());
        lines->Label6->setCaption(QStringLiteral("7"));
        return activate(*lines);
    }

    static void scan(TForm7& f, const QString& barcode) {
        testsupport::typeText(f.Edit1, barcode);
        testsupport::pressEnter(f.Edit1);
    }
    // Quantity, Enter, purchase price, Enter: the sale price stays as found.
    static void keyQuantityAndPrice(TForm7& f, const QString& quantity, const QString& price) {
        QTest::keyClicks(f.Edit2, quantity);
        testsupport::pressEnter(f.Edit2);
        f.Edit4->selectAll();
        QTest::keyClick(f.Edit4, Qt::Key_Delete);
        QTest::keyClicks(f.Edit4, price);
        testsupport::pressEnter(f.Edit4);
    }
    static void addLine(TForm7& f, const QString& barcode, const QString& quantity, const QString& price) {
        scan(f, barcode);
        keyQuantityAndPrice(f, quantity, price);
        testsupport::pressEnter(f.Edit5);
    }
    static void addSecond(TForm7& f) {
        addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("1,5"));
    }

    // The header's lines as stored: uid:quantity:total.
    std::string storedLines() const {
        return db.scalar(QStringLiteral("select coalesce(list(s, ' '), '') from (select alfatuid || ':' || alfmiktar "
                                        "|| ':' || cast(alftoplam as numeric(18,2)) s from alfatdetay "
                                        "where alfbasid = 7 order by alfid)"))
            .toStdString();
    }
    std::string headerCount() const {
        return db.scalar(QStringLiteral("select count(*) from alfatbaslik")).toStdString();
    }

    std::unique_ptr<TForm7> lines;
    std::unique_ptr<TForm5> list;
};

// The lines screen, with one line entered (3 × 8), the link cut right before
// the clerk's action.
TEST_F(PurchaseOverNetwork, TheLinesScreenGetsOverACutLink) {
    struct Case {
        const char* what;
        std::function<void(TForm7&)> before;  // on the live link
        std::function<void(TForm7&)> action;  // on the cut link: fails
        std::function<void(TForm7&)> next;    // works
        const char* stored;                   // after the next action
        const char* count;                    // Label4 after the next action
        const char* total;                    // Label5 after the next action
    };
    const auto nothing = [](TForm7&) {};
    const auto removeLine = [this](TForm7& f) {
        dialogs.answer(true);
        testsupport::click(f.Button2);
    };
    const Case cases[] = {
        {"a scan", nothing, [](TForm7& f) { scan(f, QStringLiteral("7770001000028")); }, addSecond,
         "101:3:24.00 102:2:3.00", "Ür.Say:2", "27"},
        {"\"+\"",
         [](TForm7& f) {
             scan(f, QStringLiteral("7770001000028"));
             keyQuantityAndPrice(f, QStringLiteral("2"), QStringLiteral("1,5"));
         },
         [](TForm7& f) { testsupport::pressEnter(f.Edit5); }, addSecond, "101:3:24.00 102:2:3.00", "Ür.Say:2", "27"},
        // The clerk presses "-" again on the line chosen before.
        {"\"-\"", nothing, removeLine, removeLine, "", "Ür.Say:0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from alfatdetay"));
        TForm7& f = openLines();
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("8"));
        c.before(f);
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        proxy->dropAll();
        c.action(f);
        // The press has returned: a lines screen it opened was shown and
        // closed within it, and one it did not open never will be. Its wait
        // must not take the next press's screen for its own.
        testsupport::endPendingWaits();
        EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(storedLines(), "101:3:24.00");

        dialogs.clear();
        c.next(f);
        EXPECT_EQ(dialogs.errors(), QStringList{}) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.messages(), QStringList{});
        EXPECT_EQ(storedLines(), c.stored);
        EXPECT_EQ(f.Label4->caption(), QString::fromUtf8(c.count));
        EXPECT_EQ(f.Label5->caption(), QString::fromLatin1(c.total));
        EXPECT_EQ(QStringLiteral("Ür.Say:%1").arg(f.DBGrid2->model()->rowCount()), f.Label4->caption());
        f.close();
        dialogs.clear();
    }
}

// The server stops answering during "+": with a short answer timeout the
// line is given up within seconds with the terminal's own message, and once
// the link is back the same line is added once.
TEST_F(PurchaseOverNetwork, AFrozenLinkDuringPlusIsGivenUpWithAMessage) {
    terminal.connection().setAnswerTimeout(1);
    TForm7& f = openLines();
    addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("8"));
    scan(f, QStringLiteral("7770001000028"));
    keyQuantityAndPrice(f, QStringLiteral("2"), QStringLiteral("1,5"));
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    EXPECT_LT(frozenDuring([&] { testsupport::pressEnter(f.Edit5); }), 6000);
    EXPECT_EQ(dialogs.texts(), QStringList{noAnswer()});
    EXPECT_EQ(storedLines(), "101:3:24.00");

    dialogs.clear();
    addSecond(f);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(storedLines(), "101:3:24.00 102:2:3.00");
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:2"));
    EXPECT_EQ(f.DBGrid2->model()->rowCount(), 2);
}

// The answer of the commit of "+" is lost: the link drops while the server
// is committing the line. Before the screen offers anything it reads the
// line back by its id: the stored line shows as stored, the product is let
// go, and "+" again stores nothing more, so a delivery over Wi-Fi is booked
// once.
TEST_F(PurchaseOverNetwork, APlusWhoseCommitAnswerWasLostStoresItsLineOnce) {
    db.addSlowCommits({"ALFATDETAY"});
    proxy->setSlowAnswersLost(1500);
    TForm7& f = openLines();
    addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("8"));
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    db.exec(QStringLiteral("insert into slow_commits values ('ALFATDETAY')"));
    addSecond(f);
    db.exec(QStringLiteral("delete from slow_commits"));
    EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(storedLines(), "101:3:24.00 102:2:3.00");
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:2"));
    EXPECT_EQ(f.DBGrid2->model()->rowCount(), 2);
    EXPECT_FALSE(f.ib1.active()) << "the product is let go";

    dialogs.clear();
    testsupport::pressEnter(f.Edit5);  // "+" again
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(storedLines(), "101:3:24.00 102:2:3.00");
}

// The purchase list, its open headers listed and a supplier picked, the link
// cut right before the clerk's action.
TEST_F(PurchaseOverNetwork, TheListGetsOverACutLink) {
    struct Case {
        const char* what;
        std::function<void(TForm5&)> action;  // on the cut link: fails
        std::function<void(TForm5&)> next;    // works
        int linesShownByAction;               // lines screens the failing action opened
        int linesShown;                       // lines screens the next action opened
        const char* headers;                  // stored after the next action
        const char* stored;                   // lines of header 7 after both
    };
    int linesShown = 0;
    QString headerShown;
    // Runs `steps` in the lines screen the clerk's press opens.
    const auto onLines = [&](const std::function<void(TForm7&)>& steps) {
        testsupport::whenShown<TForm7>([&, steps](TForm7* form) {
            ++linesShown;
            headerShown = form->Label6->caption();
            steps(*form);
            form->close();
        });
    };
    const auto listOpen = [](TForm5& f) { testsupport::click(f.Button1); };
    const auto newInvoice = [&](TForm5& f) {
        onLines([](TForm7&) {});
        testsupport::click(f.Button2);
    };
    const auto contents = [&](TForm5& f) {
        onLines([](TForm7&) {});
        testsupport::click(f.Button3);
    };
    const Case cases[] = {
        {"Alışlar", listOpen, listOpen, 0, 0, "1", ""},
        {"Yeni Alış", newInvoice, newInvoice, 0, 1, "2", ""},
        // The lines screen opens on the cut link and shows the error; the
        // clerk's first line there brings it back.
        {"Fatura İçeriği",
         [&](TForm5& f) {
             onLines([](TForm7& lines) { addSecond(lines); });
             testsupport::click(f.Button3);
         },
         [&](TForm5& f) {
             listOpen(f);
             contents(f);
         },
         1, 1, "1", "102:2:3.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from alfatdetay"));
        db.exec(QStringLiteral("delete from alfatbaslik where alid <> 7"));
        list = std::make_unique<TForm5>(terminal, login.get());
        TForm5& f = activate(*list);
        f.ComboBox1->setItemIndex(0);
        listOpen(f);
        ASSERT_EQ(f.DBGrid1->model()->rowCount(), 1);
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        proxy->dropAll();
        linesShown = 0;
        c.action(f);
        // The press has returned: a lines screen it opened was shown and
        // closed within it, and one it did not open never will be. Its wait
        // must not take the next press's screen for its own.
        testsupport::endPendingWaits();
        EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.messages(), QStringList{});
        EXPECT_EQ(headerCount(), "1");
        EXPECT_EQ(linesShown, c.linesShownByAction);

        dialogs.clear();
        linesShown = 0;
        c.next(f);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(headerCount(), c.headers);
        EXPECT_EQ(storedLines(), c.stored);
        EXPECT_EQ(linesShown, c.linesShown);
        // A new invoice is whole: numbered, open and for the supplier picked.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from alfatbaslik where alid <> 7 and (alfatno is "
                                           "distinct from cast(alid as varchar(20)) or alfatak <> 'A' or "
                                           "alfatfirmaid is distinct from '1')")),
                  QStringLiteral("0"));
        if (c.linesShown) {
            // The invoice started, or the one listed.
            EXPECT_EQ(headerShown, db.scalar(QStringLiteral("select coalesce(max(nullif(alid, 7)), 7) from "
                                                            "alfatbaslik")));
        } else {
            EXPECT_EQ(f.DBGrid1->model()->rowCount(), 1);
            EXPECT_EQ(f.Label4->caption(), QStringLiteral("7"));
        }
        f.close();
        dialogs.clear();
    }
}

} // namespace
