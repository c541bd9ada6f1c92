// The stock count driven as a clerk walking the shop does: barcodes scanned
// into the boxes with Enter, quantities and prices typed, buttons pressed and
// questions answered, against a real database.

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include "app/Screens.h"
#include "stock/StockCountForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

namespace {

// These tests work a real TForm2 by keyboard and mouse and then read the tables back through db. A
// scan into Edit1 looks a product up; from there Edit4 and Edit2 lead to a reading in stkokunan,
// and Edit3 with ComboBox1 to a new price and shelf section in urunler. Edit6 is a separate path
// that adds products to rafbarkodu. A Yes must be queued with dialogs.answer(true) before the
// action that asks, and a question without a queued answer gets No. The constants repeat barcodes
// from SetUp and the screen's messages word for word.
const QString Tea = QStringLiteral("8690000000011");
// This is the obrk2 value of the tea row. Readings keep it as scanned, while the shelf table gets
// the main barcode instead.
const QString TeaSecond = QStringLiteral("4240000000018");
const QString Coffee = QStringLiteral("8690000000028");
// The main barcode of uid 3 and the second barcode of uid 4, so a lookup by it matches two rows.
const QString Shared = QStringLiteral("5550000000005");

const QString NoProduct = QStringLiteral("Bu Barkodda ürün yok..");
// Compared character by character, including the "\n\r" order of the line breaks.
const QString ZeroCountNumber = QStringLiteral(
    "Stok Say.No 0 iken\n\rStok Ekleyemezsiniz..\n\rSadece Ürün Fiyat Bilgisi Değiştirebilirsiniz.");
// Asked before a reading is stored; with No, neither the reading nor the activation is written.
const QString ConfirmReading = QStringLiteral("Stok Sayımı\rStok Sayımı işlenecek.. Eminmisiniz:");
// Asked before price and shelf section are written to the product.
const QString ConfirmPrice =
    QStringLiteral("Ürün Bilgisi Değişimi..\rÜrün Satış Fiyatı Güncellenecek..Eminmisiniz?:");

class StockCountTest : public testsupport::ScreenTest {
protected:
    // All four products start with uakpas 'P', so an 'A' found later shows that the screen
    // activated that product.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startTerminal());

        // Tea has both barcodes; two drinks share one barcode.
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, obrk2, uad, usonsatfiy, uakpas, ugrup3, ukod) values "
            "(1, '8690000000011', '4240000000018', 'Siyah Çay 1 kg', 129.9, 'P', 'RAF1', 'CAY1')"));
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, obrk2, uad, usonsatfiy, uakpas, ugrup3) values "
            "(2, '8690000000028', null, 'Türk Kahvesi', 52.5, 'P', 'RAF2')"));
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, obrk2, uad, usonsatfiy, uakpas) values "
            "(3, '5550000000005', null, 'Kola 1 lt', 32.5, 'P')"));
        // Its second barcode repeats the main barcode of the row before, which gives the shared
        // barcode its two matches.
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, obrk2, uad, usonsatfiy, uakpas) values "
            "(4, '1110000000001', '5550000000005', 'Gazoz 1 lt', 20, 'P')"));
        // Shelf sections are the third group list only.
        db.exec(QStringLiteral("insert into urungrup (ugid, ugrupno, ugrupadi) values (1, 'GRUP3', 'RAF1')"));
        // A group of another list, which must not appear among the shelf sections.
        db.exec(QStringLiteral("insert into urungrup (ugid, ugrupno, ugrupadi) values (2, 'GRUP1', 'GIDA')"));
        db.exec(QStringLiteral("insert into urungrup (ugid, ugrupno, ugrupadi) values (3, 'GRUP3', 'RAF2')"));
    }

    TForm2& open() { return showScreen(form); }

    // A scan into `box`; what the box held is replaced, as the clerk would
    // have it.
    void scan(tk::Edit* box, const QString& barcode) {
        // The focus has to come first: Edit6 empties itself when it receives the focus, and the
        // selection must cover what is in the box after that.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, barcode);
        testsupport::pressEnter(box);
    }
    // Picks a shelf section with the keyboard, as the list allows no typing.
    void chooseSection(const QString& section) {
        form->ComboBox1->setFocus();
        // Home goes to the empty first item, so the steps down start from a known place: "RAF2"
        // takes two.
        QTest::keyClick(form->ComboBox1, Qt::Key_Home);
        // The count bounds the loop, so a section missing from the list ends in the failed check
        // below and not in an endless loop.
        for (int i = 0; i < form->ComboBox1->count() && form->ComboBox1->text() != section; ++i)
            QTest::keyClick(form->ComboBox1, Qt::Key_Down);
        // A fatal check leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(form->ComboBox1->text(), section);
    }
    // Count number, scan, quantity and Enter: the reading's question comes.
    void countProduct(const QString& countNumber, const QString& barcode, const QString& quantity) {
        // The scan looks the product up afresh and empties the quantity box, so the quantity is
        // typed after it. The last Enter raises the question, and its answer must already be
        // queued.
        form->Edit4->setText(countNumber);
        scan(form->Edit1, barcode);
        testsupport::typeText(form->Edit2, quantity);
        testsupport::pressEnter(form->Edit2);
    }

    // The product's `columns` (one select expression) as text.
    QString product(int uid, const char* columns) const {
        // The expression is put into the statement as it stands, while the uid is bound. Several
        // columns are joined with || into one value; a null among them makes the whole result
        // null, so a test that expects nulls wraps them in coalesce.
        return db.scalar(
            QStringLiteral("select ") + QLatin1String(columns) + QStringLiteral(" from urunler where uid = ?"), {uid});
    }
    // Every reading as "count|barcode|quantity|reader", in the order stored.
    QStringList readings() const {
        // scalar gives one value, so the rows are fetched one at a time by position, counted from
        // 1: i = 0 asks for rows 1 to 1. Without the coalesce calls a null count number would
        // blank the whole line. A null barcode and an empty one look alike here.
        QStringList out;
        const int n = db.scalar(QStringLiteral("select count(*) from stkokunan")).toInt();
        for (int i = 0; i < n; ++i)
            out << db.scalar(QStringLiteral(
                                 "select coalesce(cast(stksymid as varchar(10)), '<null>') || '|' || "
                                 "coalesce(stkbarkod, '') || '|' || coalesce(cast(stkmiktar as varchar(10)), '<null>') "
                                 "|| '|' || coalesce(stkokuyan, '') from stkokunan order by stkokid rows ? to ?"),
                             {i + 1, i + 1});
        return out;
    }
    // Each line is "uid|barcode|name|price". There is no coalesce, so a null in one column would
    // empty its whole line and fail the comparison.
    QStringList shelfBarcodes() const {
        QStringList out;
        const int n = db.scalar(QStringLiteral("select count(*) from rafbarkodu")).toInt();
        for (int i = 0; i < n; ++i)
            out << db.scalar(QStringLiteral("select rfurid || '|' || rfbrkdno || '|' || rfbrkdurad || '|' || rfsatfiy "
                                            "from rafbarkodu order by rfbrkid rows ? to ?"),
                             {i + 1, i + 1});
        return out;
    }
    // The order is uid, main barcode, name and price, the same as in a line of shelfBarcodes().
    QStringList shelfLabels() const {
        return {form->Label10->caption(), form->Label11->caption(), form->Label12->caption(),
                form->Label13->caption()};
    }
    // The scan box holds `text`, has the focus and the next scan replaces it.
    void expectReadyToScan(tk::Edit* box, const QString& text) {
        // The whole text being selected is what lets the next scan replace it, as typed characters
        // overwrite a selection.
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->selectedText(), text);
    }

    // Destroyed before the inherited terminal and db, since members of the derived class go first.
    std::unique_ptr<TForm2> form;
};

