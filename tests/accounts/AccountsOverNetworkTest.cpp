// The current account screen over a network that fails: the terminal
// reaches the test server through a relay that cuts every connection or
// freezes the link right before the clerk's search, statement or payment.
// The action ends in one error box and writes nothing; the same action again
// works with no box, a payment is stored once, and the screen shows the
// firm's movements and totals as stored.

#include <QAbstractItemView>
#include <QDate>
#include <QTabBar>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "accounts/AccountsForm.h"
#include "support/Gui.h"
#include "support/RelayedScreenTest.h"
#include "base/Regional.h"

using testsupport::TestDb;

namespace {

const QString Firm = QStringLiteral("YILDIZ MARKET");
const QString FirmId = QStringLiteral("2");

class AccountsOverNetwork : public testsupport::RelayedScreenTest {
protected:
    AccountsOverNetwork() : RelayedScreenTest(TestDb::Content::Demo) {}

    void SetUp() override {
        if (!TestDb::serverAvailable())
            GTEST_SKIP() << "no test server (TERMINAL_TEST_SERVER)";
        ASSERT_NO_FATAL_FAILURE(startTerminalOverRelay());
    }

    void TearDown() override {
        form.reset();
        RelayedScreenTest::TearDown();
    }

    // Every firm with an A in its name, the clerk's one picked in the grid,
    // away from the first row.
    static void search(TForm9& f) {
        f.Edit1->setFocus();
        f.Edit1->clear();
        testsupport::typeText(f.Edit1, QStringLiteral("a"));
        testsupport::pressEnter(f.Edit1);
        const QAbstractItemModel* m = f.DBGrid1->model();
        for (int r = 1; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == Firm)
                QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {},
                                  f.DBGrid1->visualRect(m->index(r, 0)).center());
    }
    int firmsFound() const {
        return db.scalar(QStringLiteral("select count(*) from cari where cfirmaadi like '%A%'")).toInt();
    }
    static void turnTo(TForm9& f, tk::TabSheet* page) {
        QTabBar* tabs = f.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.PageControl1->indexOf(page)).center());
        ASSERT_EQ(f.PageControl1->activePage(), page);
    }
    static void show(TForm9& f) { testsupport::click(f.Button5); }
    // A payment of 25 in cash, dated today, keyed on its page.
    static void keyPayment(TForm9& f) {
        turnTo(f, f.TabSheet3);
        testsupport::click(f.medit1);
        testsupport::typeText(f.Edit2, QStringLiteral("25"));
        f.cb2->setFocus();
        QTest::keyClicks(f.cb2, QStringLiteral("n"));
        testsupport::typeText(f.Edit3, QStringLiteral("elden"));
    }
    static void pay(TForm9& f) { testsupport::click(f.Button7); }
    // The screen on the firm's statement with the payment keyed, not saved.
    TForm9& paymentKeyed() {
        TForm9& f = showScreen(form);
        search(f);
        turnTo(f, f.TabSheet2);
        show(f);
        keyPayment(f);
        return f;
    }
    // The keyed payment as movements() lists it once stored.
    static QString keyedPaymentStored() {
        return QStringLiteral(" %1|Borç|Nakit|25.00|elden|a|%2").arg(QDate::currentDate().toString(Qt::ISODate), Firm);
    }

    // The firm's movements as stored: date|kind|method|amount|note|mark.
    QString movements() const {
        return db.scalar(QStringLiteral(
                             "select list(s, ' ') from (select coalesce(cast(cktarih as varchar(10)), '') || '|' || "
                             "ckodtip || '|' || coalesce(cktip, '') || '|' || cast(cktutar as numeric(18,2)) || '|' || "
                             "coalesce(cktipdetay, '') || '|' || coalesce(ckak, '') || '|' || coalesce(ckmfad, '') s "
                             "from carikart where chmfid = ? order by ckid)"),
                         {FirmId});
    }
    double total(const QString& kind) const {
        return db.scalar(QStringLiteral("select coalesce(sum(cktutar), 0) from carikart where chmfid = ? and "
                                        "ckodtip = ?"),
                         {FirmId, kind})
            .toDouble();
    }
    static double shown(const tk::Label* label) {
        QString text = label->caption();
        text.chop(3);  // ".TL"
        return tk::strToFloat(text);
    }
    // The statement on screen is the firm's as stored.
    void expectStatementAsStored(const TForm9& f) const {
        ASSERT_TRUE(f.ib2.active());
        EXPECT_EQ(QString::number(f.DBGrid2->model()->rowCount()),
                  db.scalar(QStringLiteral("select count(*) from carikart where chmfid = ?"), {FirmId}));
        EXPECT_DOUBLE_EQ(shown(f.Label11), total(QStringLiteral("Borç")));
        EXPECT_DOUBLE_EQ(shown(f.Label12), total(QStringLiteral("Alacak")));
        EXPECT_DOUBLE_EQ(shown(f.Label14), total(QStringLiteral("Borç")) - total(QStringLiteral("Alacak")));
    }

    std::unique_ptr<TForm9> form;
};

