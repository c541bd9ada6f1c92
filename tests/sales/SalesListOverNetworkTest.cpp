// The sales list over a network that fails: the terminal reaches the test
// server through a relay that cuts every connection right before the
// clerk's action. The action ends in one error box, stores nothing half
// done, and the next action works with no box.

#include <QAbstractItemView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sales/SalesLinesForm.h"
#include "sales/SalesListForm.h"
#include "support/Gui.h"
#include "support/RelayedScreenTest.h"

using testsupport::TestDb;

namespace {

class SalesListOverNetwork : public testsupport::RelayedScreenTest {
protected:
    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("prntr.txt"), QString()));
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("firma.txt"), QString()));
        ASSERT_NO_FATAL_FAILURE(startTerminalOverRelay());
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi, ciskonto) values (1, 'ALİ''NİN BAKKALI', 10)"));
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, ubirim, usonalfiyat, usonsatfiy, "
                               "ukdvmatrah, uotv, uakpas) values (101, 'K101', '7770001000011', 'ALFA KALEM', "
                               "'ADET', 8, 12, 20, 0, 'A')"));
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, sattipi, satfirmaid, satfirmaadi, "
                               "satekiskyuzde, satak, satkul) values (70, '70', 'PEŞİN', '1', 'ALİ''NİN BAKKALI', "
                               "10, 'A', 'AYSE')"));
    }

    void TearDown() override {
        list.reset();
        RelayedScreenTest::TearDown();
    }

    std::string headers() const {
        return db.scalar(QStringLiteral("select list(satfatno || ':' || satak || ':' || coalesce(satfirmaid, '-'), "
                                        "' ') from (select * from sbaslik order by satid)"))
            .toStdString();
    }
    std::string lines() const {
        return db.scalar(QStringLiteral("select coalesce(list(sfatbasid || ':' || sfatuid || ':' || sfatmiktar, ' '), "
                                        "'') from sfatdetay"))
            .toStdString();
    }

    std::unique_ptr<TForm6> list;
};

// The open sales listed and a customer picked, the link cut right before
// the clerk's action.
TEST_F(SalesListOverNetwork, TheListGetsOverACutLink) {
    struct Case {
        const char* what;
        std::function<void(TForm6&)> action;  // on the cut link: fails
        std::function<void(TForm6&)> next;    // works
        bool actionOpensLines;                // the lines screen opened on the cut link
        const char* headers;                  // stored after the next action
        const char* lines;
        const char* linesShown;               // lines shown by the lines screen the next action opened ("" none)
    };
    QString linesShown;
    // Runs `steps` in the lines screen the clerk's press opens.
    const auto onLines = [&](const std::function<void(TForm8&)>& steps) {
        testsupport::whenShown<TForm8>([&, steps](TForm8* form) {
            linesShown = QString::number(form->DBGrid2->model()->rowCount());
            steps(*form);
            form->close();
        });
    };
    const auto listOpen = [](TForm6& f) { testsupport::click(f.Button1); };
    const auto newSale = [&](TForm6& f) {
        onLines([](TForm8&) {});
        testsupport::click(f.Button2);
    };
    const auto addLine = [](TForm8& f) {
        testsupport::typeText(f.Edit1, QStringLiteral("7770001000011"));
        testsupport::pressEnter(f.Edit1);
        QTest::keyClicks(f.Edit2, QStringLiteral("3"));
        testsupport::pressEnter(f.Edit2);
        testsupport::pressEnter(f.Edit5);
    };
    const Case cases[] = {
        {"Satışlar", listOpen, listOpen, false, "70:A:1", "", ""},
        // The database numbers the new sale.
        {"Yeni Satış", newSale, newSale, false, "1:A:1 70:A:1", "", "0"},
        // The sale is read again by its id before its lines open: on the cut
        // link that read fails and nothing opens; the next press opens the
        // lines, where the clerk's first line goes in.
        {"Fatura İçeriği",
         [&](TForm6& f) {
             onLines(addLine);
             testsupport::click(f.Button3);
         },
         [&](TForm6& f) {
             listOpen(f);
             onLines(addLine);
             testsupport::click(f.Button3);
         },
         false, "70:A:1", "70:101:3", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from sfatdetay"));
        db.exec(QStringLiteral("delete from sbaslik where satid <> 70"));
        list = std::make_unique<TForm6>(terminal, login.get());
        TForm6& f = activate(*list);
        f.ComboBox1->setItemIndex(0);
        listOpen(f);
        ASSERT_EQ(f.DBGrid1->model()->rowCount(), 1);
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        proxy->dropAll();
        linesShown.clear();
        c.action(f);
        // The press has returned: a lines screen it opened was shown and
        // closed within it, and one it did not open never will be. Its wait
        // must not take the next press's screen for its own.
        testsupport::endPendingWaits();
        EXPECT_EQ(!linesShown.isEmpty(), c.actionOpensLines);
        EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.messages(), QStringList{});
        EXPECT_EQ(headers(), "70:A:1");

        dialogs.clear();
        linesShown.clear();
        c.next(f);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(headers(), c.headers);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(linesShown, QString::fromLatin1(c.linesShown));
        if (!*c.linesShown) {
            EXPECT_EQ(f.DBGrid1->model()->rowCount(), 1);
            EXPECT_EQ(f.Label4->caption(), QStringLiteral("70"));
        }
        f.close();
        dialogs.clear();
    }
}

// The answer of the commit of "Kaydet" is lost: the link drops while the
// server commits the discount. The list reads the sale back and shows the
// percent as stored, and the header is committed, not left locked against
// another terminal's "hesapla" or closing.
TEST_F(SalesListOverNetwork, AKaydetWhoseCommitAnswerWasLostShowsTheStoredPercent) {
    db.addSlowCommits({"SBASLIK"});
    proxy->setSlowAnswersLost(1500);
    list = std::make_unique<TForm6>(terminal, login.get());
    TForm6& f = activate(*list);
    testsupport::click(f.Button1);
    ASSERT_EQ(f.Label4->caption(), QStringLiteral("70"));

    db.exec(QStringLiteral("insert into slow_commits values ('SBASLIK')"));
    f.Edit1->setText(QStringLiteral("15"));
    testsupport::click(f.Button5);
    db.exec(QStringLiteral("delete from slow_commits"));
    EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select satekiskyuzde from sbaslik where satid = 70")), QStringLiteral("15"));
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("70"));
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("15"));
    db.exec(QStringLiteral("update sbaslik set sattoplam = 99 where satid = 70"));
}

// The answers of the commits of "Yeni Satış" are lost: the link drops while
// the server commits the new header, and again while it commits its
// customer. Each is read back by the header's id, so the sale opens once,
// with its customer, and no blank header is left in the open lists.
TEST_F(SalesListOverNetwork, ANewSaleWhoseCommitAnswersWereLostIsStoredOnceAndOpens) {
    db.addSlowCommits({"SBASLIK"});
    proxy->setSlowAnswersLost(1500);
    list = std::make_unique<TForm6>(terminal, login.get());
    TForm6& f = activate(*list);
    f.ComboBox1->setItemIndex(0);
    bool opened = false;
    testsupport::whenShown<TForm8>([&](TForm8* form) {
        opened = true;
        form->close();
    });
    db.exec(QStringLiteral("insert into slow_commits values ('SBASLIK')"));
    testsupport::click(f.Button2);
    db.exec(QStringLiteral("delete from slow_commits"));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(opened);
    EXPECT_EQ(headers(), "1:A:1 70:A:1");
}

} // namespace