TEST_F(StockCountTest, OpensEmptyWithTheShelfSectionsAndTheFocusInTheBarcodeBox) {
    open();
    EXPECT_EQ(form->caption(), QStringLiteral("KLV+   : Stok Sayım,Fiy.Değ."));
    // An empty item leads the list, so that no section can be chosen, and GIDA is left out because
    // it belongs to GRUP1.
    EXPECT_EQ(form->ComboBox1->items(), (QStringList{QString(), "RAF1", "RAF2"}));
    EXPECT_EQ(form->ComboBox1->text(), QString());
    for (tk::Edit* e : {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit6})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_FALSE(form->Edit3->isEnabled());
    // Edit5 is never seen by the clerk; it holds the uid of the product looked up, and the tests
    // read it for that.
    EXPECT_FALSE(form->Edit5->isVisible());
    EXPECT_TRUE(form->Edit1->hasFocus());
    EXPECT_EQ(shelfLabels(), (QStringList{"", "", "", ""}));
    // The sections came from the database, yet opening the screen leaves no connection behind.
    EXPECT_FALSE(terminal.connection().connected());

    // Nothing was looked up: neither "Ekle" nor "Gir" has anything to store.
    testsupport::click(form->Button3);
    testsupport::click(form->Button2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(shelfBarcodes().isEmpty());
}

// The geometry is x, y, width and height inside the parent. Labels are checked by position alone,
// except Label4, whose fixed 218 by 40 box holds the wrapped product name.
TEST_F(StockCountTest, ControlsStandAtTheirPlacesInTheirColours) {
    open();
    struct Case {
        QWidget* control;
        QRect geometry;
    } cases[] = {
        {form->Edit1, {7, 24, 138, 21}},    {form->Edit4, {149, 24, 49, 21}},
        {form->SpeedButton1, {199, 24, 25, 21}}, {form->Label4, {6, 64, 218, 40}},
        {form->Edit2, {6, 120, 49, 21}},    {form->Button1, {70, 120, 34, 21}},
        {form->Edit3, {6, 160, 49, 21}},    {form->ComboBox1, {70, 160, 81, 19}},
        {form->Button2, {160, 158, 33, 21}}, {form->Edit6, {6, 200, 138, 21}},
        {form->Button3, {152, 200, 35, 25}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->metaObject()->className();
    // Labels size themselves to their text and keep their places.
    EXPECT_EQ(form->Label1->pos(), QPoint(6, 9));
    EXPECT_EQ(form->Label3->pos(), QPoint(6, 48));
    EXPECT_EQ(form->Label9->pos(), QPoint(6, 184));
    EXPECT_EQ(form->Label13->pos(), QPoint(80, 237));
    EXPECT_EQ(form->size(), QSize(231, 250));

    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(149, 221, 255));
    EXPECT_EQ(form->Label4->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(form->Label4->wordWrap());
    EXPECT_EQ(form->Label7->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form->SpeedButton1->caption(), QStringLiteral("Ç"));
    EXPECT_TRUE(form->Label1->font().bold());
    // Sizes in pixels do not change with the display's resolution in dots per inch, which keeps
    // the text fitting the fixed geometry.
    EXPECT_EQ(form->Label1->font().pixelSize(), 12);
    EXPECT_FALSE(form->Label9->font().bold());
    EXPECT_EQ(form->Label9->font().pixelSize(), 13);
}

TEST_F(StockCountTest, LookupByEitherBarcodeShowsTheProductAndOpensThePriceBox) {
    struct Case {
        QString barcode;
        QString name;
        QString uid;
        QString price;
    } cases[] = {
        {Tea, "Siyah Çay 1 kg", "1", "129,9"},
        {TeaSecond, "Siyah Çay 1 kg", "1", "129,9"},
        {Coffee, "Türk Kahvesi", "2", "52,5"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode.toStdString());
        form->Edit1->clear();
        // The 9 stands for a quantity left from the product before; the lookup has to empty the
        // box, or the next count would start with it.
        form->Edit2->setText(QStringLiteral("9"));
        scan(form->Edit1, c.barcode);
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(form->Label4->caption(), c.name);
        EXPECT_EQ(form->Edit5->text(), c.uid);
        EXPECT_TRUE(form->Edit3->isEnabled());
        EXPECT_EQ(form->Edit3->text(), c.price);
        EXPECT_TRUE(form->Edit2->text().isEmpty());
        EXPECT_TRUE(form->Edit2->hasFocus());
    }
}

// The old name and uid stay visible after a miss, so the closed price box is what keeps a price
// from being stored for the wrong product.
TEST_F(StockCountTest, UnknownBarcodeKeepsTheProductShownClosesThePriceBoxAndAwaitsTheNextScan) {
    open();
    scan(form->Edit1, Coffee);
    scan(form->Edit1, QStringLiteral("12345"));

    EXPECT_EQ(dialogs.messages(), QStringList{NoProduct});
    EXPECT_FALSE(form->Edit3->isEnabled());
    EXPECT_EQ(form->Label4->caption(), QStringLiteral("Türk Kahvesi"));
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("2"));
    expectReadyToScan(form->Edit1, QStringLiteral("12345"));

    // The next scan replaces the unknown barcode.
    dialogs.clear();
    // Typed directly and not through scan(), whose selectAll would hide it if the screen had not
    // selected the old barcode itself.
    QTest::keyClicks(form->Edit1, Tea);
    testsupport::pressEnter(form->Edit1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(form->Edit1->text(), Tea);
    EXPECT_EQ(form->Label4->caption(), QStringLiteral("Siyah Çay 1 kg"));
}

TEST_F(StockCountTest, ReadingIsStoredWithTheUserAndActivatesTheProduct) {
    open();
    dialogs.answer(true);
    // Scanned by the second barcode, so the stored line shows whether the reading keeps the
    // scanned barcode or turns it into the main one.
    countProduct(QStringLiteral("7"), TeaSecond, QStringLiteral("12"));

    EXPECT_EQ(dialogs.questions(), QStringList{ConfirmReading});
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('/')).toStdString();
    // The barcode is the one scanned, the user the one logged in.
    EXPECT_EQ(readings(), QStringList{"7|" + TeaSecond + "|12|ADMIN"});
    EXPECT_EQ(product(1, "uakpas"), QStringLiteral("A"));
    // The server makes the text here, so the price has a point and many decimals. The other
    // columns are compared to show that activation left them alone.
    EXPECT_EQ(product(1, "usonsatfiy || '|' || ugrup3 || '|' || obrk2 || '|' || ukod"),
              QStringLiteral("129.9000000000000|RAF1|4240000000018|CAY1"));
    // Coffee was not scanned and must stay as it was.
    EXPECT_EQ(product(2, "uakpas"), QStringLiteral("P"));
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("Stok Eklendi.."));
    EXPECT_FALSE(form->Edit3->isEnabled());
    expectReadyToScan(form->Edit1, TeaSecond);
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("7"));

    // With the price box closed, Enter in an empty quantity box goes nowhere.
    form->Edit2->setFocus();
    testsupport::pressEnter(form->Edit2);
    EXPECT_TRUE(form->Edit2->hasFocus());
    EXPECT_EQ(readings().size(), 1);
}