// The firm found, the link cut right before the clerk's search, "Göster" or
// payment; each is pressed again once the error is seen.
TEST_F(AccountsOverNetwork, TheScreenGetsOverACutLink) {
    struct Case {
        const char* what;
        std::function<void(TForm9&)> before;  // on the live link, after the search
        std::function<void(TForm9&)> action;  // on the cut link: fails; then again: works
        bool statement;                       // the statement is shown after it
        QStringList messages;                 // what the working action shows
        int payments;                         // movements it adds
    };
    const auto toStatement = [](TForm9& f) { turnTo(f, f.TabSheet2); };
    const Case cases[] = {
        {"Ara", [](TForm9&) {}, search, false, {}, 0},
        {"Göster", toStatement, show, true, {}, 0},
        {"the payment",
         [&](TForm9& f) {
             toStatement(f);
             show(f);
             keyPayment(f);
         },
         pay, true, {QStringLiteral("Ödeme İşlendi.")}, 1},
    };
    const QString before = movements();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from carikart where ckak = 'a' and cktipdetay = 'elden'"));
        TForm9& f = showScreen(form);
        search(f);
        ASSERT_NE(f.DBGrid1->model()->index(0, 0).data().toString(), Firm);
        ASSERT_EQ(f.DBEdit1->text(), Firm);
        ASSERT_NO_FATAL_FAILURE(c.before(f));
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        proxy->dropAll();
        c.action(f);
        EXPECT_EQ(dialogs.texts(), dialogs.errors());
        EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(movements(), before);

        dialogs.clear();
        c.action(f);
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_EQ(f.DBGrid1->model()->rowCount(), firmsFound());
        EXPECT_EQ(f.PageControl1->activePage(), c.statement ? f.TabSheet2 : f.TabSheet1);
        EXPECT_EQ(f.DBEdit1->text(), Firm);
        if (c.payments)
            EXPECT_EQ(movements(), before + QStringLiteral(" %1|Borç|Nakit|25.00|elden|a|%2")
                                                .arg(QDate::currentDate().toString(Qt::ISODate), Firm));
        else
            EXPECT_EQ(movements(), before);
        if (c.statement)
            expectStatementAsStored(f);
        else
            EXPECT_EQ(f.Label11->caption(), QStringLiteral("0"));
        f.close();
        dialogs.clear();
    }
}

// The server stops answering while a payment is saved: with a short answer
// timeout it is given up within seconds with the terminal's own message, and
// once the link is back the same "Kaydet" stores the payment once.
TEST_F(AccountsOverNetwork, AFrozenLinkDuringAPaymentIsGivenUpWithAMessage) {
    terminal.connection().setAnswerTimeout(1);
    const QString before = movements();
    TForm9& f = paymentKeyed();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    EXPECT_LT(frozenDuring([&] { pay(f); }), 6000);
    EXPECT_EQ(dialogs.texts(), QStringList{noAnswer()});
    EXPECT_EQ(movements(), before);

    dialogs.clear();
    pay(f);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ödeme İşlendi.")});
    EXPECT_EQ(movements(), before + keyedPaymentStored());
    expectStatementAsStored(f);
}

// The answer of the payment's commit is lost: the link drops while the
// server commits it. The screen reads the payment back by its id: it is
// stored, so the clerk is told so and its boxes are emptied, and the
// customer is credited once.
TEST_F(AccountsOverNetwork, APaymentWhoseCommitAnswerWasLostIsStoredOnceAndShownAsStored) {
    db.addSlowCommits({"CARIKART"});
    proxy->setSlowAnswersLost(1500);
    const QString before = movements();
    TForm9& f = paymentKeyed();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    db.exec(QStringLiteral("insert into slow_commits values ('CARIKART')"));
    pay(f);
    db.exec(QStringLiteral("delete from slow_commits"));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ödeme İşlendi.")});
    EXPECT_TRUE(f.Edit2->text().isEmpty()) << "the amount is not offered again";
    EXPECT_EQ(movements(), before + keyedPaymentStored());
}

// The answer of a new firm's commit is lost: the link drops while the server
// commits it. The screen reads the card back by the id the database gave
// it: no error, the firm shows as stored, and "Kaydet" again makes no second
// card.
TEST_F(AccountsOverNetwork, ANewFirmWhoseCommitAnswerWasLostIsStoredOnce) {
    db.addSlowCommits({"CARI"});
    proxy->setSlowAnswersLost(1500);
    const QString name = QStringLiteral("AYDIN TOPTAN");
    TForm9& f = showScreen(form);
    search(f);
    testsupport::click(f.Button2);
    f.DBEdit1->setFocus();
    testsupport::typeText(f.DBEdit1, name);
    db.exec(QStringLiteral("insert into slow_commits values ('CARI')"));
    testsupport::click(f.Button4);
    db.exec(QStringLiteral("delete from slow_commits"));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(f.DBEdit1->text(), name);
    testsupport::click(f.Button4);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from cari where cfirmaadi = ?"), {name}),
              QStringLiteral("1"));
}

} // namespace
