// The current account screen driven as the store staff use it: a name typed
// and Enter pressed, pages turned by their tabs, details typed into the data
// boxes and buttons clicked, against a real database holding the demo store.

#include <QDate>
#include <QTabBar>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/AccountsForm.h"
#include "app/Screens.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

using testsupport::TestDb;

// Drives the TForm9 screen through its widgets and then checks three places: what the screen
// shows, which boxes popped up, and which rows the database holds. A search loads the firm into
// ib1, showing the statement opens ib2 for that firm, and a payment is stored only once ib2 is
// open, so the tests keep to that order. Rows another program would write go straight through db,
// behind the screen's back. PrintTo sits in Qt's own namespace because GoogleTest finds it there
// by argument-dependent lookup and so prints QString values readably in failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Compared as the whole message list, so a second box or an extra message fails the test as well
// as a missing one.
const QString PaymentDone = QStringLiteral("Ödeme İşlendi.");

// Shared steps and lookups for the tests. They rely on the demo rows: ten firms and four
// movements, with YILDIZ MARKET as cid 2 and PARK KAFE as cid 3. GoogleTest builds a new fixture
// object for each test, so form starts out null.
class AccountsTest : public testsupport::ScreenTest {
protected:
    AccountsTest() : ScreenTest(TestDb::Content::Demo) {}

    // A fatal failure inside startTerminal() returns from that function only; the macro passes it
    // on, and GoogleTest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startTerminal()); }

    // Fills form, which search, turnTo, showStatement and pay dereference, so a test has to call
    // this before any of them.
    TForm9& open() { return showScreen(form); }

    // Qt Test types ASCII only; the box itself makes Turkish capitals of it.
    void search(const QString& typed) {
        // The box opens holding PAR, so it is emptied first to make the typed text the whole
        // search. An empty text then searches with an empty box, which lists all firms.
        form->Edit1->clear();
        testsupport::typeText(form->Edit1, typed);
        testsupport::pressEnter(form->Edit1);
    }

    // Clicks the middle of the page's tab, found through the page's index, so the order of the
    // tabs does not matter. The assertion at the end returns from this helper only; the calling
    // test carries on after the failure is recorded.
    void turnTo(tk::TabSheet* page) {
        QTabBar* tabs = form->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(form->PageControl1->indexOf(page)).center());
        ASSERT_EQ(form->PageControl1->activePage(), page);
    }

    // Needs a firm from an earlier search: Button5 opens ib2 with that firm's movements and fills
    // the three totals.
    void showStatement() {
        turnTo(form->TabSheet2);
        testsupport::click(form->Button5);
    }

    // Replaces a box's text as a user does: select it all, then type.
    static void retype(QWidget* box, const QString& text) {
        box->setFocus();
        // End comes first so that Shift+Home selects the whole text wherever the cursor stood when
        // the box got the focus.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

    // Fills the payment page and presses its "Kaydet".
    void pay(const QString& amount, const QString& methodKey = {}, const QString& note = {}) {
        turnTo(form->TabSheet3);
        testsupport::click(form->medit1);   // entering the box dates the payment today
        testsupport::click(form->Edit2);
        // Keys are sent one by one so that the box's own filter sees each of them: "1x2,5" arrives
        // as 12,5.
        QTest::keyClicks(form->Edit2, amount);
        if (!methodKey.isEmpty()) {
            form->cb2->setFocus();
            // One letter picks the entry that begins with it, so "h" selects Havale.
            QTest::keyClicks(form->cb2, methodKey);
        }
        if (!note.isEmpty())
            testsupport::typeText(form->Edit3, note);
        testsupport::click(form->Button7);
    }

    // Returns the column's texts sorted, so a comparison does not depend on row order; the
    // expected list must be sorted the same way. Duplicates stay in, so a row listed twice is
    // noticed.
    QStringList gridColumn(tk::DBGrid* grid, int column) const {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, column).data().toString();
        values.sort();
        return values;
    }

    // Only the name is given and the database assigns the id, which is then read back by name. The
    // name must therefore not be in the table yet, or the id could be another firm's.
    QString addFirm(const QString& name) {
        db.exec(QStringLiteral("insert into cari (cfirmaadi) values (?)"), {name});
        return db.scalar(QStringLiteral("select cid from cari where cfirmaadi = ?"), {name});
    }
    void addMovement(const QString& cid, const QString& kind, double amount) {
        db.exec(QStringLiteral("insert into carikart (chmfid, ckodtip, cktutar) values (?, ?, ?)"),
                {cid.toInt(), kind, amount});
    }
    // Counts the movements of all firms, so a payment stored under the wrong firm shows up here
    // too.
    int movements() const { return db.scalar(QStringLiteral("select count(*) from carikart")).toInt(); }

    std::unique_ptr<TForm9> form;
};