// The reading and the product's activation are kept together or not at all:
// whichever of the two the server refuses, the other is not stored, neither
// at once nor by a later disconnect's commit.
TEST_F(StockCountTest, ReadingAndActivationAreStoredTogetherOrNotAtAll) {
    // The triggers look into this table each time they fire, so a refusal is switched on and off
    // by a row, with no trigger changed while the screen is open.
    db.exec(QStringLiteral("create table refusal (tablename varchar(31))"));
    db.exec(QStringLiteral("create exception e_refused 'refused by the test'"));
    db.exec(QStringLiteral("create trigger refuse_reading for stkokunan active before insert position 5 as begin "
                           "if (exists(select 1 from refusal where tablename = 'stkokunan')) "
                           "then exception e_refused; end"));
    db.exec(QStringLiteral("create trigger refuse_product for urunler active before update position 5 as begin "
                           "if (exists(select 1 from refusal where tablename = 'urunler')) "
                           "then exception e_refused; end"));
    open();
    // The two rounds cover both halves: a refused reading must not leave the product active, and a
    // refused activation must not leave a reading.
    for (const char* refused : {"stkokunan", "urunler"}) {
        SCOPED_TRACE(refused);
        db.exec(QStringLiteral("delete from refusal"));
        db.exec(QStringLiteral("insert into refusal values (?)"), {QString::fromLatin1(refused)});
        dialogs.clear();
        dialogs.answer(true);
        countProduct(QStringLiteral("7"), Tea, QStringLiteral("12"));

        // Fatal, because first() below needs an entry in the list.
        ASSERT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(dialogs.errors().first().contains(QStringLiteral("refused by the test")));
        EXPECT_NE(form->Label7->caption(), QStringLiteral("Stok Eklendi.."));
        // The next scan disconnects, which commits whatever was left sent or queued.
        db.exec(QStringLiteral("delete from refusal"));
        // The refusal has been lifted by now, so a write left over from the failed attempt would
        // get through and be found by the checks below.
        scan(form->Edit1, Coffee);
        EXPECT_TRUE(readings().isEmpty());
        EXPECT_EQ(product(1, "uakpas"), QStringLiteral("P"));
    }

    // With the cause gone, the same reading stores both.
    dialogs.clear();
    dialogs.answer(true);
    countProduct(QStringLiteral("7"), Tea, QStringLiteral("12"));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(readings(), QStringList{"7|" + Tea + "|12|ADMIN"});
    // This proves that the rounds above failed because of the refusal and not because of the
    // test's own steps.
    EXPECT_EQ(product(1, "uakpas"), QStringLiteral("A"));
}

