// The product query driven as on the shop floor: a barcode or its first
// digits typed into the box and Enter pressed, against a real database.

#include <QHeaderView>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Screens.h"
#include "stock/ProductQueryForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

namespace {

// These tests type barcodes into Edit1 of a real TForm4 and then compare the labels, the purchase
// grid, the dialogs and the state of the connection with rows inserted beforehand. SetUp stores
// three products, addStock and addPurchasePrice add what a test needs, open() shows the screen and
// query() performs one lookup. The helpers that read the screen go through form, which is null
// until open() has run. Messages and errors pile up in dialogs, so a test with several rounds
// clears it before it counts again.
class ProductQueryTest : public testsupport::ScreenTest {
protected:
    // A fatal failure in startTerminal leaves SetUp before the first insert, and the test body is
    // then not run.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startTerminal());

        // Tea has both barcodes; coffee's main barcode shares tea's first
        // digits, and rice has none of them.
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, obrk2, uad, usonsatfiy) values "
            "(1, '8691000000011', '4242000000018', 'Siyah Çay 1 kg', 129.9)"));
        // The uid 11 begins with tea's uid 1, so a stock or purchase lookup that compared only the
        // beginning would mix the two products.
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, obrk2, uad, usonsatfiy) values "
            "(11, '8692000000028', null, 'Türk Kahvesi', 52.5)"));
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, obrk2, uad, usonsatfiy) values "
            "(2, '7770000000035', null, 'Baldo Pirinç', 149)"));
    }

    TForm4& open() { return showScreen(form); }

    // A lookup empties the box, so queries can follow one another directly. Text too short to be
    // looked up stays in it.
    void query(const QString& typed) {
        testsupport::typeText(form->Edit1, typed);
        testsupport::pressEnter(form->Edit1);
    }

    int gridRows() const { return form->DBGrid2->model()->rowCount(); }
    // data() without a role asks for the display text, so prices are compared as the clerk sees
    // them, 98.5 as "98,5".
    QString cell(int row, int column) const {
        return form->DBGrid2->model()->index(row, column).data().toString();
    }
    // The grid's rows as "firm|date|price", sorted: the select asks for no order.
    QStringList gridLines() const {
        QStringList lines;
        for (int r = 0; r < gridRows(); ++r)
            lines << cell(r, 0) + QLatin1Char('|') + cell(r, 1) + QLatin1Char('|') + cell(r, 2);
        // Expected lists must be written in this sorted order too: "DOĞAN İÇECEK" comes before "ÖZ
        // GIDA" because the sort goes by character code.
        lines.sort();
        return lines;
    }
    // The titles come from the model's header, which has its columns even when no row is there.
    QStringList gridTitles() const {
        QStringList titles;
        for (int c = 0; c < form->DBGrid2->model()->columnCount(); ++c)
            titles << form->DBGrid2->model()->headerData(c, Qt::Horizontal).toString();
        return titles;
    }

    // The quantity is a QVariant so that a test can store a null one; the sign is stored as given,
    // and sales are passed as negative numbers.
    void addStock(const QString& uid, const QString& kind, const QVariant& quantity) {
        db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet) values (?, ?, ?)"), {uid, kind, quantity});
    }
    // The date is given as "2015-03-21" and bound as a QDate, so the order of day and month does
    // not depend on the locale.
    void addPurchasePrice(int uid, const QString& firm, double price, const QString& date) {
        db.exec(QStringLiteral("insert into ufiydeg (uid, ufirma, ualfiy, utarih) values (?, ?, ?, ?)"),
                {uid, firm, price, QDate::fromString(date, Qt::ISODate)});
    }

    // As a member of the derived class it is destroyed before the inherited terminal and db, so
    // the screen goes before the connection it uses.
    std::unique_ptr<TForm4> form;
};

// These captions are the ones before any lookup. Other tests rely on "000" as the sign that no
// product was shown.
TEST_F(ProductQueryTest, StartsEmptyWithTheFocusInTheBarcodeBox) {
    open();
    EXPECT_EQ(form->caption(), QStringLiteral("Ürün Sorgulama"));
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("000"));
    EXPECT_EQ(form->Label8->caption(), QStringLiteral("000"));
    EXPECT_EQ(form->Label5->caption(), QStringLiteral("0"));
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(gridTitles(), (QStringList{"Al.Firma", "Al.Tar", "Al.Fy"}));
    EXPECT_TRUE(form->Edit1->hasFocus());
}