TEST_F(AccountsTest, OpensEmptyFromTheMenuAndDisconnectsWhenLeft) {
    // The checks below run inside a callback. If the screen were not shown they would be skipped
    // silently, so this flag proves that they ran.
    bool seen = false;
    // A QPointer turns null when its object is destroyed, which lets the test see after the call
    // that the screen is gone.
    QPointer<TForm9> opened;
    // Registered before the menu button is pressed, because the screen is modal and Button7Click()
    // returns only after it has been left.
    testsupport::whenShown<TForm9>([&](TForm9* shown) {
        seen = true;
        opened = shown;
        EXPECT_EQ(shown, QApplication::activeModalWidget());
        EXPECT_EQ(shown->caption(), QStringLiteral("Cari Ekran"));
        EXPECT_FALSE(shown->ib1.active());
        EXPECT_EQ(shown->DBGrid1->model()->rowCount(), 0);
        EXPECT_EQ(shown->PageControl1->activePage(), shown->TabSheet1);
        EXPECT_EQ(shown->Edit1->text(), QStringLiteral("PAR"));
        for (tk::Label* total : {shown->Label11, shown->Label12, shown->Label14})
            EXPECT_EQ(total->caption(), QStringLiteral("0"));
        // Without a firm, "Yeni Firma", the firm's "Kaydet" and "Göster" do nothing.
        testsupport::click(shown->Button2);
        testsupport::click(shown->Button4);
        // Set directly because turnTo() works on form, which is null here: the menu made this
        // screen, not open().
        shown->PageControl1->setActivePage(shown->TabSheet2);
        testsupport::click(shown->Button5);
        EXPECT_FALSE(shown->ib1.active());
        EXPECT_FALSE(shown->ib2.active());
        // Leaves the screen, which ends the modal call and lets Button7Click() return.
        testsupport::click(shown->Button3);
    });
    login->Button7Click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(opened.isNull()) << "destroyed when it returns";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(terminal.connection().connected());
}