// Another writer changes the product between the scan and the reading: the
// activation writes the active flag alone, not the rest of the row as it was
// read over the newer price and name.
TEST_F(StockCountTest, TheActivationKeepsWhatAnotherWriterStoredMeanwhile) {
    open();
    form->Edit4->setText(QStringLiteral("7"));
    // Scan and quantity are separate steps here because countProduct would scan again after the
    // other writer's change and so read the new values.
    scan(form->Edit1, Tea);
    db.exec(QStringLiteral("update urunler set usonsatfiy = 77.5, uad = 'YENİ AD' where uid = 1"));
    dialogs.answer(true);
    testsupport::typeText(form->Edit2, QStringLiteral("12"));
    testsupport::pressEnter(form->Edit2);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('/')).toStdString();
    // The price is multiplied by 10 and cast, 77.5 to 775, which avoids comparing the long
    // decimals the server gives for a floating-point number.
    EXPECT_EQ(product(1, "uakpas || '|' || uad || '|' || cast(usonsatfiy * 10 as integer)"),
              QStringLiteral("A|YENİ AD|775"));
}

// The clerk looks at the shelf while scanning: a scan that finds nothing is
// heard as well as shown, in both scan boxes; one that finds its product is
// not. A line in the settings folder turns the bell off.
TEST_F(StockCountTest, FailedScanSoundsTheBellUnlessTheStoreTurnedItOff) {
    struct Case {
        const char* box;
        QString barcode;
        // The bells expected from one scan, as dialogs is cleared in each round. The shared
        // barcode brings two messages in the shelf box but rings once.
        int bells;
    } cases[] = {
        {"Edit1", Tea, 0},
        {"Edit1", QStringLiteral("12345"), 1},
        {"Edit6", Coffee, 0},
        {"Edit6", QStringLiteral("12345"), 1},
        {"Edit6", Shared, 1},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box + (":" + c.barcode.toStdString()));
        dialogs.clear();
        scan(QLatin1String(c.box) == QLatin1String("Edit1") ? form->Edit1 : form->Edit6, c.barcode);
        EXPECT_EQ(dialogs.bells(), c.bells) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    }

    // The screen goes before the terminal it was opened on is started anew, and the setting is
    // written before that start.
    form.reset();
    writeSetting(QStringLiteral("sessiz.txt"), QStringLiteral("1\r\n"));
    ASSERT_NO_FATAL_FAILURE(startTerminal());
    open();
    scan(form->Edit1, QStringLiteral("12345"));
    // Turning the bell off silences only the sound; the message is still shown.
    EXPECT_EQ(dialogs.messages(), QStringList{NoProduct});
    EXPECT_EQ(dialogs.bells(), 0);
}

TEST_F(StockCountTest, CountNumberZeroRefusesWhileAnyOtherIsTaken) {
    // The readings column is the whole table after the case, so the third case lists the row of
    // the second as well. An empty count number is accepted and stored as null, unlike "0".
    struct Case {
        QString countNumber;
        QStringList messages;
        QStringList questions;
        QStringList readings;
    } cases[] = {
        {"0", {ZeroCountNumber}, {}, {}},
        {"", {}, {ConfirmReading}, {"<null>|" + Coffee + "|3|ADMIN"}},
        {"12", {}, {ConfirmReading}, {"<null>|" + Coffee + "|3|ADMIN", "12|" + Coffee + "|3|ADMIN"}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countNumber.toStdString());
        dialogs.clear();
        dialogs.answer(true);
        countProduct(c.countNumber, Coffee, QStringLiteral("3"));
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_EQ(dialogs.questions(), c.questions);
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(readings(), c.readings);
        if (!c.questions.isEmpty())
            dialogs.clear();   // the Yes queued for "0" was not asked for
    }
}

