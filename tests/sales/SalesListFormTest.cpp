// The sales invoice list driven as the store staff use it: the state radio
// buttons and "Satışlar", the customer pick list, rows clicked in the grid,
// the discount box with "Kaydet", "Yeni Satış" and "Fatura İçeriği", against
// a real store database. The sales lines screen is replaced by a stand-in
// that records what the list handed it and reopens the list's header query
// the way that screen does when it closes.

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "sales/SalesLinesOpener.h"
#include "sales/SalesListForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

namespace {

// The tests compare these texts whole with the list of messages shown, so a changed letter or full
// stop in the form's wording fails them.
const QString ClosedCannotChange = QStringLiteral("Kapalı Faturayı Değiştiremezsiniz");
const QString PickCustomer = QStringLiteral("Listeden Firma Seçiniz");
const QString CannotEnterClosed = QStringLiteral("Kapatılmış Faturaya Giremezsiniz.");
// An apostrophe and a dotted capital İ make this the hard name: a query that pasted it between
// quotes unescaped would end its string at the apostrophe.
const QString Ali = QStringLiteral("ALİ'NİN BAKKALI");

// What the list had done by the moment the sales lines screen would show.
struct HandOverSeen {
    // Counts the hand-overs, so a test can tell a refusal (still 0) from a sale opened once
    // (exactly 1).
    int calls = 0;
    QString fatNo;
    QString firmaAdi;
    QString firmaId;
    bool ib1Active = true;
    QString ib1Sql;
    // The id bound to the header query at the hand-over. With ib1Sql it shows which single header
    // the list will come back to.
    QVariant ib1SatId;
    bool ibcActive = true;
    QString label8;
    QString label5;
};

// Fixture with four firms and five headers: 2, 3 and 5 are open ('A'), 1 and 4 are closed ('K').
// Firm 1 has one of each, header 3 has null totals, and firm 4 has no header at all. Many expected
// texts in the tests are these values, so a change here reaches most of them.
class SalesListTest : public testsupport::ScreenTest {
protected:
    // The order matters: the settings file comes before the terminal starts, and the firms and
    // headers are stored before a test opens the list. A fatal failure in here keeps the test body
    // from running.
    void SetUp() override {
        // The login form reads its settings when created; the current user
        // name comes from them.
        ASSERT_NO_FATAL_FAILURE(writeSetting(
            QStringLiteral("server.txt"), QStringLiteral("\r\nAYSE\r\n5678\r\n%1\r\nCOM1:\r\n").arg(db.path())));
        ASSERT_NO_FATAL_FAILURE(startTerminal(LoginBoxes::Keep));
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        // The doubled apostrophe is SQL's way to write one inside a string, so the stored name
        // equals Ali.
        db.exec(QStringLiteral(
            "insert into cari (cid, cfirmaadi, ciskonto) values (1, 'ALİ''NİN BAKKALI', 10)"));
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi, ciskonto) values (2, 'YILDIZ MARKET', 5)"));
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi, ciskonto) values (3, 'PARK KAFE', 0)"));
        // No header below names this firm, which makes it the one to pick for an empty list. Its Ş
        // also tests the sorting of the names.
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi, ciskonto) values (4, 'ŞAHİN KIRTASİYE', 7)"));
        // Headers get their ids 1..5 from the database, in this order.
        const char* headers[] = {
            "'1', '1', 'ALİ''NİN BAKKALI', 'K', 879.5, 791.55, 10, '2025-03-10'",
            "'2', '1', 'ALİ''NİN BAKKALI', 'A', 100.25, 90.225, 10, '2025-03-12'",
            "'3', '2', 'YILDIZ MARKET', 'A', null, null, 5, '2025-03-12'",
            "'4', '2', 'YILDIZ MARKET', 'K', 1500, 1425, 5, '2025-03-13'",
            "'5', '3', 'PARK KAFE', 'A', 40, 40, 0, '2025-03-14'",
        };
        // The invoice number in satfatno is written equal to the id the database will give, so the
        // first grid column can be read as ids. Inserting in another order would break that match.
        for (const char* h : headers)
            db.exec(QStringLiteral("insert into sbaslik (satfatno, satfirmaid, satfirmaadi, satak, sattoplam, "
                                   "satgeneltop, satekiskyuzde, sattarihi) values (%1)")
                        .arg(QString::fromUtf8(h)));

        // The lambda captures the fixture and takes the place of the lines screen for the whole
        // test. It records the list's state first, then runs whileShown, then leaves the list as
        // the real screen would.
        sales::salesLinesStandIn = [this](TForm6& list, const QString& fatNo, const QString& firmaAdi,
                                          const QString& firmaId) {
            ++seen.calls;
            seen.fatNo = fatNo;
            seen.firmaAdi = firmaAdi;
            seen.firmaId = firmaId;
            seen.ib1Active = list.ib1.active();
            seen.ib1Sql = list.ib1.sqlText();
            seen.ib1SatId = list.ib1.paramByName(QStringLiteral("SATID")).value();
            seen.ibcActive = list.ibc.active();
            seen.label8 = list.Label8->caption();
            seen.label5 = list.Label5->caption();
            // Runs after the recording and before the query is reopened. A change made here is
            // therefore missing from seen but shows in the grid afterwards.
            if (whileShown)
                whileShown();
            // How the sales lines screen leaves the list when it closes.
            terminal.transaction().commitRetaining();
            // The connection is dropped before ib1 opens again, so the header is read anew with
            // the SATID last bound. That is why the tests find one row in the grid after a
            // hand-over.
            terminal.connection().disconnect();
            list.ib1.open();
        };
    }

    void TearDown() override {
        sales::salesLinesStandIn = nullptr;
        list.reset();
    }

    // A second call builds the new form before the old one is destroyed, and a reference from the
    // first call then dangles. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    TForm6& openList() {
        list = std::make_unique<TForm6>(terminal, login.get());
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return *list;
    }

    // True chooses the open headers, false the closed ones. "Satışlar" is pressed even if the
    // radio button is already set, so calling this again with the same value reads the list anew.
    void listHeaders(bool open) {
        testsupport::click(open ? list->rb1 : list->rb2);
        testsupport::click(list->Button1);
    }

    // Picks a firm name in the drop-down list with the mouse.
    void pickCustomer(const QString& name) {
        // The name is chosen with a real click because a combo box reports a choice by the user
        // separately from one set by code. Setting the index directly could leave out what the
        // form does on a pick.
        tk::ComboBox* combo = list->ComboBox1;
        const int index = combo->findText(name);
        // findText gives -1 for a name that is not in the list. An ASSERT in this helper ends only
        // the helper; the test goes on unless the call is wrapped in ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(index, 0) << name.toStdString();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        // The drop-down is a window of its own, and a click sent before it is on screen could be
        // lost.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex item = view->model()->index(index, 0);
        // Scrolling comes before visualRect is asked, as the rectangle of an item out of sight
        // lies outside the viewport and the click would miss it.
        view->scrollTo(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
        ASSERT_EQ(combo->text(), name);
    }

    // Reads the texts as the grid displays them, from the top row down: column 0 is the invoice
    // number, 1 the firm's name and 2 the date.
    QStringList gridColumn(int column) const {
        QStringList texts;
        const QAbstractItemModel* model = list->DBGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, column).data().toString();
        return texts;
    }
    // These are satfatno values, not satid. The two agree for the fixture's headers, and for a new
    // sale because the form stores its id as its number.
    QStringList gridNumbers() const { return gridColumn(0); }

    // Rows count from 0 in the list as it stands, so row 1 of the open list is header 3, while row
    // 1 of firm 1's list is header 2.
    void clickRow(int row) {
        tk::DBGrid* grid = list->DBGrid1;
        // A row that does not exist gives an invalid rectangle, which the next check turns into a
        // failure instead of a click somewhere else in the grid.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        ASSERT_TRUE(cell.isValid()) << row;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The box already holds the current header's percent. Without the clearing, typing 15 after 10
    // could give 1015 and not 15.
    void typeDiscount(const QString& text) {
        list->Edit1->clear();
        testsupport::typeText(list->Edit1, text);
    }

    // Asks the database and not the form, so it shows what was really stored. The column name is
    // put into the text because SQL takes no parameter there, while the id is bound. A null column
    // compares equal to an empty string.
    QString header(const QString& satid, const QString& column) const {
        return db.scalar(QStringLiteral("select %1 from sbaslik where satid = ?").arg(column), {satid.toInt()});
    }

    std::unique_ptr<TForm6> list;
    HandOverSeen seen;
    // Set by a test that needs something to happen while the lines screen is up. Left empty, it is
    // skipped.
    std::function<void()> whileShown;
};