TEST_F(AccountsTest, SearchFindsEveryFirmWhoseNameContainsTheText) {
    struct Case {
        const char* typed;
        QStringList found;
    };
    QStringList all = {"ALİ'NİN BAKKALI",      "YILDIZ MARKET",       "PARK KAFE",
                       "PARLAK TEMİZLİK LTD.", "ÖZ GIDA TOPTAN",      "DOĞAN İÇECEK DAĞITIM",
                       "ÇAMLICA SÜT ÜRÜNLERİ", "ŞAHİN KIRTASİYE",     "PEŞİN MÜŞTERİ",
                       "EGE TEMİZLİK PAZARLAMA"};
    // gridColumn() returns its values sorted, so the full list has to be in the same order.
    all.sort();
    // Texts with quotes must be matched letter by letter: no firm's name holds ' or ''=', so it
    // finds nothing, while 'nin finds the one name with that apostrophe.
    const Case cases[] = {
        {"par", {"PARK KAFE", "PARLAK TEMİZLİK LTD."}},   // typed letters turn upper case
        {"'nin", {"ALİ'NİN BAKKALI"}},                     // an apostrophe is only a letter
        {"' or ''='", {}},
        {"market", {"YILDIZ MARKET"}},
        {"", all},
        {"yok boyle", {}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts each search from the statement page, so that finding TabSheet1 active afterwards
        // proves the search itself turned the page.
        turnTo(form->TabSheet2);
        search(QString::fromUtf8(c.typed));
        EXPECT_EQ(gridColumn(form->DBGrid1, 0), c.found);
        EXPECT_EQ(form->PageControl1->activePage(), form->TabSheet1) << "a search shows the firm's details";
        // With no firm found there is no current row to compare the box with.
        if (!c.found.isEmpty()) {
            EXPECT_EQ(form->DBEdit1->text(), form->ib1.fieldByName("CFIRMAADI").asString());
        }
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// Borç movements add up to the paid total in Label11, Alacak ones to the bought total in Label12,
// and Label14 shows paid minus bought. For HESAP ORNEK that is 100 + 50,25 = 150,25 paid, 200
// bought and 150,25 - 200 = -49,75.
TEST_F(AccountsTest, StatementTotalsArePaidBoughtAndTheirDifference) {
    struct Case {
        const char* firm;
        std::vector<std::pair<const char*, double>> movements;
        const char* paid;
        const char* bought;
        const char* balance;
    };
    // HESAP YARIM also fixes which figures are subtracted: 0,12 - 0,38 gives -0,26, whereas the
    // amounts before rounding would give -0,25. A firm without movements, or without one of the
    // two kinds, must show 0 and not a blank.
    const Case cases[] = {
        {"HESAP ORNEK", {{"Borç", 100}, {"Borç", 50.25}, {"Alacak", 200}}, "150,25.TL", "200.TL", "-49,75.TL"},
        {"HESAP BOS", {}, "0.TL", "0.TL", "0.TL"},
        // Halves go to the even neighbour: 0,125 -> 0,12 and 0,375 -> 0,38.
        {"HESAP YARIM", {{"Borç", 0.125}, {"Alacak", 0.375}}, "0,12.TL", "0,38.TL", "-0,26.TL"},
        {"HESAP ALACAKSIZ", {{"Borç", 10}, {"Borç", 20.5}}, "30,5.TL", "0.TL", "30,5.TL"},
    };
    // All firms' movements are stored before the first statement is shown, so each statement has
    // to pick its own rows out of a mixed table.
    for (const Case& c : cases) {
        const QString cid = addFirm(QString::fromUtf8(c.firm));
        for (const auto& [kind, amount] : c.movements)
            addMovement(cid, QString::fromUtf8(kind), amount);
    }
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firm);
        search(QString::fromUtf8(c.firm));
        showStatement();
        ASSERT_TRUE(form->ib2.active());
        EXPECT_EQ(form->DBGrid2->model()->rowCount(), static_cast<int>(c.movements.size()))
            << "only the firm's own movements";
        EXPECT_EQ(form->Label11->caption(), QString::fromUtf8(c.paid));
        EXPECT_EQ(form->Label12->caption(), QString::fromUtf8(c.bought));
        EXPECT_EQ(form->Label14->caption(), QString::fromUtf8(c.balance));
    }

    // A new search closes the statement and zeroes the totals.
    search("HESAP ORNEK");
    EXPECT_FALSE(form->ib2.active());
    // The last case left 30,5.TL in Label11 and Label14, so a plain 0 without the .TL ending can
    // only come from the reset.
    for (tk::Label* total : {form->Label11, form->Label12, form->Label14})
        EXPECT_EQ(total->caption(), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(AccountsTest, DetailsTypedIntoTheBoxesAreSaved) {
    open();
    search("market");
    ASSERT_EQ(form->DBEdit1->text(), QStringLiteral("YILDIZ MARKET"));
    retype(form->DBEdit2, "ayse");
    // The plain i must become a dotted capital: izmir is stored as İZMİR, not IZMIR.
    retype(form->DBEdit6, "izmir");
    testsupport::click(form->Button4);

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar("select cadi from cari where cid = 2"), QStringLiteral("AYSE"));
    EXPECT_EQ(db.scalar("select cil from cari where cid = 2"), QStringLiteral("İZMİR"));
    // The columns the screen does not show are left as stored.
    EXPECT_EQ(db.scalar("select crisklimit || '|' || ceposta || '|' || csoyadi from cari where cid = 2"),
              QStringLiteral("50000|yildizmarket@ornek.com.tr|Yıldız"));
    EXPECT_EQ(db.scalar("select cadi from cari where cid = 1"), QStringLiteral("Ali")) << "other firms untouched";
    EXPECT_EQ(form->DBEdit2->text(), QStringLiteral("AYSE")) << "the firm is read again after saving";
}

// The desktop changes the firm's phone and town while the screen shows it.
// The clerk's new contact name is saved alone: the desktop's phone stays. A
// town the clerk changed too is not written over the desktop's: the screen
// says so and shows the firm as stored.
TEST_F(AccountsTest, KaydetWritesOnlyWhatTheClerkChangedAndNeverOverAnotherWriter) {
    open();
    search("market");
    ASSERT_EQ(form->DBEdit1->text(), QStringLiteral("YILDIZ MARKET"));
    // Written while the screen already holds the firm, so its boxes still show the old phone and
    // town when the clerk saves.
    db.exec("update cari set ctel = '02120000000', cil = 'BURSA' where cid = 2");
    retype(form->DBEdit2, "ayse");
    testsupport::click(form->Button4);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar("select cadi || '|' || ctel || '|' || cil from cari where cid = 2"),
              QStringLiteral("AYSE|02120000000|BURSA"));

    // The first save read the firm again, so the screen now knows BURSA. The town has to change
    // once more behind it to make the clerk's edit collide.
    db.exec("update cari set cil = 'ANKARA' where cid = 2");
    retype(form->DBEdit6, "izmir");
    testsupport::click(form->Button4);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Bu kayıt başka bir kullanıcı tarafından değiştirilmiş..")});
    EXPECT_EQ(db.scalar("select cil from cari where cid = 2"), QStringLiteral("ANKARA"));
    EXPECT_EQ(form->DBEdit6->text(), QStringLiteral("ANKARA"));
}

TEST_F(AccountsTest, NewFirmGetsItsIdFromTheDatabase) {
    open();
    // Makes another firm current first, so that a save which hit the old row instead of a new one
    // would be caught by the last check.
    search("market");
    testsupport::click(form->Button2);
    EXPECT_EQ(form->DBEdit1->text(), QString()) << "the boxes show the new empty row";
    testsupport::typeText(form->DBEdit1, "yeni bakkal");
    testsupport::typeText(form->DBEdit7, "0312 555 1212");
    testsupport::typeText(form->DBEdit5, "7");
    testsupport::click(form->Button4);

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // Asking for cid > 10 shows that the new firm got an id of its own beyond those of the ten
    // demo firms.
    EXPECT_EQ(db.scalar("select count(*) from cari where cfirmaadi = 'YENİ BAKKAL' and ciskonto = 7 "
                        "and ctel = '0312 555 1212' and cid > 10"),
              QStringLiteral("1"));
    EXPECT_EQ(db.scalar("select count(*) from cari"), QStringLiteral("11"));
    EXPECT_EQ(db.scalar("select cfirmaadi from cari where cid = 2"), QStringLiteral("YILDIZ MARKET"))
        << "the firm that was current before is not overwritten";
}

// Adds a typed amount as the test parameter while keeping the helpers of AccountsTest.
class PaymentAmount : public AccountsTest, public ::testing::WithParamInterface<const char*> {};

// Every parameter is a different way of typing twelve and a half, and each must end as 12.5 in the
// database and 12,5.TL on screen.
TEST_P(PaymentAmount, IsSavedAndTheStatementReadAgain) {
    open();
    search("park");
    showStatement();
    // Confirms that the firm has nothing paid yet, so the 12,5 expected later can come from this
    // payment alone.
    ASSERT_EQ(form->Label11->caption(), QStringLiteral("0.TL"));

    pay(QString::fromUtf8(GetParam()), "h", "elden");

    EXPECT_EQ(dialogs.errors(), QStringList());
    EXPECT_EQ(dialogs.messages(), QStringList{PaymentDone});
    EXPECT_EQ(db.scalar("select count(*) from carikart where chmfid = 3 and cktutar = 12.5"), QStringLiteral("1"));
    // In SQL a null in any joined column makes the whole text null, so this one comparison also
    // proves that none of the columns was left unset.
    EXPECT_EQ(db.scalar("select ckmfad || '|' || ckodtip || '|' || cktip || '|' || cktipdetay || '|' || ckak || '|' "
                        "|| cast(cktarih as char(10)) from carikart where chmfid = 3"),
              "PARK KAFE|Borç|Havale|elden|a|" + QDate::currentDate().toString(Qt::ISODate));

    // The statement is shown again with the payment in it, and the page is
    // ready for the next payment.
    EXPECT_EQ(form->PageControl1->activePage(), form->TabSheet2);
    EXPECT_TRUE(form->ib2.active());
    EXPECT_EQ(form->DBGrid2->model()->rowCount(), 1);
    EXPECT_EQ(form->Label11->caption(), QStringLiteral("12,5.TL"));
    EXPECT_EQ(form->Label14->caption(), QStringLiteral("12,5.TL"));
    EXPECT_EQ(form->Edit2->text(), QString());
    EXPECT_EQ(form->Edit3->text(), QString());
    EXPECT_EQ(form->cb2->itemIndex(), -1);
    // The kind of movement stays chosen for the next payment, unlike the amount, the note and the
    // method, which are emptied.
    EXPECT_EQ(form->cb1->text(), QStringLiteral("Borç"));
}

INSTANTIATE_TEST_SUITE_P(EitherSeparator, PaymentAmount, ::testing::Values("12,5", "12.5", "1x2,5"));

TEST_F(AccountsTest, PaymentBoxesFilterKeysAndDateTheEntry) {
    open();
    search("park");
    turnTo(form->TabSheet3);
    testsupport::click(form->Edit2);
    // Only digits, comma and point get through: the minus, the letters and the space are dropped,
    // leaving 12,5. with its final point. Backspace must still work, which the next key checks.
    QTest::keyClicks(form->Edit2, "-1a2 ,5e.");
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("12,5."));
    QTest::keyClick(form->Edit2, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("12,5"));

    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    testsupport::click(form->medit1);
    EXPECT_EQ(form->medit1->text(), today);
    // Only the digits are typed; the box supplies the points, turning 01022020 into 01.02.2020.
    retype(form->medit1, "01022020");
    EXPECT_EQ(form->medit1->text(), QStringLiteral("01.02.2020"));
    // Moves the focus away, because the date is set on entering the box and a click inside the box
    // already in use would not count as entering it.
    testsupport::click(form->Edit3);
    testsupport::click(form->medit1);
    EXPECT_EQ(form->medit1->text(), today) << "entering the box again dates it today";
}