TEST_F(StockCountTest, CountNumberZeroStillLetsThePriceChange) {
    open();
    form->Edit4->setText(QStringLiteral("0"));
    scan(form->Edit1, Tea);
    // The button takes the same path as Enter in the quantity box, and the zero is refused before
    // any question is asked.
    testsupport::click(form->Button1);
    EXPECT_EQ(dialogs.messages(), QStringList{ZeroCountNumber});
    EXPECT_TRUE(form->Edit3->isEnabled());

    dialogs.answer(true);
    // The box still holds "129,9" from the lookup, so the typed 5 is added at its end and makes
    // "129,95".
    testsupport::typeText(form->Edit3, QStringLiteral("5"));
    testsupport::pressEnter(form->Edit3);
    // A single numeric column comes back with a decimal comma; prices joined with || are turned
    // into text by the server and have a point.
    EXPECT_EQ(product(1, "usonsatfiy"), QStringLiteral("129,95"));
    EXPECT_TRUE(readings().isEmpty());
}

TEST_F(StockCountTest, ReadingAfterAFailedLookupHasNoBarcodeAndChangesNoProduct) {
    open();
    scan(form->Edit1, Coffee);
    // Coffee is still on display after this miss, but it no longer counts as the current product
    // for the reading that follows.
    scan(form->Edit1, QStringLiteral("999"));
    dialogs.clear();
    dialogs.answer(true);
    form->Edit4->setText(QStringLiteral("4"));
    testsupport::typeText(form->Edit2, QStringLiteral("6"));
    testsupport::click(form->Button1);

    EXPECT_EQ(dialogs.questions(), QStringList{ConfirmReading});
    // The quantity is kept with an empty barcode, neither the unknown "999" nor coffee's.
    EXPECT_EQ(readings(), QStringList{"4||6|ADMIN"});
    EXPECT_EQ(product(2, "uakpas"), QStringLiteral("P"));
}

// The count number and quantity alone are enough for a reading, and with no product looked up
// nothing may be activated.
TEST_F(StockCountTest, ReadingBeforeAnyScanIsStoredWithoutAProduct) {
    open();
    dialogs.answer(true);
    form->Edit4->setText(QStringLiteral("4"));
    testsupport::typeText(form->Edit2, QStringLiteral("2"));
    testsupport::pressEnter(form->Edit2);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(readings(), QStringList{"4||2|ADMIN"});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from urunler where uakpas = 'A'")), QStringLiteral("0"));
}

TEST_F(StockCountTest, PriceAndShelfSectionAreStoredOncePerLookup) {
    // An empty section is stored as empty text, while an empty price becomes null; the "<null>"
    // marker keeps the two apart.
    struct Case {
        QString price;
        QString section;
        QString stored;   // usonsatfiy|ugrup3, "<null>" for no value
    } cases[] = {
        {"135,75", "RAF2", "135.7500000000000|RAF2"},
        {"140", "", "140.0000000000000|"},          // the empty item clears the section
        {"", "RAF1", "<null>|RAF1"},                // an empty price clears the price
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.price + "/" + c.section).toStdString());
        dialogs.clear();
        scan(form->Edit1, Tea);
        ASSERT_NO_FATAL_FAILURE(chooseSection(c.section));
        // The lookup filled the box with the stored price, and typing would only add to it. For
        // the empty price nothing is typed after this.
        form->Edit3->clear();
        testsupport::typeText(form->Edit3, c.price);
        dialogs.answer(true);
        testsupport::pressEnter(form->Edit3);

        EXPECT_EQ(dialogs.questions(), QStringList{ConfirmPrice});
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('/')).toStdString();
        // Besides price and section the product becomes active, and both barcodes, the name and
        // the code must come through unchanged.
        EXPECT_EQ(product(1, "coalesce(cast(usonsatfiy as varchar(30)), '<null>') || '|' || "
                             "coalesce(ugrup3, '<null>') || '|' || uakpas || '|' || ubarkod || '|' || obrk2 || '|' || "
                             "uad || '|' || ukod"),
                  c.stored + "|A|" + Tea + "|" + TeaSecond + "|Siyah Çay 1 kg|CAY1");
        EXPECT_FALSE(form->Edit3->isEnabled());
        // Storing a price also clears the name, while the section list keeps its choice.
        EXPECT_TRUE(form->Label4->caption().isEmpty());
        EXPECT_EQ(form->Label7->caption(), QStringLiteral("Fiyat&Reyon Güncellendi"));
        expectReadyToScan(form->Edit1, Tea);
        // The section stays chosen for the next product.
        EXPECT_EQ(form->ComboBox1->text(), c.section);

        // Once stored, "Gir" has nothing more to store until the next lookup.
        dialogs.clear();
        // Without a new lookup there is no current product, so not even the question comes.
        testsupport::click(form->Button2);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
    EXPECT_EQ(product(2, "usonsatfiy || '|' || ugrup3 || '|' || uakpas"), QStringLiteral("52.50000000000000|RAF2|P"));
}