TEST_F(SalesListTest, OpensWithItsControlsInPlaceAndTheFirmNamesSorted) {
    TForm6& f = openList();
    EXPECT_EQ(f.caption(), QStringLiteral("Satış Faturaları"));

    struct Placed {
        QWidget* control;
        QString caption;
        QRect place;
    };
    // Each rectangle is x, y, width, height within the control's parent.
    const Placed placed[] = {
        {f.Button1, QStringLiteral("Satışlar"), {1, 0, 57, 24}},
        {f.rb1, QStringLiteral("Açık"), {59, 2, 38, 19}},
        {f.rb2, QStringLiteral("Kapalı"), {97, 2, 45, 19}},
        {f.Button2, QStringLiteral("Yeni Satış"), {152, 1, 80, 46}},
        {f.ComboBox1, QString(), {1, 24, 148, 23}},
        {f.DBGrid1, QString(), {1, 48, 231, 131}},
        {f.Edit1, QString(), {59, 210, 33, 22}},
        {f.Button5, QStringLiteral("Kaydet"), {96, 210, 44, 22}},
        {f.Button3, QStringLiteral("Fatura İçeriği"), {152, 198, 75, 34}},
    };
    for (const Placed& p : placed) {
        EXPECT_EQ(p.control->geometry(), p.place) << p.control->objectName().toStdString() << p.caption.toStdString();
        // The caption is compared for buttons only, radio buttons included. For the combo box, the
        // grid and the edit box the cast gives null and the empty caption goes unused.
        if (auto* b = qobject_cast<QAbstractButton*>(p.control)) {
            EXPECT_EQ(b->text(), p.caption);
        }
    }
    struct Caption {
        tk::Label* label;
        QString caption;
        QPoint at;
    };
    // Where a stand-in font draws the firm's caption wider than the
    // handheld's, the firm's id and name move right by what it would run
    // into the id.
    const int pushed = std::max(0, f.Label2->x() + f.Label2->fontMetrics().horizontalAdvance(f.Label2->caption()) - 64);
    // If the caption of Label2, at x = 1, is 80 wide, pushed is 1 + 80 - 64 = 17, and Label8 and
    // Label5 are expected at 81 and 100. At a width of 60 the sum is -3, which max turns into 0,
    // so they stay at 64 and 83.
    const Caption labels[] = {
        {f.Label1, QStringLiteral("Satış No:"), {1, 181}},   {f.Label4, QStringLiteral("00"), {54, 181}},
        {f.Label3, QStringLiteral("Satış Top:"), {126, 181}}, {f.Label6, QStringLiteral("00"), {182, 181}},
        {f.Label2, QStringLiteral("Firma ID/Adı:"), {1, 196}}, {f.Label8, QStringLiteral("00"), {64 + pushed, 197}},
        {f.Label5, QStringLiteral("00"), {83 + pushed, 197}}, {f.Label7, QStringLiteral("Fat.İskonto:"), {0, 210}},
    };
    for (const Caption& l : labels) {
        EXPECT_EQ(l.label->caption(), l.caption);
        EXPECT_EQ(l.label->pos(), l.at) << l.caption.toStdString();
    }

    const QStringList titles = {QStringLiteral("Sat.No"), QStringLiteral("Firma Adı"), QStringLiteral("Sat.Tar.")};
    const QStringList fields = {QStringLiteral("SATFATNO"), QStringLiteral("SATFIRMAADI"), QStringLiteral("SATTARIHI")};
    const int widths[] = {35, 115, 55};
    ASSERT_EQ(f.DBGrid1->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(f.DBGrid1->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(f.DBGrid1->columnField(c), fields[c]);
        EXPECT_EQ(f.DBGrid1->columnWidth(c), widths[c]);
    }

    EXPECT_TRUE(f.rb1->isChecked());
    EXPECT_FALSE(f.rb2->isChecked());
    // Sorted the Turkish way: Ş comes after S, before Y.
    EXPECT_EQ(f.ComboBox1->items(), (QStringList{Ali, "PARK KAFE", "ŞAHİN KIRTASİYE", "YILDIZ MARKET"}));
    EXPECT_EQ(f.ComboBox1->text(), QString());
    EXPECT_EQ(f.Edit1->text(), QString());
    EXPECT_TRUE(f.Edit1->isEnabled());
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_FALSE(f.Button5->isEnabled());
    // Opening the form fills the firm names but runs neither query, so the grid is empty until the
    // clerk lists or picks something.
    EXPECT_FALSE(f.ib1.active());
    EXPECT_FALSE(f.ibc.active());
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// Goes from the open list to the closed one and back, to show that each listing replaces the rows,
// the labels and the state of the buttons.
TEST_F(SalesListTest, SatislarListsTheOpenOrTheClosedHeadersBySatid) {
    TForm6& f = openList();
    listHeaders(true);
    EXPECT_EQ(gridNumbers(), (QStringList{"2", "3", "5"}));
    EXPECT_EQ(gridColumn(1), (QStringList{Ali, "YILDIZ MARKET", "PARK KAFE"}));
    EXPECT_EQ(f.Label4->caption(), "2");
    EXPECT_EQ(f.Label8->caption(), "1");
    EXPECT_EQ(f.Label5->caption(), Ali);
    // Header 2 has sattoplam 100.25 and satgeneltop 90.225, so this text shows which of the two a
    // fresh listing puts in the label.
    EXPECT_EQ(f.Label6->caption(), "100,25.TL");
    EXPECT_EQ(f.Edit1->text(), "10");
    EXPECT_TRUE(f.Button3->isEnabled());
    EXPECT_TRUE(f.Button5->isEnabled());
    EXPECT_TRUE(f.Edit1->isEnabled());

    listHeaders(false);
    EXPECT_TRUE(f.rb2->isChecked());
    EXPECT_FALSE(f.rb1->isChecked());
    EXPECT_EQ(gridNumbers(), (QStringList{"1", "4"}));
    EXPECT_EQ(f.Label4->caption(), "1");
    // Again sattoplam: header 1 holds 879.5 there and 791.55 as its grand total.
    EXPECT_EQ(f.Label6->caption(), "879,5.TL");
    EXPECT_FALSE(f.Button3->isEnabled()) << "a closed header is current";
    EXPECT_TRUE(f.Button5->isEnabled());

    // A header closed elsewhere leaves the open list at the next listing.
    db.exec(QStringLiteral("update sbaslik set satak = 'K' where satid = 3"));
    listHeaders(true);
    EXPECT_EQ(gridNumbers(), (QStringList{"2", "5"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// A pick lists the firm's headers whatever their state and whichever radio button is set: header 1
// is closed and header 2 is open.
TEST_F(SalesListTest, PickingAFirmListsAllItsHeadersEvenWithAnApostropheInTheName) {
    TForm6& f = openList();
    pickCustomer(Ali);
    EXPECT_EQ(gridNumbers(), (QStringList{"1", "2"}));
    EXPECT_EQ(f.Label4->caption(), "1");
    EXPECT_EQ(f.Label5->caption(), Ali);
    EXPECT_EQ(f.Label8->caption(), "1");
    EXPECT_EQ(f.Label6->caption(), "879,5.TL");
    EXPECT_FALSE(f.Button3->isEnabled());

    pickCustomer(QStringLiteral("YILDIZ MARKET"));
    EXPECT_EQ(gridNumbers(), (QStringList{"3", "4"}));
    // Header 3 is now first and its total is null, which shows as zero and not as an empty label.
    EXPECT_EQ(f.Label6->caption(), "0.TL");
    EXPECT_TRUE(f.Button3->isEnabled());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(SalesListTest, TotalTextIsTheShortestNumberFollowedByTL) {
    struct Case {
        const char* amount;
        const char* text;
    };
    // The amounts go into the update as SQL text, so null and the sum of two binary floats can be
    // cases too. Rounding to four places turns 12.34567 into 12,3457, and the same rounding hides
    // the tiny error of 0.1e0 + 0.2e0. Negative zero loses its sign.
    const Case cases[] = {
        {"null", "0.TL"},
        {"0", "0.TL"},
        {"-0.0", "0.TL"},
        {"100.25", "100,25.TL"},
        {"1234567.5", "1234567,5.TL"},  // never grouped
        {"12.34567", "12,3457.TL"},     // a currency amount: four places
        {"0.1e0 + 0.2e0", "0,3.TL"},
        {"-5.5", "-5,5.TL"},
        {"200", "200.TL"},
    };
    TForm6& f = openList();
    for (const Case& c : cases) {
        // Both totals get the same amount, so one expected text serves for the listing, which
        // shows sattoplam, and for the move, which shows satgeneltop.
        db.exec(QStringLiteral("update sbaslik set sattoplam = %1, satgeneltop = %1 where satid = 2")
                    .arg(QString::fromLatin1(c.amount)));
        listHeaders(true);
        EXPECT_EQ(f.Label6->caption(), QString::fromUtf8(c.text)) << "sattoplam " << c.amount;
        // Header 2 is already current after the listing. Only leaving its row and coming back
        // makes the label show satgeneltop; without the two clicks the next check would repeat the
        // last one.
        clickRow(1);
        clickRow(0);
        EXPECT_EQ(f.Label6->caption(), QString::fromUtf8(c.text)) << "satgeneltop " << c.amount;
    }
}

// The total label has two sources: sattoplam right after a listing and satgeneltop after a move.
// For header 2 that is 100,25 first and 90,225 once the clerk has left the row and returned.
TEST_F(SalesListTest, MovingInTheGridShowsTheRowsGrandTotalAndLocksClosedHeaders) {
    TForm6& f = openList();
    listHeaders(true);
    EXPECT_EQ(f.Label6->caption(), "100,25.TL") << "right after listing: sattoplam";

    clickRow(1);
    EXPECT_EQ(f.Label4->caption(), "3");
    EXPECT_EQ(f.Label5->caption(), "YILDIZ MARKET");
    EXPECT_EQ(f.Label8->caption(), "2");
    EXPECT_EQ(f.Label6->caption(), "0.TL");
    EXPECT_EQ(f.Edit1->text(), "5");

    clickRow(0);
    EXPECT_EQ(f.Label4->caption(), "2");
    EXPECT_EQ(f.Label6->caption(), "90,225.TL") << "after a move: satgeneltop";
    EXPECT_EQ(f.Edit1->text(), "10");

    // One firm's list mixes closed and open headers.
    pickCustomer(Ali);
    EXPECT_FALSE(f.Button3->isEnabled());
    clickRow(1);
    EXPECT_TRUE(f.Button3->isEnabled());
    EXPECT_EQ(f.Label6->caption(), "90,225.TL");
    // Back on the closed header 1, "Fatura İçeriği" locks again and the label shows its
    // satgeneltop, 791.55.
    clickRow(0);
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_EQ(f.Label6->caption(), "791,55.TL");
    EXPECT_TRUE(f.Button5->isEnabled()) << "Kaydet stays enabled; it refuses closed headers itself";
}

TEST_F(SalesListTest, AnEmptyListShowsNothingYetRefusesTheContents) {
    TForm6& f = openList();
    pickCustomer(QStringLiteral("ŞAHİN KIRTASİYE"));
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(f.Label4->caption(), QString());
    EXPECT_EQ(f.Label5->caption(), QString());
    EXPECT_EQ(f.Label8->caption(), QString());
    EXPECT_EQ(f.Label6->caption(), "0.TL");
    // With no row there is no closed header to lock the buttons, so they stay enabled. The refusal
    // has to come from the click, as the checks below show.
    EXPECT_TRUE(f.Button3->isEnabled());
    EXPECT_TRUE(f.Button5->isEnabled());
    EXPECT_TRUE(f.Edit1->isEnabled());

    testsupport::click(f.Button3);
    EXPECT_EQ(dialogs.messages(), QStringList{CannotEnterClosed});
    EXPECT_EQ(seen.calls, 0);

    // The recorder keeps earlier messages, and the next check compares the whole list, so the
    // first refusal has to be cleared.
    dialogs.clear();
    testsupport::click(f.Button5);
    EXPECT_EQ(dialogs.messages(), QStringList{ClosedCannotChange});
}

// Header 3 goes from 5 to 15 percent and header 2 must keep its 10, which shows that the save
// touches the current row alone.
TEST_F(SalesListTest, KaydetStoresTheDiscountOfAnOpenHeaderOnly) {
    TForm6& f = openList();
    listHeaders(true);
    clickRow(1);
    typeDiscount(QStringLiteral("15"));
    testsupport::click(f.Button5);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(f.Edit1->text(), "15");
    EXPECT_EQ(f.Label4->caption(), "3") << "the saved header stays current";
    // Committed at once: another terminal sees it, and the header is not
    // left locked against its "hesapla" and closing.
    EXPECT_EQ(header("3", "satekiskyuzde"), "15");
    db.exec(QStringLiteral("update sbaslik set sattoplam = 99 where satid = 3"));

    listHeaders(true);
    EXPECT_EQ(header("3", "satekiskyuzde"), "15");
    EXPECT_EQ(header("2", "satekiskyuzde"), "10");

    // A closed header is refused and keeps its percent.
    listHeaders(false);
    typeDiscount(QStringLiteral("20"));
    testsupport::click(f.Button5);
    EXPECT_EQ(dialogs.messages(), QStringList{ClosedCannotChange});
    // Listing again before the check gives an edit still pending on header 1 the chance to be
    // written, if there were one. The stored percent must still be 10.
    listHeaders(true);
    EXPECT_EQ(header("1", "satekiskyuzde"), "10");
}

// Another terminal closes the sale while the list still shows it open:
// "Kaydet" writes nothing (the sale is not opened again), says so, and the
// list of open sales shows it no more.
TEST_F(SalesListTest, KaydetOnASaleClosedElsewhereSaysSoAndStoresNothing) {
    // The row is closed through the test's own database access after the list was read, so the
    // form still shows header 3 as open when "Kaydet" is pressed.
    TForm6& f = openList();
    listHeaders(true);
    clickRow(1);
    ASSERT_EQ(f.Label4->caption(), "3");
    db.exec(QStringLiteral("update sbaslik set satak = 'K' where satid = 3"));
    typeDiscount(QStringLiteral("15"));
    testsupport::click(f.Button5);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Bu satış kapatılmış..")});

    const QAbstractItemModel* grid = f.DBGrid1->model();
    // Header 3 must be gone from the grid straight after the refusal, before the test itself lists
    // again.
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_NE(grid->index(r, 0).data().toString(), "3");
    EXPECT_NE(f.Label4->caption(), "3");
    listHeaders(true);
    EXPECT_EQ(header("3", "satekiskyuzde"), "5");
    EXPECT_EQ(header("3", "satak"), "K");
}

// The desktop stores another percent while the list shows the sale: "Kaydet"
// writes nothing over it, says so, and the list shows the percent stored;
// "Kaydet" again writes over what is shown now.
TEST_F(SalesListTest, KaydetKeepsAPercentStoredElsewhereSinceTheListWasRead) {
    TForm6& f = openList();
    listHeaders(true);
    clickRow(1);
    ASSERT_EQ(f.Label4->caption(), "3");
    // The list read 5, the database now holds 12 and the clerk types 15. The save must notice that
    // 5 is no longer stored and leave the 12 alone.
    db.exec(QStringLiteral("update sbaslik set satekiskyuzde = 12 where satid = 3"));
    typeDiscount(QStringLiteral("15"));
    testsupport::click(f.Button5);
    EXPECT_EQ(dialogs.messages(), QStringList{data::RowChangedElsewhere::text()});
    EXPECT_EQ(header("3", "satekiskyuzde"), "12");
    EXPECT_EQ(f.Label4->caption(), "3");
    EXPECT_EQ(f.Edit1->text(), "12");

    // The box now shows the 12 read back after the refusal, so this save starts from the stored
    // value and 15 goes in without a message.
    dialogs.clear();
    typeDiscount(QStringLiteral("15"));
    testsupport::click(f.Button5);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(header("3", "satekiskyuzde"), "15");
}

// Header 2 is current when the bad text is refused. The rest of the test checks that this refused
// edit does not travel along with the next save, made on header 3.
TEST_F(SalesListTest, KaydetWithATextThatIsNoWholeNumberSendsNothing) {
    TForm6& f = openList();
    listHeaders(true);
    typeDiscount(QStringLiteral("7,5"));
    testsupport::click(f.Button5);
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("\"7,5\" is not a valid integer")});

    // Moving on and saving another header writes that header alone.
    db.exec(QStringLiteral("update sbaslik set sattoplam = 555 where satid = 2"));
    clickRow(1);
    typeDiscount(QStringLiteral("8"));
    testsupport::click(f.Button5);
    listHeaders(true);
    EXPECT_EQ(header("3", "satekiskyuzde"), "8");
    EXPECT_EQ(header("2", "satekiskyuzde"), "10");
    EXPECT_EQ(header("2", "sattoplam"), "555") << "a newer total of the refused header survives";
}

// The desktop closes or deletes the sale after the list was read: "Fatura
// İçeriği" reads the header again by its id, says how it stands and opens
// nothing, so a closed sale takes no new lines.
TEST_F(SalesListTest, FaturaIceriginOnASaleClosedOrDeletedSinceTheListingOpensNothing) {
    struct Case {
        const char* what;
        const char* change;
        const char* message;
    };
    // The deleting case has to stay last: the update that reopens header 3 at the start of each
    // round would find no row after it.
    const Case cases[] = {
        {"closed", "update sbaslik set satak = 'K' where satid = 3", "Bu satış kapatılmış.."},
        {"deleted", "delete from sbaslik where satid = 3", "Bu satış silinmiş.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the closing done by the round before, so that header 3 is in the open list again
        // as row 1.
        db.exec(QStringLiteral("update sbaslik set satak = 'A' where satid = 3"));
        TForm6& f = openList();
        listHeaders(true);
        clickRow(1);
        ASSERT_EQ(f.Label4->caption(), "3");
        db.exec(QString::fromLatin1(c.change));
        dialogs.clear();
        testsupport::click(f.Button3);
        EXPECT_EQ(seen.calls, 0);
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(gridNumbers().contains(QStringLiteral("3")));
    }
}

// Follows header 3 through a whole visit: what the list hands over, how its queries stand at that
// moment, and what it shows once the lines screen has closed the sale.
TEST_F(SalesListTest, FaturaIceriginHandsTheCurrentOpenHeaderOver) {
    TForm6& f = openList();
    listHeaders(true);
    clickRow(1);
    // The sale is closed on the lines screen.
    whileShown = [this] { db.exec(QStringLiteral("update sbaslik set satak = 'K' where satid = 3")); };
    testsupport::click(f.Button3);

    ASSERT_EQ(seen.calls, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(seen.firmaAdi, "YILDIZ MARKET");
    EXPECT_EQ(seen.fatNo, "3");
    EXPECT_EQ(seen.firmaId, "2");
    EXPECT_FALSE(seen.ib1Active);
    // Before the hand-over the list's query is swapped for one that reads a single header by its
    // id. Reopening it therefore shows only the sale worked on.
    EXPECT_TRUE(seen.ib1Sql.contains(QStringLiteral("from sbaslik where satid = :SATID"))) << seen.ib1Sql.toStdString();
    EXPECT_FALSE(seen.ib1Sql.contains(QStringLiteral("order by"), Qt::CaseInsensitive));
    EXPECT_EQ(seen.ib1SatId.toString(), "3");
    EXPECT_FALSE(seen.ibcActive);
    EXPECT_EQ(seen.label8, "2");
    EXPECT_EQ(seen.label5, "YILDIZ MARKET");

    // Back on the list: the one header worked on, now closed.
    EXPECT_EQ(gridNumbers(), QStringList{"3"});
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_EQ(f.Label4->caption(), "3");
}

TEST_F(SalesListTest, YeniSatisStoresTheSaleForThePickedFirmAndOpensIt) {
    TForm6& f = openList();
    pickCustomer(Ali);
    testsupport::click(f.Button2);

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // The new sale has the highest id, as the database counts upward: the fixture used 1 to 5, so
    // this one is 6.
    const QString id = db.scalar(QStringLiteral("select max(satid) from sbaslik"));
    EXPECT_EQ(id, "6");
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sbaslik")), "6") << "one header stored";
    // The percent 10 is the firm's ciskonto, the user name comes from the settings file written in
    // SetUp, and the invoice number is the header's own id.
    const std::pair<const char*, QString> stored[] = {
        {"satfatno", id},      {"satak", "A"},         {"sattipi", "PEŞİN"},   {"satkul", "AYSE"},
        {"satfirmaid", "1"},   {"satfirmaadi", Ali},    {"satekiskyuzde", "10"},
    };
    for (const auto& [column, value] : stored)
        EXPECT_EQ(header(id, QString::fromLatin1(column)), value) << column;

    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.firmaAdi, Ali);
    EXPECT_EQ(seen.fatNo, id);
    EXPECT_EQ(seen.firmaId, "1");
    EXPECT_FALSE(seen.ib1Active);
    EXPECT_EQ(seen.ib1SatId.toString(), id);
    EXPECT_FALSE(seen.ibcActive);
    EXPECT_EQ(seen.label8, "1");
    EXPECT_EQ(seen.label5, Ali);

    // The choice is cleared after the sale, so starting another one needs a new pick.
    EXPECT_EQ(f.ComboBox1->text(), QString());
    EXPECT_EQ(gridNumbers(), QStringList{id});
    // Data controls left disabled would stop the grid from following its query, so both queries
    // must have them enabled again.
    EXPECT_FALSE(f.ib1.controlsDisabled());
    EXPECT_FALSE(f.ibc.controlsDisabled());
}

TEST_F(SalesListTest, YeniSatisWritesTheFirmIntoItsOwnSaleWhenAnotherTerminalStartsOneMeanwhile) {
    TForm6& f = openList();
    pickCustomer(QStringLiteral("YILDIZ MARKET"));
    // Once this terminal's header has its id, another terminal stores a
    // blank open header of its own, which gets the next id.
    bool otherStarted = false;
    // The hook can run for more than one post. It waits until the header has its id and then acts
    // once, so the other sale falls between this header's creation and the end of "Yeni Satış".
    f.ib1.afterPost = [&] {
        if (otherStarted || f.ib1.fieldByName(QStringLiteral("SATID")).isNull())
            return;
        otherStarted = true;
        db.exec(QStringLiteral("insert into sbaslik (satak, satkul, sattipi) values ('A', 'ADMIN', 'PEŞİN')"));
    };
    testsupport::click(f.Button2);

    ASSERT_TRUE(otherStarted);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // The two new sales are told apart by their user name, as the highest id now belongs to the
    // other terminal.
    const QString other = db.scalar(QStringLiteral("select satid from sbaslik where satkul = 'ADMIN'"));
    const QString ours = db.scalar(QStringLiteral("select satid from sbaslik where satkul = 'AYSE'"));
    ASSERT_FALSE(ours.isEmpty());
    // Proves the setup: a form that found its new header by the highest id would have written the
    // firm into the other sale.
    EXPECT_GT(other.toInt(), ours.toInt());
    EXPECT_EQ(header(other, "satfirmaid"), QString()) << "the other terminal's sale is left alone";
    EXPECT_EQ(header(other, "satfatno"), QString());
    EXPECT_EQ(header(ours, "satfirmaid"), "2");
    EXPECT_EQ(header(ours, "satfirmaadi"), "YILDIZ MARKET");
    EXPECT_EQ(header(ours, "satekiskyuzde"), "5");
    EXPECT_EQ(header(ours, "satfatno"), ours);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.fatNo, ours);
    EXPECT_EQ(seen.firmaAdi, "YILDIZ MARKET");
}

// "Yeni Satış" writes only what a new sale is given: a column the desktop
// stores in the new header while the firm is being given stays. And a
// firm the server refuses leaves no blank open header behind.
TEST_F(SalesListTest, YeniSatisWritesOnlyWhatItGivesAndLeavesNoBlankHeaderWhenTheFirmIsRefused) {
    db.exec(QStringLiteral("create exception firm_refused 'Reddedildi'"));
    db.exec(QStringLiteral("create table refuse (what varchar(20))"));
    // The trigger refuses an update that gives a firm to a header without one, but only while the
    // refuse table has a row. The first sale below therefore goes through, and one insert later
    // makes the second fail.
    db.exec(QStringLiteral("create trigger refuse_firm for sbaslik before update as begin "
                           "if (new.satfirmaid is not null and old.satfirmaid is null and "
                           "exists (select 1 from refuse)) then exception firm_refused; end"));
    TForm6& f = openList();
    pickCustomer(Ali);
    // Stores a column from outside once the posted header carries its firm. Had the form written
    // back every column it had read, the old empty value could have replaced this text.
    f.ib1.afterPost = [&] {
        if (!f.ib1.fieldByName(QStringLiteral("SATFIRMAID")).isNull())
            db.exec(QStringLiteral("update sbaslik set satalan1 = 'MASAÜSTÜ' where satid = ?"),
                    {f.ib1.fieldByName(QStringLiteral("SATID")).value()});
    };
    testsupport::click(f.Button2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    const QString id = db.scalar(QStringLiteral("select max(satid) from sbaslik"));
    EXPECT_EQ(header(id, "satalan1"), QStringLiteral("MASAÜSTÜ"));
    EXPECT_EQ(header(id, "satfirmaadi"), Ali);

    // The hook is removed before the refused attempt, which has to be judged by the form's own
    // writes alone.
    f.ib1.afterPost = nullptr;
    db.exec(QStringLiteral("insert into refuse values ('FIRM')"));
    const QString before = db.scalar(QStringLiteral("select count(*) from sbaslik"));
    // Counted besides the total, so that a header which lost its firm or was left blank shows even
    // if the number of headers is unchanged.
    const QString blankBefore = db.scalar(QStringLiteral("select count(*) from sbaslik where satfirmaid is null"));
    dialogs.clear();
    pickCustomer(Ali);
    testsupport::click(f.Button2);
    EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sbaslik")), before);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sbaslik where satfirmaid is null")), blankBefore);
}

// "Yeni Satış" stores nothing before its customer is known, or every
// "finish one sale, start the next" would leave a blank open sale in every
// open list, here and on the desktop.
TEST_F(SalesListTest, YeniSatisWithoutAKnownFirmStoresNothingAndAsksForOne) {
    // Each case brings the form to a point where no known firm is chosen. The checks then compare
    // with the state just before the click, as the cases start with different lists and hand-over
    // counts.
    struct Case {
        const char* what;
        std::function<void(TForm6&)> before;
    } cases[] = {
        {"nothing picked", [this](TForm6&) { listHeaders(false); }},
        {"the next sale, the choice cleared by the one before",
         [this](TForm6& f) {
             pickCustomer(Ali);
             testsupport::click(f.Button2);
             ASSERT_EQ(seen.calls, 1);
             EXPECT_EQ(f.ComboBox1->text(), QString());
         }},
        // Last: it removes a firm of the fixture.
        {"a firm removed since the list was filled",
         [this](TForm6&) {
             // The firm is deleted after the pick, so its name still stands in the box but no
             // longer has a row in cari.
             pickCustomer(QStringLiteral("PARK KAFE"));
             db.exec(QStringLiteral("delete from cari where cid = 3"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm6& f = openList();
        // An ASSERT inside a case's function leaves only that function; this wrapper ends the test
        // when the preparation failed.
        ASSERT_NO_FATAL_FAILURE(c.before(f));
        const QString headers = db.scalar(QStringLiteral("select count(*) from sbaslik"));
        const QStringList listed = gridNumbers();
        const bool listOpen = f.ib1.active();
        // The second case has already handed one sale over, so the count is compared with its
        // value here and not with 0.
        const int calls = seen.calls;
        dialogs.clear();

        testsupport::click(f.Button2);

        EXPECT_EQ(dialogs.messages(), QStringList{PickCustomer});
        EXPECT_EQ(seen.calls, calls);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sbaslik")), headers);
        // The list is left as it was, and its grid goes on following it.
        EXPECT_EQ(f.ib1.active(), listOpen);
        EXPECT_EQ(gridNumbers(), listed);
        EXPECT_FALSE(f.ib1.controlsDisabled());
        EXPECT_FALSE(f.ibc.controlsDisabled());
        EXPECT_FALSE(f.ibc.active());
    }
}

TEST_F(SalesListTest, TheMenusSalesButtonOpensTheList) {
    // The user must match the name and password in the settings file from SetUp, or the login
    // below does not reach the menu.
    db.exec(QStringLiteral("insert into kul (kulad, kulsifre) values ('AYSE', '5678')"));
    login->show();
    testsupport::click(login->Button6);
    ASSERT_TRUE(login->inMenu()) << dialogs.texts().join('|').toStdString();

    QString caption;
    QStringList firms;
    // A QPointer turns null when its object is destroyed, so it can be checked after the form is
    // gone, where a plain pointer would dangle.
    QPointer<TForm6> opened;
    // This must be set up before the click on Button5. The list opens modally, so that click does
    // not return until something closes the form, which the last line of this function does.
    testsupport::whenShown<TForm6>([&](TForm6* shown) {
        opened = shown;
        caption = shown->caption();
        firms = shown->ComboBox1->items();
        EXPECT_EQ(QApplication::activeModalWidget(), shown);
        shown->close();
    });
    testsupport::click(login->Button5);
    EXPECT_EQ(caption, QStringLiteral("Satış Faturaları"));
    EXPECT_EQ(firms.size(), 4);
    EXPECT_TRUE(opened.isNull()) << "destroyed when it returns";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

} // namespace