TEST_F(AccountsTest, PaymentWithoutMethodStoresAnEmptyMethod) {
    open();
    search("park");
    showStatement();
    pay("3");
    EXPECT_EQ(dialogs.messages(), QStringList{PaymentDone});
    // The brackets and coalesce tell an empty text from a null: the first reads [] and the second
    // [null].
    EXPECT_EQ(db.scalar("select '[' || coalesce(cktip, 'null') || ']' from carikart where chmfid = 3"),
              QStringLiteral("[]"));
}

TEST_F(AccountsTest, PaymentBeforeTheStatementDoesNothing) {
    open();
    search("park");
    // The statement was not shown, so ib2 is not open, and the button must neither store a row nor
    // open a box.
    pay("5");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(movements(), 4);
}

// A payment that fails while its row is being filled must leave nothing
// behind that the next save would send along.
TEST_F(AccountsTest, HalfFilledPaymentIsNotSentByTheNextSave) {
    struct Case {
        const char* what;
        bool clearDate;
        const char* amount;
        const char* error;
    };
    // 1.500 is refused although 12.5 is accepted as a decimal, since it could mean one and a half
    // or fifteen hundred. The date case keeps a valid amount, so that only the date can fail.
    const Case cases[] = {
        {"amount", false, "1,2,3", "\"1,2,3\" is not a valid float"},
        {"amount that may be a thousand and five hundred", false, "1.500", "\"1.500\" is not a valid float"},
        {"amount with both separators", false, "1.500,5", "\"1.500,5\" is not a valid float"},
        {"date", true, "7", "is not a valid date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, because every case ends by storing one payment.
        const int before = movements();
        open();
        search("park");
        showStatement();
        turnTo(form->TabSheet3);
        testsupport::click(form->medit1);
        if (c.clearDate)
            retype(form->medit1, "0102");
        testsupport::click(form->Edit2);
        QTest::keyClicks(form->Edit2, c.amount);
        testsupport::click(form->Button7);

        ASSERT_EQ(dialogs.errors().size(), 1);
        EXPECT_TRUE(dialogs.errors().first().contains(c.error)) << dialogs.errors().first().toStdString();
        EXPECT_TRUE(dialogs.messages().isEmpty());
        // Back in Browse with no pending updates, the query has dropped the half-filled row and
        // has nothing left for a later save to send.
        EXPECT_EQ(form->ib2.state(), data::QueryState::Browse);
        EXPECT_FALSE(form->ib2.updatesPending());
        EXPECT_EQ(movements(), before);

        // Corrected and saved: exactly this payment reaches the database.
        testsupport::click(form->medit1);
        retype(form->Edit2, "9");
        testsupport::click(form->Button7);
        EXPECT_EQ(dialogs.messages(), QStringList{PaymentDone});
        // A leftover from the failed attempt would make this two rows more instead of one.
        EXPECT_EQ(movements(), before + 1);
        // Unlike a plain <>, "is distinct from" also counts rows whose amount is null, so a
        // half-filled row could not slip past.
        EXPECT_EQ(db.scalar("select count(*) from carikart where chmfid = 3 and cktutar is distinct from 9"),
                  QStringLiteral("0"));
        dialogs.clear();
        // Drops this case's screen so that the next case opens its own, with no state carried
        // over.
        form.reset();
    }
}

TEST_F(AccountsTest, PaymentForAnUnsavedNewFirmIsRefused) {
    open();
    search("park");
    showStatement();
    // The statement of PARK KAFE is open when the new empty row becomes current. That row has no
    // stored firm behind it, so the payment must go neither to it nor to PARK KAFE.
    testsupport::click(form->Button2);
    pay("5");
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Önce firmayı kaydedin..")});
    EXPECT_EQ(movements(), 4);
    EXPECT_EQ(form->ib2.state(), data::QueryState::Browse);
}

TEST_F(AccountsTest, HeaderTextIsPreparedForTheCurrentFirm) {
    open();
    turnTo(form->TabSheet2);
    testsupport::click(form->Button6);
    EXPECT_EQ(dialogs.errors().size(), 1) << "no firm loaded";
    // The expected error is cleared so that the check at the end covers only the second attempt.
    dialogs.clear();

    search("park");
    turnTo(form->TabSheet2);
    testsupport::click(form->Button6);
    const QStringList lines = form->Memo1->lines();
    EXPECT_TRUE(lines.contains("Fir.No:3/  Fir.ADI:PARK KAFE"));
    EXPECT_TRUE(lines.contains("Yetkili:Emre Şahin       TEL:0232 425 6677   0544 310 8899"));
    EXPECT_TRUE(lines.contains("Adres :Gazi Bulvarı 7/B"));
    // The memo only holds the prepared text; the staff do not see it on the screen.
    EXPECT_FALSE(form->Memo1->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// The sales lines open the screen on the sale's customer: they set and open
// ib1 before showing it. Leaving it disconnects, closing the opener's queries.
TEST_F(AccountsTest, OpensOnOneFirmForTheSalesLines) {
    // Plays the opener's part: an open query on the same connection, which must be closed once the
    // screen has been left.
    data::Query openerLines(terminal.connection(), QStringLiteral("ib2"));
    openerLines.setSql(QStringLiteral("select * from sfatdetay"));
    openerLines.open();

    // Built directly rather than through open(), because ib1 needs its own SQL and parameter
    // before the screen is shown.
    auto owned = std::make_unique<TForm9>(terminal, login.get());
    owned->ib1.close();
    owned->ib1.clearSql();
    owned->ib1.setSql(QStringLiteral("select * from cari where cid = :CID"));
    owned->ib1.paramByName(QStringLiteral("CID")).setAsString(QStringLiteral("2"));
    owned->ib1.open();

    bool seen = false;
    testsupport::whenShown<TForm9>([&](TForm9* shown) {
        seen = true;
        EXPECT_EQ(shown->PageControl1->activePage(), shown->TabSheet1);
        EXPECT_EQ(shown->DBEdit1->text(), QStringLiteral("YILDIZ MARKET"));
        EXPECT_EQ(shown->DBEdit2->text(), QStringLiteral("Zeynep"));
        EXPECT_EQ(shown->DBGrid1->model()->rowCount(), 1);
        QTabBar* tabs = shown->PageControl1->tabBar();
        // Clicks the second tab by position, as turnTo() depends on form, which this test leaves
        // null.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        testsupport::click(shown->Button5);
        EXPECT_EQ(shown->DBGrid2->model()->rowCount(), 2);
        EXPECT_EQ(shown->Label11->caption(), QStringLiteral("1000.TL"));
        EXPECT_EQ(shown->Label12->caption(), QStringLiteral("1250.TL"));
        // Paid minus bought for the demo firm's two movements: 1000 - 1250 = -250.
        EXPECT_EQ(shown->Label14->caption(), QStringLiteral("-250.TL"));
        testsupport::click(shown->Button3);
    });
    owned->showModal();
    // The screen is destroyed before the connection is checked, so the checks below see the state
    // its opener comes back to.
    owned.reset();

    EXPECT_TRUE(seen);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(terminal.connection().connected());
    EXPECT_FALSE(openerLines.active());
}

} // namespace