// The desktop stores another price between the scan and "Gir". A box left
// as the scan showed it writes no price, only the section; a price the
// clerk typed is not written over the desktop's: "Gir" says so and the box
// shows the price as stored, which "Gir" again may replace.
TEST_F(StockCountTest, GirKeepsAPriceTheDesktopStoredSinceTheScan) {
    // The cast to two decimals gives short text such as "150.00|RAF2".
    const auto stored = [this] { return product(1, "cast(usonsatfiy as numeric(10,2)) || '|' || ugrup3"); };
    open();
    scan(form->Edit1, Tea);
    ASSERT_NO_FATAL_FAILURE(chooseSection(QStringLiteral("RAF2")));
    db.exec(QStringLiteral("update urunler set usonsatfiy = 150 where uid = 1"));
    dialogs.answer(true);
    // The price box still shows 129,9 from the scan, untouched, so only the section is written and
    // the 150 stays.
    testsupport::click(form->Button2);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(stored(), QStringLiteral("150.00|RAF2"));
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("Fiyat&Reyon Güncellendi"));

    scan(form->Edit1, Tea);
    // The second scan must have read the new price, as the next part depends on the box starting
    // from 150.
    ASSERT_EQ(form->Edit3->text(), QStringLiteral("150"));
    ASSERT_NO_FATAL_FAILURE(chooseSection(QStringLiteral("RAF1")));
    form->Edit3->clear();
    testsupport::typeText(form->Edit3, QStringLiteral("135"));
    // Changed after the clerk's price was typed, so the row no longer holds the 150 that the scan
    // showed.
    db.exec(QStringLiteral("update urunler set usonsatfiy = 160 where uid = 1"));
    dialogs.clear();
    dialogs.answer(true);
    testsupport::pressEnter(form->Edit3);
    EXPECT_EQ(dialogs.messages(), QStringList{data::RowChangedElsewhere::text()});
    // The refusal covers the whole update: RAF1 was chosen, but the section stays RAF2 along with
    // the 160.
    EXPECT_EQ(stored(), QStringLiteral("160.00|RAF2"));
    // The box now starts from 160, so the next attempt is compared with that price and may replace
    // it.
    EXPECT_EQ(form->Edit3->text(), QStringLiteral("160"));
    EXPECT_TRUE(form->Edit3->isEnabled());
    EXPECT_NE(form->Label7->caption(), QStringLiteral("Fiyat&Reyon Güncellendi"));

    form->Edit3->clear();
    testsupport::typeText(form->Edit3, QStringLiteral("135"));
    dialogs.clear();
    dialogs.answer(true);
    testsupport::pressEnter(form->Edit3);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join('|').toStdString();
    // The section chosen before the refusal is still selected and is stored together with the
    // price.
    EXPECT_EQ(stored(), QStringLiteral("135.00|RAF1"));
}

TEST_F(StockCountTest, PriceBoxClosesAfterAReadingAndAfterAFailedLookup) {
    open();
    for (bool byReading : {true, false}) {
        SCOPED_TRACE(byReading);
        scan(form->Edit1, Tea);
        // The box must have been opened by this scan, or finding it closed later would prove
        // nothing.
        ASSERT_TRUE(form->Edit3->isEnabled());
        if (byReading) {
            dialogs.answer(true);
            countProduct(QStringLiteral("1"), Tea, QStringLiteral("2"));
        } else {
            scan(form->Edit1, QStringLiteral("0000"));
        }
        EXPECT_FALSE(form->Edit3->isEnabled());
        // Removes the question or message of the step above, so that only what "Gir" brings up is
        // counted.
        dialogs.clear();
        testsupport::click(form->Button2);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
    EXPECT_EQ(product(1, "usonsatfiy"), QStringLiteral("129,9"));
}

TEST_F(StockCountTest, NoToEitherQuestionChangesNothing) {
    open();
    form->Edit4->setText(QStringLiteral("3"));
    scan(form->Edit1, Tea);
    testsupport::typeText(form->Edit2, QStringLiteral("8"));
    testsupport::pressEnter(form->Edit2);   // answered No
    // The empty section and the added digit, which makes the price "129,91", would both show in
    // the row if No were ignored.
    ASSERT_NO_FATAL_FAILURE(chooseSection(QString()));
    testsupport::typeText(form->Edit3, QStringLiteral("1"));
    testsupport::click(form->Button2);      // answered No

    EXPECT_EQ(dialogs.questions(), (QStringList{ConfirmReading, ConfirmPrice}));
    // Two texts in all, so no message or error came beside the two questions.
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(readings().isEmpty());
    EXPECT_EQ(product(1, "usonsatfiy || '|' || ugrup3 || '|' || uakpas"), QStringLiteral("129.9000000000000|RAF1|P"));
    EXPECT_EQ(form->Label4->caption(), QStringLiteral("Siyah Çay 1 kg"));
    // After No the product is still current, and the clerk can correct the price and try again.
    EXPECT_TRUE(form->Edit3->isEnabled());
}

TEST_F(StockCountTest, WrongNumbersAreReportedAndNothingIsStored) {
    open();
    // A quantity that is no whole number stops before the product is touched.
    dialogs.answer(true);
    // "1,5" would pass as a price but not as a quantity, which is read as a whole number.
    countProduct(QStringLiteral("2"), Tea, QStringLiteral("1,5"));
    EXPECT_EQ(dialogs.errors(), QStringList{"\"1,5\" is not a valid integer"});
    EXPECT_TRUE(readings().isEmpty());
    EXPECT_EQ(product(1, "uakpas"), QStringLiteral("P"));

    // So does a count number too big for its column, before it reaches the server.
    dialogs.clear();
    dialogs.answer(true);
    // The largest value of a 32-bit integer is 2147483647, so this is the first one too big.
    countProduct(QStringLiteral("2147483648"), Tea, QStringLiteral("1"));
    EXPECT_EQ(dialogs.errors(), QStringList{"\"2147483648\" is not a valid integer"});
    EXPECT_TRUE(readings().isEmpty());
    EXPECT_EQ(product(1, "uakpas"), QStringLiteral("P"));

    // A price that is no number leaves the box open for a corrected one.
    dialogs.clear();
    scan(form->Edit1, Tea);
    // Added to the price in the box it gives "129,9x". Only the number of errors is checked, not
    // their wording.
    testsupport::typeText(form->Edit3, QStringLiteral("x"));
    dialogs.answer(true);
    testsupport::pressEnter(form->Edit3);
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_EQ(product(1, "usonsatfiy || '|' || uakpas"), QStringLiteral("129.9000000000000|P"));
    EXPECT_TRUE(form->Edit3->isEnabled());

    dialogs.clear();
    form->Edit3->clear();
    testsupport::typeText(form->Edit3, QStringLiteral("130,5"));
    dialogs.answer(true);
    testsupport::pressEnter(form->Edit3);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('/')).toStdString();
    // The corrected price also activates the product, which the failed attempt above had left at
    // 'P'.
    EXPECT_EQ(product(1, "usonsatfiy || '|' || uakpas"), QStringLiteral("130.5000000000000|A"));
}