TEST_F(ProductQueryTest, ShowsTheProductAndItsStockFromPurchasesAndSalesOnly) {
    addStock(QStringLiteral("1"), QStringLiteral("alış"), 10);
    addStock(QStringLiteral("1"), QStringLiteral("alış"), 5);
    addStock(QStringLiteral("1"), QStringLiteral("satış"), -3);
    addStock(QStringLiteral("1"), QStringLiteral("satış"), -2);   // a correction downwards
    addStock(QStringLiteral("1"), QStringLiteral("alış"), QVariant());
    addStock(QStringLiteral("1"), QStringLiteral("sayım"), 40);   // no direction: not stock
    addStock(QStringLiteral("11"), QStringLiteral("alış"), 100);  // another product
    open();

    query(QStringLiteral("8691000000011"));

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("Siyah Çay 1 kg"));
    EXPECT_EQ(form->Label8->caption(), QStringLiteral("129,9"));
    // 10 + 5 - 3 - 2 gives 10. The null quantity adds nothing, the 40 of "sayım" would make it 50,
    // and the 100 belongs to uid 11.
    EXPECT_EQ(form->Label5->caption(), QStringLiteral("10"));
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_TRUE(form->Edit1->hasFocus());
}

// "777" is also the shortest text that is looked up, as two characters are ignored.
TEST_F(ProductQueryTest, ProductWithoutMovementsOrPurchasesShowsZeroAndAnEmptyGrid) {
    open();
    query(QStringLiteral("777"));
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("Baldo Pirinç"));
    EXPECT_EQ(form->Label8->caption(), QStringLiteral("149"));
    EXPECT_EQ(form->Label5->caption(), QStringLiteral("0"));
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(gridTitles(), (QStringList{"Al.Firma", "Al.Tar", "Al.Fy"}));
}

// Taken as wildcards, "869_" would match tea and coffee and "%000" all three products, so the
// message for them shows that the typed text is matched literally.
TEST_F(ProductQueryTest, EitherBarcodeFoundByItsFirstCharacters) {
    struct Case {
        const char* typed;
        const char* name;   // nullptr: nothing found
    } cases[] = {
        {"8692", "Türk Kahvesi"},            // main barcode
        {"4242", "Siyah Çay 1 kg"},          // second barcode
        {"4242000000018", "Siyah Çay 1 kg"}, // second barcode whole
        {"000", nullptr},                    // inside, not at the start
        {"869_", nullptr},                   // a typed wildcard is a plain character
        {"%000", nullptr},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        // A miss leaves the previous product in the label, so it is set back by hand; otherwise
        // "000" would fail after the rounds that found something.
        form->Label7->setCaption(QStringLiteral("000"));
        query(QString::fromUtf8(c.typed));
        if (c.name) {
            EXPECT_TRUE(dialogs.texts().isEmpty());
            EXPECT_EQ(form->Label7->caption(), QString::fromUtf8(c.name));
        } else {
            EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.typed) + ":Barkodlu ürün yok.."});
            EXPECT_EQ(form->Label7->caption(), QStringLiteral("000"));
        }
    }
}

TEST_F(ProductQueryTest, NotFoundKeepsTheLabelsEmptiesTheGridAndDisconnects) {
    addStock(QStringLiteral("1"), QStringLiteral("alış"), 7);
    addPurchasePrice(1, QStringLiteral("DOĞAN İÇECEK"), 98.5, QStringLiteral("2015-03-21"));
    open();
    query(QStringLiteral("8691"));
    // The grid must hold a row first, or the zero after the miss would prove nothing.
    ASSERT_EQ(gridRows(), 1);

    query(QStringLiteral("12345"));

    EXPECT_EQ(dialogs.messages(), QStringList{"12345:Barkodlu ürün yok.."});
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("Siyah Çay 1 kg"));
    EXPECT_EQ(form->Label8->caption(), QStringLiteral("129,9"));
    EXPECT_EQ(form->Label5->caption(), QStringLiteral("7"));
    EXPECT_EQ(gridRows(), 0);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    // A miss closes the product query and takes the connection down, while the labels above still
    // show tea.
    EXPECT_FALSE(form->ib1.active());
    EXPECT_FALSE(terminal.connection().connected());
}