// The barcode box keeps the focus from scan to scan: the status of what was
// stored for one product must not stand beside the next one, where a failed
// step would read as stored.
TEST_F(StockCountTest, StatusOfThePreviousProductGoesAtTheNextScan) {
    open();
    dialogs.answer(true);
    countProduct(QStringLiteral("2"), Tea, QStringLiteral("4"));
    // The status has to be there first for its disappearance to mean anything.
    ASSERT_EQ(form->Label7->caption(), QStringLiteral("Stok Eklendi.."));
    ASSERT_TRUE(form->Edit1->hasFocus());
    scan(form->Edit1, Coffee);
    EXPECT_TRUE(form->Label7->caption().isEmpty());

    scan(form->Edit1, Tea);
    // The digits follow the "129,9" in the box and make "129,9131", which is still a valid price.
    // This part is about the status alone.
    testsupport::typeText(form->Edit3, QStringLiteral("131"));
    dialogs.answer(true);
    testsupport::pressEnter(form->Edit3);
    ASSERT_EQ(form->Label7->caption(), QStringLiteral("Fiyat&Reyon Güncellendi"));
    scan(form->Edit1, Coffee);
    form->Edit3->clear();
    testsupport::typeText(form->Edit3, QStringLiteral("x"));
    dialogs.clear();
    dialogs.answer(true);
    testsupport::pressEnter(form->Edit3);
    EXPECT_EQ(dialogs.errors().size(), 1);
    // After the failed step the label must be empty, not showing the tea's success beside coffee.
    EXPECT_TRUE(form->Label7->caption().isEmpty());
    // Joining an empty text makes the server turn the price into text, hence the point and the
    // long decimals.
    EXPECT_EQ(product(2, "usonsatfiy || ''"), QStringLiteral("52.50000000000000"));
}

TEST_F(StockCountTest, PriceOfAProductGoneSinceItsScanIsNotReportedAsStored) {
    open();
    scan(form->Edit1, Coffee);
    // The row keeps its uid but loses the scanned barcode, so "Gir" finds no product under the
    // barcode it was scanned with.
    db.exec(QStringLiteral("update urunler set ubarkod = '8690000000099' where uid = 2"));
    dialogs.answer(true);
    testsupport::click(form->Button2);

    EXPECT_EQ(dialogs.messages(), QStringList{NoProduct});
    EXPECT_NE(form->Label7->caption(), QStringLiteral("Fiyat&Reyon Güncellendi"));
    // With the product gone the price box closes, as after a failed lookup.
    EXPECT_FALSE(form->Edit3->isEnabled());
    EXPECT_EQ(product(2, "usonsatfiy || '|' || ugrup3 || '|' || uakpas"), QStringLiteral("52.50000000000000|RAF2|P"));
}

TEST_F(StockCountTest, TwoProductsSharingABarcodeFirstRowInTheBarcodeBoxRefusalInTheShelfBox) {
    open();
    scan(form->Edit1, Shared);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    const QString name = form->Label4->caption();
    // Either product may come first, as the test expects no order between them; the uid below only
    // has to fit the name shown.
    ASSERT_TRUE(name == QStringLiteral("Kola 1 lt") || name == QStringLiteral("Gazoz 1 lt")) << name.toStdString();
    EXPECT_EQ(form->Edit5->text(), name == QStringLiteral("Kola 1 lt") ? QStringLiteral("3") : QStringLiteral("4"));

    // The barcode box settles for one of the two, while the shelf box adds neither and lists both.
    scan(form->Edit6, Shared);
    const QStringList messages = dialogs.messages();
    // Fatal, because both entries are read by index below.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Birden Fazla Ürün Bulundu.. Ürünün Barkodları:"));
    const QString kola = Shared + QStringLiteral(" -Kola 1 lt\n\r");
    // Gazoz is listed by its own main barcode, not by the shared one that found it.
    const QString gazoz = QStringLiteral("1110000000001 -Gazoz 1 lt\n\r");
    EXPECT_TRUE(messages[1] == kola + gazoz || messages[1] == gazoz + kola) << messages[1].toStdString();
    EXPECT_TRUE(shelfBarcodes().isEmpty());
    EXPECT_EQ(shelfLabels(), (QStringList{"", "", "", ""}));
    expectReadyToScan(form->Edit6, Shared);
}