TEST_F(ProductQueryTest, FewerThanThreeCharactersAreIgnored) {
    open();
    for (const QString& typed : {QString(), QStringLiteral("86")}) {
        // The ignored text of the round before is still in the box and has to go first.
        form->Edit1->clear();
        query(typed);
        // The text staying in the box is what tells an ignored entry from a lookup, which empties
        // it.
        EXPECT_EQ(form->Edit1->text(), typed);
        EXPECT_FALSE(form->ib1.active());
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

TEST_F(ProductQueryTest, PurchaseGridShowsTheProductsPricesWithTheDateAsYearMonthDay) {
    addPurchasePrice(1, QStringLiteral("DOĞAN İÇECEK"), 98.5, QStringLiteral("2015-03-21"));
    addPurchasePrice(1, QStringLiteral("ÖZ GIDA"), 101.25, QStringLiteral("2016-11-02"));
    // This price belongs to coffee and must be absent from the two lines expected for tea.
    addPurchasePrice(11, QStringLiteral("BAŞKA FİRMA"), 38, QStringLiteral("2017-01-05"));
    open();

    query(QStringLiteral("8691"));

    EXPECT_EQ(gridTitles(), (QStringList{"Al.Firma", "Al.Tar", "Al.Fy"}));
    EXPECT_EQ(form->DBGrid2->columnField(0).toLower(), QStringLiteral("ufirma"));
    // The grid shows utarih2, not the table's own utarih column; the year-month-day form is
    // checked through it below.
    EXPECT_EQ(form->DBGrid2->columnField(1).toLower(), QStringLiteral("utarih2"));
    EXPECT_EQ(form->DBGrid2->columnField(2).toLower(), QStringLiteral("ualfiy"));
    EXPECT_EQ(form->DBGrid2->columnWidth(0), 100);
    EXPECT_EQ(form->DBGrid2->columnWidth(1), 65);
    EXPECT_EQ(form->DBGrid2->columnWidth(2), 35);
    EXPECT_EQ(gridLines(), (QStringList{"DOĞAN İÇECEK|2015-03-21|98,5", "ÖZ GIDA|2016-11-02|101,25"}));
}

TEST_F(ProductQueryTest, ASecondQueryGivesTheSameResultAsTheFirst) {
    addStock(QStringLiteral("1"), QStringLiteral("alış"), 4);
    addPurchasePrice(1, QStringLiteral("DOĞAN İÇECEK"), 98.5, QStringLiteral("2015-03-21"));
    open();
    // Both rounds use the same open screen, so rows left over from the first would show up as a
    // second grid line.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        query(QStringLiteral("4242"));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(form->Label7->caption(), QStringLiteral("Siyah Çay 1 kg"));
        EXPECT_EQ(form->Label5->caption(), QStringLiteral("4"));
        EXPECT_EQ(gridLines(), QStringList{"DOĞAN İÇECEK|2015-03-21|98,5"});
    }
}

TEST_F(ProductQueryTest, DatabaseErrorIsReportedAndTheScreenStaysOpen) {
    open();
    // The name is changed after the screen has opened, so the failure falls on the lookup and not
    // on the opening.
    terminal.connection().setDatabaseName(db.folder() + QStringLiteral("/missing.fdb"));
    query(QStringLiteral("8691"));
    EXPECT_EQ(dialogs.errors().size(), 1);
    // A failed lookup must not be reported as a barcode that does not exist.
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("000"));
    EXPECT_TRUE(form->isVisible());
}

// The menu opens the screen; "Ç" or the window's own close ends it, closing
// both queries, which leaves the connection down.
TEST_F(ProductQueryTest, ClosingTheScreenClosesItsQueriesAndDisconnects) {
    addPurchasePrice(1, QStringLiteral("DOĞAN İÇECEK"), 98.5, QStringLiteral("2015-03-21"));
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        bool ran = false;
        // QPointer becomes null by itself when the screen is destroyed, so it can be tested after
        // openScreen without touching a dead object.
        QPointer<TForm4> opened;
        // The callback has to be set before openScreen, which returns only once the screen has
        // closed. The flag ran shows that the callback was really called.
        testsupport::whenShown<TForm4>([&](TForm4* f) {
            ran = true;
            opened = f;
            EXPECT_EQ(QApplication::activeModalWidget(), f);
            testsupport::typeText(f->Edit1, QStringLiteral("8691"));
            testsupport::pressEnter(f->Edit1);
            // With the query open and the connection up here, the disconnected state checked
            // afterwards must come from the closing.
            EXPECT_TRUE(f->ib2.active());
            EXPECT_TRUE(terminal.connection().connected());
            if (byButton)
                testsupport::click(f->SpeedButton1);
            else
                f->close();
        });
        app::openScreen(app::Screen::ProductQuery, terminal, login.get());
        EXPECT_TRUE(ran);
        EXPECT_TRUE(opened.isNull()) << "destroyed when it returns";
        EXPECT_FALSE(terminal.connection().connected());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    }
}

} // namespace