TEST_F(StockCountTest, ShelfBarcodeBoxAddsTheProductByItsMainBarcodeOnce) {
    struct Case {
        QString typed;
        QStringList messages;
        // The whole table after the case, so the rows build up from case to case. Tea is typed by
        // its second barcode first and stored under its main one, which is why the main barcode is
        // then refused as already added.
        QStringList rows;
    } cases[] = {
        {"869", {}, {}},                                        // three characters: nothing
        {"8690", {"Bu Barkodda Ürün Bulunamadı"}, {}},          // four: looked up, whole barcodes only
        {TeaSecond, {"Ürün Eklendi:Siyah Çay 1 kg"}, {"1|" + Tea + "|Siyah Çay 1 kg|129,9"}},
        {Tea, {"Bu ürün Zaten Eklenmiş.."}, {"1|" + Tea + "|Siyah Çay 1 kg|129,9"}},
        {Coffee,
         {"Ürün Eklendi:Türk Kahvesi"},
         {"1|" + Tea + "|Siyah Çay 1 kg|129,9", "2|" + Coffee + "|Türk Kahvesi|52,5"}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs.clear();
        scan(form->Edit6, c.typed);
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(shelfBarcodes(), c.rows);
        expectReadyToScan(form->Edit6, c.typed);
    }
    // A refused product stays in the labels until a key is typed.
    EXPECT_EQ(shelfLabels(), (QStringList{"", "", "", ""}));
    // Tea is already in the table, so it is refused and its details stay in the labels, where a
    // product that was added leaves them empty.
    scan(form->Edit6, Tea);
    EXPECT_EQ(shelfLabels(), (QStringList{"1", Tea, "Siyah Çay 1 kg", "129,9"}));
    // The barcode is selected after the scan, so one key changes the text, and the details of the
    // refused product must go with it.
    QTest::keyClick(form->Edit6, Qt::Key_Backspace);
    EXPECT_EQ(shelfLabels(), (QStringList{"", "", "", ""}));
    dialogs.clear();
    // With the labels empty, "Ekle" has no product to add, and the table stays at two rows.
    testsupport::click(form->Button3);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(shelfBarcodes().size(), 2);
    // The scan box empties itself when the focus comes back to it.
    EXPECT_TRUE(form->Edit6->hasFocus());
    EXPECT_TRUE(form->Edit6->text().isEmpty());
}

TEST_F(StockCountTest, ShelfBarcodeLookupBetweenALookupAndGirKeepsTheCurrentProduct) {
    open();
    scan(form->Edit1, Tea);
    // Adds coffee to the shelf table while tea is the product looked up in the barcode box; the
    // two lookups must not share their current product.
    scan(form->Edit6, Coffee);
    ASSERT_EQ(dialogs.messages(), QStringList{"Ürün Eklendi:Türk Kahvesi"});
    EXPECT_EQ(form->Label4->caption(), QStringLiteral("Siyah Çay 1 kg"));
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("1"));
    EXPECT_TRUE(form->Edit3->isEnabled());

    ASSERT_NO_FATAL_FAILURE(chooseSection(QStringLiteral("RAF2")));
    form->Edit3->clear();
    testsupport::typeText(form->Edit3, QStringLiteral("99"));
    dialogs.answer(true);
    testsupport::click(form->Button2);

    // Price and section go to tea, although coffee was the last product scanned.
    EXPECT_EQ(product(1, "usonsatfiy || '|' || ugrup3"), QStringLiteral("99.00000000000000|RAF2"));
    EXPECT_EQ(product(2, "usonsatfiy || '|' || ugrup3 || '|' || uakpas"), QStringLiteral("52.50000000000000|RAF2|P"));
}

// The menu opens the screen; "Ç" or the window's own close ends it and
// leaves the connection down.
TEST_F(StockCountTest, ClosingTheScreenDisconnects) {
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        bool ran = false;
        QPointer<TForm2> opened;
        // Set before openScreen, which comes back only when the screen is closed; ran shows that
        // these steps were carried out.
        testsupport::whenShown<TForm2>([&](TForm2* f) {
            ran = true;
            opened = f;
            // A widget has the keyboard focus only in an active window, so the focus check has to
            // wait for that.
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            EXPECT_TRUE(f->Edit1->hasFocus());
            testsupport::typeText(f->Edit1, Tea);
            testsupport::pressEnter(f->Edit1);
            // The lookup leaves the connection up, so finding it down after the close shows that
            // closing disconnects.
            EXPECT_TRUE(terminal.connection().connected());
            if (byButton)
                testsupport::click(f->SpeedButton1);
            else
                f->close();
        });
        app::openScreen(app::Screen::StockCount, terminal, login.get());
        EXPECT_TRUE(ran);
        EXPECT_TRUE(opened.isNull()) << "destroyed when it returns";
        EXPECT_FALSE(terminal.connection().connected());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    }
}

} // namespace
