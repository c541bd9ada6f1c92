// The product card driven as in the shop: a barcode scanned into the box and
// Enter pressed, names and prices typed, buttons and pages clicked, against a
// real database.

#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <gtest/gtest.h>

#include <functional>

#include "app/Screens.h"
#include "stock/ProductCardForm.h"
#include "stock/ProductCardOpener.h"
#include "CardSteps.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

// googletest finds PrintTo by argument-dependent lookup, so this overload stands in the global
// namespace, where QString lives, and not in the unnamed namespace below. With it a failed
// comparison prints readable text instead of a list of characters.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Braces set the entries apart, so a list of A and P prints as {A}{P} and a comma inside an entry
// can't be taken for a separator. An empty list and a list holding one empty string both print as
// {}.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral("}{")).toStdString() << '}'; }

namespace {

// Tea and TeaSecond are the main and the second barcode of product 1. Shared is the main barcode
// of product 2 and also the second one of product 3. Unknown belongs to no row that SetUp inserts.
const QString Tea = QStringLiteral("8691000000011");
const QString TeaSecond = QStringLiteral("4242000000018");
const QString Shared = QStringLiteral("7770000000035");
const QString Unknown = QStringLiteral("5550000000001");

// Messages are compared as whole strings, so the line break must stay in this order, \n before \r,
// and the two dots at the end of the first sentence count as well.
const QString NotSavedSecondBarcode = QStringLiteral(
    "Ürün ana barkoduyla bulunamadı, kaydedilmedi..\n\r"
    "İkinci barkoduyla bulunan ürün bu ekrandan kaydedilemez.");
const QString NoActiveProduct = QStringLiteral("Aktif Kayıt Yok Yada Stok Adedi Girmediniz..");
const QString AskNewProduct = QStringLiteral("Bu Barkodda/İsimde Ürün Yok..\n\rYeni ürün eklemek istiyormusunuz?");

// The fixture seeds a small shop and wraps the clerk's gestures. The database, the recorded
// dialogs, the terminal and the login used below come from the base class. A test works on the
// database through db and on the screen through form, so what it reads back has really been stored
// by the card.
class ProductCardTest : public testsupport::ScreenTest {
protected:
    // A fatal failure inside a helper returns from that helper alone. The wrapper makes SetUp
    // return too, so that the inserts below don't run when the terminal did not start.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        // Group names in no order; the lists sort them.
        int id = 0;
        // The ids run from 1 to 7 in the order of this list. The level text decides which of the
        // three group boxes offers the name.
        for (const auto& [level, name] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"GRUP1", "TEMİZLİK"}, {"GRUP1", "İÇECEK"}, {"GRUP1", "GIDA"},
                 {"GRUP2", "KURU GIDA"}, {"GRUP2", "ÇAY KAHVE"},
                 {"GRUP3", "REYON 2"}, {"GRUP3", "REYON 1"}})
            db.exec(QStringLiteral("insert into urungrup (ugid, ugrupno, ugrupadi) values (?, ?, ?)"),
                    {++id, QString::fromUtf8(level), QString::fromUtf8(name)});
        // Product 1 has its barcodes, name, state, groups and prices filled in, so a load can be
        // checked box by box. It has no stock movement; tests that need stock add their own.
        db.exec(QStringLiteral(
            "insert into urunler (uid, ubarkod, obrk2, uad, uakpas, ugrup1, ugrup2, ugrup3, usonalfiyat, usonsatfiy) "
            "values (1, '8691000000011', '4242000000018', 'SİYAH ÇAY', 'A', 'İÇECEK', 'ÇAY KAHVE', 'REYON 2', 98.5, 129.9)"));
        // Two products that carry the same barcode, one of them as its second.
        db.exec(QStringLiteral("insert into urunler (uid, ubarkod, uad) values (2, '7770000000035', 'PİRİNÇ')"));
        // This row's second barcode equals the main barcode of product 2, so a search that looks
        // at both columns meets two products.
        db.exec(QStringLiteral("insert into urunler (uid, ubarkod, obrk2, uad) values (3, '7770000000099', "
                               "'7770000000035', 'BULGUR')"));
        // New products get ids after the ones above.
        db.exec(QStringLiteral("alter sequence g_urunler restart with 100"));
    }

    // Shows a card owned by form. Tests that open more than one card reset form at the end of each
    // round, so that the next round starts from a fresh screen.
    TForm3& open() { return showScreen(form); }

    void scan(const QString& barcode) { testsupport::scanOnCard(*form, barcode); }
    void turnTo(tk::TabSheet* page) { testsupport::turnCardTo(*form, page); }

    // Enters a counted quantity on the stock page. Callers scan a product and turn to TabSheet2
    // first, since the box and the button are used there. The box is cleared so that digits of an
    // earlier count don't join the new ones.
    void count(const QString& quantity) {
        form->Edit5->clear();
        testsupport::typeText(form->Edit5, quantity);
        testsupport::click(form->Button7);
    }

    // The quantity carries its own sign: a sale is passed as a negative number, whatever the kind
    // says. The document columns stay null, which movements() shows as empty fields, and an empty
    // QVariant stores a null quantity.
    void addStock(const QString& uid, const QString& kind, const QVariant& quantity) const {
        db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet) values (?, ?, ?)"), {uid, kind, quantity});
    }
    // Gives a single value as text, with decimals written with a comma, such as 129,9. The tests
    // count on an empty string where the query finds no row.
    QString one(const QString& sql, const std::vector<QVariant>& values = {}) const { return db.scalar(sql, values); }
    // Meant for counts and whole sums: toInt() gives 0 for text that is no whole number, so an
    // empty result also reads as 0.
    int number(const QString& sql, const std::vector<QVariant>& values = {}) const { return one(sql, values).toInt(); }
    // The movements of a product as "document|direction|quantity", in the order written.
    QStringList movements(const QString& uid) const {
        // Each row becomes four fields, stasfno, stasid, sttip and stadet, as in STKDZN|0|alış|3.
        // The coalesce calls are needed because joining a null makes the whole text null, and
        // list() would then drop the row. The inner query sorts by stid before the rows are
        // joined. A product without movements gives an empty list, as empty parts are skipped.
        return one(QStringLiteral("select list(coalesce(stasfno, '') || '|' || coalesce(stasid, '') || '|' || sttip || '|' || "
                                  "coalesce(stadet, ''), ';') from "
                                  "(select * from stok where stuid = ? order by stid)"),
                   {uid})
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    // Counts the rows the grid's model offers, so it drops to 0 when the query behind the grid is
    // closed.
    int gridRows() const { return form->DBGrid2->model()->rowCount(); }

    // Owns the card on display and is null until open() runs. The tests that go through the app's
    // own openers leave it null, because there the card belongs to the call that shows it.
    std::unique_ptr<TForm3> form;
};

TEST_F(ProductCardTest, OpensReadyForAScanWithSortedGroupListsAndThePagesDisabled) {
    open();
    EXPECT_EQ(form->caption(), QStringLiteral("Tezmol: Ürün Tn.Stok Gir."));
    EXPECT_EQ(form->size(), QSize(241, 265));
    // The order is the Turkish alphabet's, with İ between G and T and Ç before K. Sorting by
    // character code would put İÇECEK last here and KURU GIDA before ÇAY KAHVE. The empty entry in
    // front lets a group be left blank.
    EXPECT_EQ(form->ComboBox1->items(), (QStringList{"", "GIDA", "İÇECEK", "TEMİZLİK"}));
    EXPECT_EQ(form->ComboBox2->items(), (QStringList{"", "ÇAY KAHVE", "KURU GIDA"}));
    EXPECT_EQ(form->ComboBox3->items(), (QStringList{"", "REYON 1", "REYON 2"}));
    EXPECT_EQ(form->ComboBox4->items(), (QStringList{"A", "P"}));
    // cardState is 0 while no search has loaded a product and 1 once one has. Label8 carries the
    // id of the product, and "0" stands there before the first search.
    EXPECT_EQ(form->cardState, 0);
    EXPECT_EQ(form->Label8->caption(), QStringLiteral("0"));
    EXPECT_FALSE(form->PageControl1->isEnabled());
    EXPECT_EQ(form->PageControl1->activePage(), form->TabSheet1);
    // Entering the barcode box cleared the design-time text.
    EXPECT_TRUE(form->Edit1->hasFocus());
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    // The box has this colour while it holds the focus and 16777215 after it has lost it, so the
    // colour also shows that the entry handler ran.
    EXPECT_EQ(form->Edit1->color(), 65535);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The length is counted in bytes of the UTF-8 text: four letters with a
// Turkish one are five bytes and search.
TEST_F(ProductCardTest, SearchNeedsFiveBytes) {
    struct Case {
        const char* typed;
        bool searches;
    } cases[] = {{"", false}, {"1234", false}, {"ÇAY1", true}, {"12345", true}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        scan(QString::fromUtf8(c.typed));
        // The typed text is remembered even when it is refused as too short, so a filled
        // searchedBarcode doesn't mean that a product was found.
        EXPECT_EQ(form->searchedBarcode, QString::fromUtf8(c.typed));
        if (c.searches) {
            EXPECT_EQ(dialogs.questions(), QStringList{AskNewProduct});   // answered No
            EXPECT_TRUE(dialogs.messages().isEmpty());
        } else {
            EXPECT_EQ(dialogs.messages(), QStringList{"En az 5 Karakter girmelisiniz.."});
            EXPECT_TRUE(dialogs.questions().isEmpty());
        }
        // A refused text and a declined offer both leave the card without a product.
        EXPECT_EQ(form->cardState, 0);
    }
    // SetUp stores three products, so a count of 3 shows that none was added by the searches.
    EXPECT_EQ(number(QStringLiteral("select count(*) from urunler")), 3);
}

// Scans one after the other, as a clerk walks the shelf: each replaces what
// the last one left in the box, found, too short or unknown.
TEST_F(ProductCardTest, EachScanReplacesWhatTheLastOneLeft) {
    open();
    // The focus is set once, before the loop. Setting it or clearing the box for every scan would
    // hide what this test is after, namely what the card itself does with the text left by the
    // last scan.
    form->Edit1->setFocus();
    struct Step {
        QString barcode;
        QString name;   // what the card shows after the scan
        // Counts messages and questions together, as dialogs.texts() holds both.
        int boxes;      // boxes it showed (a question is answered No)
    } steps[] = {{Tea, QStringLiteral("SİYAH ÇAY"), 0},
                 {QStringLiteral("1234"), QStringLiteral("SİYAH ÇAY"), 1},   // too short
                 {Unknown, QString(), 1},                                     // new product? No
                 {Tea, QStringLiteral("SİYAH ÇAY"), 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.barcode.toStdString());
        dialogs.clear();
        dialogs.answer(false);
        // Typed without clearing the box. Were the old text still in the way, the second step
        // would search for 86910000000111234 instead of 1234, and the check of searchedBarcode
        // would fail.
        testsupport::typeText(form->Edit1, step.barcode);
        testsupport::pressEnter(form->Edit1);
        EXPECT_EQ(form->searchedBarcode, step.barcode);
        EXPECT_EQ(dialogs.texts().size(), step.boxes) << dialogs.texts().join('|').toStdString();
        // A scan that is too short leaves the last product's name standing, while a declined offer
        // for an unknown barcode empties it.
        EXPECT_EQ(form->Edit4->text(), step.name);
        // The focus has to stay in the box, or the scanner's next keys would go somewhere else.
        EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    }
}

TEST_F(ProductCardTest, FindsAProductByEitherBarcodeAndLoadsIt) {
    addStock(QStringLiteral("1"), QStringLiteral("alış"), 10);
    addStock(QStringLiteral("1"), QStringLiteral("satış"), -4);
    open();
    // Both scans run on the same open card, so the second one also shows that a product can be
    // loaded over itself.
    for (const QString& barcode : {Tea, TeaSecond}) {
        SCOPED_TRACE(barcode.toStdString());
        scan(barcode);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(form->cardState, 1);
        EXPECT_EQ(form->searchedBarcode, barcode);
        EXPECT_EQ(form->Label8->caption(), QStringLiteral("1"));
        EXPECT_EQ(form->Edit4->text(), QStringLiteral("SİYAH ÇAY"));
        // Prices stored as 98.5 and 129.9 appear with a decimal comma, the form in which the clerk
        // types them too.
        EXPECT_EQ(form->Edit2->text(), QStringLiteral("98,5"));
        EXPECT_EQ(form->Edit3->text(), QStringLiteral("129,9"));
        EXPECT_EQ(form->ComboBox1->text(), QStringLiteral("İÇECEK"));
        EXPECT_EQ(form->ComboBox2->text(), QStringLiteral("ÇAY KAHVE"));
        EXPECT_EQ(form->ComboBox3->text(), QStringLiteral("REYON 2"));
        EXPECT_EQ(form->ComboBox4->text(), QStringLiteral("A"));
        // The stock is the sum of the movements: 10 - 4 = 6.
        EXPECT_EQ(form->Label7->caption(), QStringLiteral("6"));
        EXPECT_EQ(form->Label9->caption(), QStringLiteral("Ürün Bulundu"));
        EXPECT_TRUE(form->PageControl1->isEnabled());
        // A search gives the connection back when it ends, so a card left open on the counter
        // doesn't hold one.
        EXPECT_FALSE(terminal.connection().connected());
    }
}

TEST_F(ProductCardTest, TwoProductsWithTheSameBarcodeLoadNeither) {
    open();
    // A product is loaded first, so that the checks can tell a card left alone from one that was
    // empty to begin with.
    scan(Tea);
    scan(Shared);
    EXPECT_EQ(dialogs.messages(), QStringList{"Birden çok ürün bulundu.."});
    EXPECT_TRUE(dialogs.questions().isEmpty());
    // The state falls back to 0 although Label8 still shows id 1, so the id alone doesn't tell
    // whether the last search succeeded.
    EXPECT_EQ(form->cardState, 0);
    EXPECT_EQ(form->Label8->caption(), QStringLiteral("1"));
    // The box already had the focus at the second scan. Entering it anew would have cleared the
    // name, as EnteringTheBarcodeBoxClearsTheCard shows.
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("SİYAH ÇAY")) << "the card is left as it was";
    // The path that ends in the message must also close the search query and disconnect, just like
    // a search that loads a product.
    EXPECT_FALSE(form->ib1.active());
    EXPECT_FALSE(terminal.connection().connected());
}

// Entering the box clears the boxes for the next scan; the product id and
// the enabled pages stay.
TEST_F(ProductCardTest, EnteringTheBarcodeBoxClearsTheCard) {
    open();
    scan(Tea);
    // Moves the focus out of the barcode box, so that the later click counts as an entry. Leaving
    // the box changes its colour but keeps its text.
    testsupport::click(form->Edit4);
    EXPECT_EQ(form->Edit1->color(), 16777215);
    EXPECT_EQ(form->Edit1->text(), Tea);

    testsupport::click(form->Edit1);

    EXPECT_EQ(form->Edit1->color(), 65535);
    // The casts bring the boxes to one pointer type, which the braced list of a range-based for
    // needs.
    for (QLineEdit* box : {static_cast<QLineEdit*>(form->Edit1), static_cast<QLineEdit*>(form->Edit2),
                           static_cast<QLineEdit*>(form->Edit3), static_cast<QLineEdit*>(form->Edit4)})
        EXPECT_TRUE(box->text().isEmpty());
    for (tk::ComboBox* list : {form->ComboBox1, form->ComboBox2, form->ComboBox3, form->ComboBox4})
        EXPECT_TRUE(list->text().isEmpty());
    EXPECT_EQ(form->Label8->caption(), QStringLiteral("1"));
    EXPECT_TRUE(form->PageControl1->isEnabled());
    EXPECT_EQ(form->cardState, 1);
}

// The scanner types into the box as it stands: a scan that was refused, or
// that found its product, stays selected, so that the next one replaces it.
// A barcode longer than the product's column is refused before the offer to
// add it: stored cut short, the product would never be found by its scan,
// and each search would offer to add it again.
TEST_F(ProductCardTest, EachScanIsReplacedByTheNextAndATooLongOneIsNotAdded) {
    // 25 digits, 5 more than the 20 characters a barcode may have.
    const QString tooLong = QStringLiteral("1234567890123456789012345");
    open();
    struct Case {
        QString typed;
        QString message;
    } cases[] = {{QStringLiteral("1234"), QStringLiteral("En az 5 Karakter girmelisiniz..")},
                 {tooLong, QStringLiteral("Barkod en fazla 20 karakter olabilir..")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs.clear();
        dialogs.answer(true);   // would add the product, were it asked
        // Sends the keys as the scanner does, without focusing or clearing the box. The second
        // case therefore types over the text the first one left, which works because that text is
        // selected.
        QTest::keyClicks(form->Edit1, c.typed);
        testsupport::pressEnter(form->Edit1);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_TRUE(form->Edit1->hasFocus());
        // The whole text has to be selected, as any part outside the selection would stay and mix
        // with the next scan.
        EXPECT_EQ(form->Edit1->selectedText(), c.typed);
        EXPECT_EQ(form->cardState, 0);
    }
    // The waiting Yes added nothing, so the length was checked before the question was put.
    EXPECT_EQ(number(QStringLiteral("select count(*) from urunler")), 3);

    dialogs.clear();
    // Replaces the 25 digits that were just refused. If they had stayed, this scan would be too
    // long as well.
    QTest::keyClicks(form->Edit1, Tea);
    testsupport::pressEnter(form->Edit1);
    EXPECT_EQ(form->searchedBarcode, Tea);
    EXPECT_EQ(form->cardState, 1);
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("SİYAH ÇAY"));

    // So does a scan that found its product.
    dialogs.clear();
    QTest::keyClicks(form->Edit1, Tea);
    testsupport::pressEnter(form->Edit1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(form->searchedBarcode, Tea);
    EXPECT_EQ(form->cardState, 1);
}

TEST_F(ProductCardTest, DecliningANewProductClearsTheCardAndStoresNothing) {
    open();
    scan(Tea);
    dialogs.clear();
    dialogs.answer(false);
    scan(Unknown);
    EXPECT_EQ(dialogs.questions(), QStringList{AskNewProduct});
    // A declined offer resets the card further than a refused scan does: the pages are disabled
    // and the barcode box is emptied, so nothing of the tea loaded before can be edited or saved.
    EXPECT_FALSE(form->PageControl1->isEnabled());
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_TRUE(form->Edit4->text().isEmpty());
    EXPECT_EQ(form->cardState, 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from urunler")), 3);
}

TEST_F(ProductCardTest, AcceptingANewProductStoresTheBarcodeAloneAndLoadsIt) {
    open();
    dialogs.answer(true);
    scan(Unknown);

    EXPECT_EQ(dialogs.questions(), QStringList{AskNewProduct});
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(dialogs.errors(), QStringList());
    // The new id is looked up by barcode instead of being assumed. An empty result means that no
    // row was stored, and the checks below would then be pointless.
    const QString uid = one(QStringLiteral("select uid from urunler where ubarkod = ?"), {Unknown});
    ASSERT_FALSE(uid.isEmpty());
    // Passive, as the card set it; the rest is left to the database.
    EXPECT_EQ(one(QStringLiteral("select coalesce(uad, '-') || coalesce(uakpas, '-') || coalesce(ugrup1, '-') || "
                                 "coalesce(cast(usonsatfiy as integer), -1) from urunler where uid = ?"),
                  {uid}),
              QStringLiteral("-P--1"));
    EXPECT_EQ(form->ComboBox4->text(), QStringLiteral("P"));
    EXPECT_EQ(form->cardState, 1);
    // The card must hold the id of the stored row, or the save further down would not reach it.
    EXPECT_EQ(form->Label8->caption(), uid);
    EXPECT_EQ(form->Edit1->text(), Unknown);
    EXPECT_EQ(form->Label9->caption(), QStringLiteral("Ürün Eklendi"));
    EXPECT_TRUE(form->PageControl1->isEnabled());
    // The name is what the new product lacks first, so the clerk can type it without touching
    // another box.
    EXPECT_TRUE(form->Edit4->hasFocus());
    EXPECT_FALSE(terminal.connection().connected());

    // The user names it and saves: the row gets what was typed.
    testsupport::typeText(form->Edit4, QStringLiteral("yeni urun"));
    testsupport::click(form->Button1);
    // Typed text is stored in Turkish capitals: i becomes İ, while the plain u stays without dots,
    // so "yeni urun" turns into YENİ URUN.
    EXPECT_EQ(one(QStringLiteral("select uad || '|' || uakpas from urunler where uid = ?"), {uid}),
              QStringLiteral("YENİ URUN|P"));
}

TEST_F(ProductCardTest, SavingWritesTheCardAndOneShelfBarcodeWhateverTheAnswers) {
    open();
    scan(Tea);
    form->Edit4->clear();
    testsupport::typeText(form->Edit4, QStringLiteral("siyah cay 500 g"));
    form->ComboBox1->setFocus();
    // Selecting the old group makes the typed one replace it. The box takes a text that its list
    // doesn't offer, here stored in capitals as İCKİ.
    form->ComboBox1->lineEdit()->selectAll();
    testsupport::typeText(form->ComboBox1->lineEdit(), QStringLiteral("icki"));   // not in the list
    form->Edit3->clear();
    testsupport::typeText(form->Edit3, QStringLiteral("7"));
    // The button appends ",5" to the box, so 7 becomes 7,5. The checks of the stored price and of
    // the shelf label both build on this value.
    testsupport::click(form->Button5);
    ASSERT_EQ(form->Edit3->text(), QStringLiteral("7,5"));
    dialogs.answer(true);

    testsupport::click(form->Button1);

    EXPECT_EQ(dialogs.questions(), QStringList{"Raf Barkodu Eklensinmi?"});
    EXPECT_EQ(dialogs.shown().front().caption, QStringLiteral("Onay"));
    EXPECT_EQ(dialogs.messages(), QStringList{"Ürün Kaydedildi"});
    // The prices are multiplied by 100 and compared as whole numbers, so the way decimals are
    // written plays no part: 7,5 gives 750 and 98,5 gives 9850. The second group, the state and
    // both barcodes must come through unchanged.
    EXPECT_EQ(one(QStringLiteral("select uad || '|' || ugrup1 || '|' || ugrup2 || '|' || uakpas || '|' || "
                                 "cast(usonsatfiy * 100 as integer) || '|' || cast(usonalfiyat * 100 as integer) || "
                                 "'|' || ubarkod || '|' || obrk2 from urunler where uid = 1")),
              QStringLiteral("SİYAH CAY 500 G|İCKİ|ÇAY KAHVE|A|750|9850|8691000000011|4242000000018"));
    // The label keeps the price as the text of the box, 7,5, and takes the name in the capitals
    // that were stored with the product.
    EXPECT_EQ(one(QStringLiteral("select rfurid || '|' || rfbrkdno || '|' || rfbrkdurad || '|' || rfsatfiy "
                                 "from rafbarkodu")),
              QStringLiteral("1|8691000000011|SİYAH CAY 500 G|7,5"));
    EXPECT_FALSE(form->PageControl1->isEnabled());
    // A save lets go of the product id, whereas clearing the card keeps it.
    EXPECT_TRUE(form->Label8->caption().isEmpty());
    EXPECT_TRUE(form->Edit4->text().isEmpty());
    EXPECT_TRUE(form->Edit1->hasFocus());

    // The same product saved again with Yes: the label is there already.
    dialogs.clear();
    scan(Tea);
    dialogs.answer(true);
    testsupport::click(form->Button1);
    // A label that exists already is reported but doesn't stop the save, so both messages appear,
    // the label's first. The count below shows that no second label was written.
    EXPECT_EQ(dialogs.messages(), (QStringList{"Bu ürün Zaten Eklenmiş..", "Ürün Kaydedildi"}));
    EXPECT_EQ(number(QStringLiteral("select count(*) from rafbarkodu")), 1);

    // No to the question saves the product alone.
    dialogs.clear();
    // Removes the label of the earlier rounds, as otherwise a count of 0 could not show the effect
    // of the No.
    db.exec(QStringLiteral("delete from rafbarkodu"));
    scan(Tea);
    dialogs.answer(false);
    testsupport::click(form->Button1);
    EXPECT_EQ(dialogs.messages(), QStringList{"Ürün Kaydedildi"});
    EXPECT_EQ(number(QStringLiteral("select count(*) from rafbarkodu")), 0);
}

// The desktop changes the tea's price and name while the card shows it. A
// clerk who changed only its group saves the group alone; the desktop's
// price and name stay. A clerk who changed the price too is told the
// product was changed elsewhere, nothing is written, and the card shows the
// product as stored.
TEST_F(ProductCardTest, SavingWritesOnlyWhatTheClerkChangedAndNeverOverAnotherWriter) {
    const QString stored = QStringLiteral(
        "select uad || '|' || ugrup1 || '|' || cast(usonsatfiy * 100 as integer) from urunler where uid = 1");
    open();
    scan(Tea);
    // Runs after the scan has loaded the card and before the save, so the card now shows an old
    // name and the price 129,9.
    db.exec(QStringLiteral("update urunler set uad = 'SİYAH ÇAY 1 KG', usonsatfiy = 139.9 where uid = 1"));
    form->ComboBox1->setFocus();
    form->ComboBox1->lineEdit()->selectAll();
    testsupport::typeText(form->ComboBox1->lineEdit(), QStringLiteral("GIDA"));
    dialogs.answer(false);
    testsupport::click(form->Button1);
    EXPECT_EQ(dialogs.messages(), QStringList{"Ürün Kaydedildi"});
    // The group comes from the clerk, the name and the price (139.9 * 100 = 13990) from the other
    // writer. Boxes the clerk didn't touch are not written back, although they differ from the row
    // by now.
    EXPECT_EQ(one(stored), QStringLiteral("SİYAH ÇAY 1 KG|GIDA|13990"));

    dialogs.clear();
    // The new scan loads 139,9 as the starting price. The row then moves to 149,9 and the clerk
    // types 99, so the same field was changed on both sides.
    scan(Tea);
    db.exec(QStringLiteral("update urunler set usonsatfiy = 149.9 where uid = 1"));
    form->Edit3->clear();
    testsupport::typeText(form->Edit3, QStringLiteral("99"));
    testsupport::click(form->Button1);
    EXPECT_EQ(dialogs.messages(), QStringList{"Bu kayıt başka bir kullanıcı tarafından değiştirilmiş.."});
    // The 99 is not stored, and neither is anything else from the card.
    EXPECT_EQ(one(stored), QStringLiteral("SİYAH ÇAY 1 KG|GIDA|14990"));
    // The box shows the stored price again, so a further change starts from the current value.
    EXPECT_EQ(form->Edit3->text(), QStringLiteral("149,9"));
}

// A typed text longer than its column is refused whole, by the caption of
// its box, and nothing of it is stored cut short.
TEST_F(ProductCardTest, ATextTooLongForItsColumnIsRefusedNotCut) {
    open();
    const QString stored = QStringLiteral("SİYAH ÇAY|İÇECEK|A|12990");
    const QString product = QStringLiteral("select uad || '|' || ugrup1 || '|' || uakpas || '|' || "
                                           "cast(usonsatfiy * 100 as integer) from urunler where uid = 1");
    // The texts are set directly and not typed, each past its limit: 101 characters against 100,
    // 11 against 10, 2 against 1, and a price text of 11 against 10.
    struct Case {
        std::function<void(TForm3&)> type;
        QString refusal;
        const char* afterwards;  // the product row; empty: as it was
    } cases[] = {
        {[](TForm3& f) { f.Edit4->setText(QString(101, QChar(0x00C7))); },
         QStringLiteral("Ürün Adı en fazla 100 karakter olabilir.."), ""},
        {[](TForm3& f) { f.ComboBox1->setText(QStringLiteral("TEMİZLİK VE")); },
         QStringLiteral("Ürün Grup1 en fazla 10 karakter olabilir.."), ""},
        {[](TForm3& f) { f.ComboBox4->setText(QStringLiteral("AP")); },
         QStringLiteral("Stok Aktif/Pasif en fazla 1 karakter olabilir.."), ""},
        // The product takes the price; the shelf label cannot hold its text.
        {[](TForm3& f) { f.Edit3->setText(QStringLiteral("12345678,25")); },
         QStringLiteral("Sat.Fiy en fazla 10 karakter olabilir.."), "SİYAH ÇAY|İÇECEK|A|1234567825"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        // All cases share one database, so the row is put back before each scan. This keeps a case
        // independent of what another one wrote, such as the price that the last one stores.
        db.exec(QStringLiteral("update urunler set uad = 'SİYAH ÇAY', ugrup1 = 'İÇECEK', uakpas = 'A', "
                               "usonsatfiy = 129.9 where uid = 1"));
        dialogs.clear();
        scan(Tea);
        c.type(*form);
        // With Yes the shelf label would be written too, so the count of 0 below shows that a
        // refused text leaves no label behind.
        dialogs.answer(true);
        testsupport::click(form->Button1);
        EXPECT_EQ(dialogs.errors(), QStringList{c.refusal});
        // An empty afterwards means that the row must be as it was. For the long price it differs:
        // 12345678,25 * 100 = 1234567825 is in the product, while the label was refused.
        EXPECT_EQ(one(product), *c.afterwards ? QString::fromUtf8(c.afterwards) : stored);
        EXPECT_EQ(number(QStringLiteral("select count(*) from rafbarkodu")), 0);
    }
}

// The re-read by main barcode finds nothing: writing the searched code as the
// main barcode would corrupt the product, and clearing the card would lose
// what the user typed without a word.
TEST_F(ProductCardTest, ProductFoundByItsSecondBarcodeIsNotSavedAndTheCardStays) {
    open();
    // The card loads as usual, but the barcode box now holds the second barcode, and the save
    // looks the product up again by that text as a main barcode.
    scan(TeaSecond);
    testsupport::typeText(form->Edit4, QStringLiteral(" X"));
    const QString typed = form->Edit4->text();

    testsupport::click(form->Button1);

    EXPECT_EQ(dialogs.messages(), QStringList{NotSavedSecondBarcode});
    // The refusal comes before the question about the shelf label, so no label can be made for a
    // product that wasn't saved.
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(form->Edit4->text(), typed);
    EXPECT_EQ(form->Edit1->text(), TeaSecond);
    EXPECT_EQ(form->Label8->caption(), QStringLiteral("1"));
    EXPECT_TRUE(form->PageControl1->isEnabled());
    EXPECT_EQ(one(QStringLiteral("select uad || '|' || ubarkod from urunler where uid = 1")),
              QStringLiteral("SİYAH ÇAY|8691000000011"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from rafbarkodu")), 0);
}

// A cleared card keeps the product id and cardState for the stock page; a
// save must not copy its empty boxes into that product, whichever way it was
// cleared, nor offer to label the shelf with them.
TEST_F(ProductCardTest, SavingAClearedCardWritesNothing) {
    const QString row = QStringLiteral(
        "select uad || '|' || uakpas || '|' || ugrup1 || '|' || ugrup2 || '|' || ugrup3 || '|' || "
        "cast(usonalfiyat * 100 as integer) || '|' || cast(usonsatfiy * 100 as integer) || '|' || ubarkod || '|' || "
        "obrk2 from urunler where uid = 1");
    // Read before any card is opened and compared again after every case. The check that follows
    // also guards the query: one null column would make the whole text null, and comparing it
    // later would prove nothing.
    const QString stored = one(row);
    ASSERT_EQ(stored, QStringLiteral("SİYAH ÇAY|A|İÇECEK|ÇAY KAHVE|REYON 2|9850|12990|8691000000011|4242000000018"));
    struct Case {
        const char* way;
        std::function<void()> clear;
    } cases[] = {
        {"Temizle", [&] { testsupport::click(form->temizle); }},
        {"a tap into the barcode box",
         [&] {
             testsupport::click(form->Edit4);
             testsupport::click(form->Edit1);
         }},
        {"a barcode typed after the tap, not searched",
         [&] {
             testsupport::click(form->Edit4);
             testsupport::click(form->Edit1);
             QTest::keyClicks(form->Edit1, Tea);
         }},
        {"Stok Ekle",
         [&] {
             testsupport::typeText(form->Edit6, QStringLiteral("5"));
             testsupport::click(form->Button3);
         }},
        {"a stock correction",
         [&] {
             // The movement of 5 from the case before is still stored, so counting 3 writes a
             // difference of -2. Counting 5 here would find nothing to correct.
             turnTo(form->TabSheet2);
             count(QStringLiteral("3"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        open();
        scan(Tea);
        c.clear();
        // These three checks set up the dangerous state: the product is still known by its id and
        // state while its boxes are empty. If a way of clearing stopped leaving the card like
        // this, the save below would no longer be tested.
        ASSERT_EQ(form->cardState, 1);
        ASSERT_EQ(form->Label8->caption(), QStringLiteral("1"));
        ASSERT_TRUE(form->Edit4->text().isEmpty());
        dialogs.clear();

        testsupport::click(form->Button1);

        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
        // The two stock cases do write movements, but these go to stok. The product row has to
        // stay the same in every case.
        EXPECT_EQ(one(row), stored);
        EXPECT_EQ(number(QStringLiteral("select count(*) from rafbarkodu")), 0);
        EXPECT_TRUE(form->Edit1->hasFocus());
        EXPECT_EQ(form->cardState, 1) << "the stock page still has its product";
        // Destroys the card, so that the next case opens a new one that carries nothing over.
        form.reset();
    }
    // A product searched again is saved again.
    open();
    scan(Tea);
    testsupport::click(form->Button1);
    // Only the last message is compared, since this part is about the product being saved again.
    // Nothing was edited, so the row must equal the one read at the start.
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Ürün Kaydedildi"));
    EXPECT_EQ(one(row), stored);
}

TEST_F(ProductCardTest, HalfUnitButtonsAppendWhateverTheBoxHolds) {
    open();
    scan(Tea);
    // Each price box is paired with its own button, the purchase price first and the selling price
    // second.
    for (auto [box, button] : {std::pair{form->Edit2, form->Button4}, std::pair{form->Edit3, form->Button5}}) {
        box->clear();
        testsupport::typeText(box, QStringLiteral("7"));
        testsupport::click(button);
        EXPECT_EQ(box->text(), QStringLiteral("7,5"));
        testsupport::click(button);
        // The button looks at nothing the box holds, so a second click gives 7,5,5, which is no
        // number. The save has to catch it.
        EXPECT_EQ(box->text(), QStringLiteral("7,5,5"));
        EXPECT_TRUE(box->hasFocus());
    }
    // A price that is no number is refused by the save and nothing is written.
    testsupport::click(form->Button1);
    // Both price boxes hold 7,5,5 by now, yet one error is shown for the whole save.
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_EQ(one(QStringLiteral("select usonsatfiy from urunler where uid = 1")), QStringLiteral("129,9"));
}

TEST_F(ProductCardTest, ShelfBarcodeOfAClearedCardWritesNothing) {
    open();
    scan(Tea);
    testsupport::click(form->temizle);
    // The id is still there after clearing, so it can't serve as the sign that there is a product
    // to label.
    ASSERT_EQ(form->Label8->caption(), QStringLiteral("1"));
    testsupport::click(form->RafBrkd);
    EXPECT_EQ(number(QStringLiteral("select count(*) from rafbarkodu")), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());

    scan(Tea);
    testsupport::click(form->RafBrkd);
    // After a new scan the same button writes the label, with the product's id, main barcode, name
    // and the price as text.
    EXPECT_EQ(one(QStringLiteral("select rfurid || '|' || rfbrkdno || '|' || rfbrkdurad || '|' || rfsatfiy "
                                 "from rafbarkodu")),
              QStringLiteral("1|8691000000011|SİYAH ÇAY|129,9"));
    EXPECT_EQ(form->Label9->caption(), QStringLiteral("Ürün Eklendi:SİYAH ÇAY"));
}

// --- The stock page ------------------------------------------------------------

TEST_F(ProductCardTest, StockPageShowsTheSumAndThePurchasePrices) {
    // The expected sum is 10 - 4 = 6. The movement without a quantity must not turn the sum into
    // null, and the 50 of product 2 must not be counted.
    addStock(QStringLiteral("1"), QStringLiteral("alış"), 10);
    addStock(QStringLiteral("1"), QStringLiteral("satış"), -4);
    addStock(QStringLiteral("1"), QStringLiteral("alış"), QVariant());
    addStock(QStringLiteral("2"), QStringLiteral("alış"), 50);
    db.exec(QStringLiteral("insert into ufiydeg (uid, ufirma, ualfiy, utarih) values (1, 'DOĞAN İÇECEK', 98.5, "
                           "'2015-03-21')"));
    open();
    scan(Tea);
    // The scan has already put 6 into the label. Overwriting it shows that turning to the page
    // works the stock out anew and doesn't merely leave the old figure.
    form->Label7->setCaption(QStringLiteral("?"));

    turnTo(form->TabSheet2);

    EXPECT_EQ(form->Label7->caption(), QStringLiteral("6"));
    ASSERT_EQ(gridRows(), 1);
    QStringList titles, cells;
    const int widths[] = {100, 65, 35};
    for (int c = 0; c < 3; ++c) {
        titles << form->DBGrid2->model()->headerData(c, Qt::Horizontal).toString();
        cells << form->DBGrid2->model()->index(0, c).data().toString();
        EXPECT_EQ(form->DBGrid2->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(titles, (QStringList{"Al.Firma", "Al.Tar", "Al.Fy"}));
    // The date arrives as text in year-month-day order, while the price has its decimal comma.
    EXPECT_EQ(cells, (QStringList{"DOĞAN İÇECEK", "2015-03-21", "98,5"}));

    turnTo(form->TabSheet1);
    // Leaving the page closes its query, which also empties the grid. Turning back to the page has
    // to open it again.
    EXPECT_FALSE(form->ib2.active());
    EXPECT_EQ(gridRows(), 0);
}

TEST_F(ProductCardTest, ProductWithoutMovementsShowsZeroAndCanBeCorrected) {
    open();
    scan(Tea);
    // A sum over no rows is null in SQL. The card has to show it as 0, so that a first count has
    // something to start from.
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("0"));
    turnTo(form->TabSheet2);
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("0"));
    EXPECT_EQ(gridRows(), 0);

    count(QStringLiteral("3"));
    EXPECT_EQ(dialogs.messages(), QStringList{"Stok Farkı Ayarlandı:3"});
    // Counting 3 against a stock of 0 gives a difference of +3, written with the kind of a
    // purchase.
    EXPECT_EQ(movements(QStringLiteral("1")), QStringList{"STKDZN|0|alış|3"});
}

// Stock 6 (+10, -4): counting 9 adds 3, counting 2 takes 4 away; counting 6
// writes and shows nothing.
TEST_F(ProductCardTest, CorrectionWritesTheDifferenceToTheCountedQuantity) {
    struct Case {
        const char* counted;
        const char* written;   // nullptr: nothing
    } cases[] = {{"9", "STKDZN|0|alış|3"}, {"2", "STKDZN|0|satış|-4"}, {"6", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted);
        // The database lives on between the cases, so the movements are removed and the stock of 6
        // is built again for each.
        db.exec(QStringLiteral("delete from stok"));
        addStock(QStringLiteral("1"), QStringLiteral("alış"), 10);
        addStock(QStringLiteral("1"), QStringLiteral("satış"), -4);
        dialogs.clear();
        open();
        scan(Tea);
        turnTo(form->TabSheet2);

        count(QString::fromLatin1(c.counted));

        // The two seeded movements come first, with empty document fields. A correction is added
        // behind them and doesn't change or replace them.
        QStringList expected{"||alış|10", "||satış|-4"};
        if (c.written) {
            expected << QString::fromUtf8(c.written);
            EXPECT_EQ(dialogs.messages(),
                      QStringList{"Stok Farkı Ayarlandı:" + QString::fromUtf8(c.written).section(QLatin1Char('|'), 3)});
            EXPECT_TRUE(form->Edit5->text().isEmpty());
            EXPECT_TRUE(form->Edit4->text().isEmpty()) << "the card is cleared";
        } else {
            EXPECT_TRUE(dialogs.texts().isEmpty());
        }
        EXPECT_EQ(movements(QStringLiteral("1")), expected);
        // The label shows the counted quantity in all three cases; for 6 it was right already.
        EXPECT_EQ(form->Label7->caption(), QString::fromLatin1(c.counted));
        // The movement carries the product's name and main barcode although the card's boxes are
        // empty afterwards. With nothing written the query finds no row, and the result is empty.
        EXPECT_EQ(one(QStringLiteral("select stuad || '|' || stbarkod from stok where stasfno = 'STKDZN'")),
                  c.written ? QStringLiteral("SİYAH ÇAY|8691000000011") : QString());
        EXPECT_FALSE(terminal.connection().connected());
        form.reset();
    }
}

// The figure on the page is not trusted: a second correction right after the
// first, and one after another terminal sold, both bring the stock to what
// was counted.
TEST_F(ProductCardTest, CorrectionStartsFromTheStockInTheDatabase) {
    addStock(QStringLiteral("1"), QStringLiteral("alış"), 10);
    addStock(QStringLiteral("1"), QStringLiteral("satış"), -4);
    open();
    scan(Tea);
    turnTo(form->TabSheet2);
    const QString stock = QStringLiteral("select sum(stadet) from stok where stuid = '1'");

    // From 6 to 9 is +3. The next count, from 9 to 5, is -4; starting from the 6 that was first
    // loaded it would have been -1 and would have left the stock at 8.
    count(QStringLiteral("9"));
    EXPECT_EQ(number(stock), 9);
    // The first correction has cleared the card's boxes, but the product id is kept, so counting
    // again works without a new scan.
    count(QStringLiteral("5"));
    EXPECT_EQ(number(stock), 5);
    EXPECT_EQ(form->Label7->caption(), QStringLiteral("5"));

    addStock(QStringLiteral("1"), QStringLiteral("satış"), -2);   // sold at the till meanwhile
    // The page still shows 5 while the database holds 5 - 2 = 3. A difference taken from the page
    // would be 0 and nothing would be written; taken from the database it is +2.
    count(QStringLiteral("5"));
    EXPECT_EQ(number(stock), 5);
    // Skips the two seeded movements. The sale at the till stands between the corrections, in the
    // order in which it was written.
    EXPECT_EQ(movements(QStringLiteral("1")).mid(2),
              (QStringList{"STKDZN|0|alış|3", "STKDZN|0|satış|-4", "||satış|-2", "STKDZN|0|alış|2"}));
    EXPECT_EQ(dialogs.messages(),
              (QStringList{"Stok Farkı Ayarlandı:3", "Stok Farkı Ayarlandı:-4", "Stok Farkı Ayarlandı:2"}));
}

TEST_F(ProductCardTest, CorrectionNeedsALoadedProductAndAQuantity) {
    open();
    scan(Tea);
    turnTo(form->TabSheet2);
    testsupport::click(form->Button7);   // no quantity
    EXPECT_EQ(dialogs.messages(), QStringList{NoActiveProduct});

    dialogs.clear();
    // Stock is corrected in whole units, so 2,5 ends in an error and no movement is written.
    count(QStringLiteral("2,5"));
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(movements(QStringLiteral("1")).isEmpty());
}

// --- Initial stock ----------------------------------------------------------------

TEST_F(ProductCardTest, EachStokEkleAddsAnInitialStockMovement) {
    open();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Adding stock clears the card, so the product has to be scanned again for the second
        // round.
        scan(Tea);
        testsupport::typeText(form->Edit6, QStringLiteral("5"));
        if (round == 0)
            testsupport::click(form->Button3);
        else
            testsupport::pressEnter(form->Edit6);
        // Success is told in the label alone. No box opens that the clerk would have to dismiss,
        // which the check after the loop confirms.
        EXPECT_EQ(form->Label9->caption(), QStringLiteral("Stok Eklendi"));
        EXPECT_TRUE(form->Edit4->text().isEmpty()) << "the card is cleared";
        EXPECT_TRUE(form->Edit1->hasFocus());
        EXPECT_FALSE(terminal.connection().connected());
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    // Two equal entries give two movements. The second neither replaces the first nor is refused
    // as a repeat, so the stock is 10.
    EXPECT_EQ(movements(QStringLiteral("1")), (QStringList{"ILK STOK|0|alış|5", "ILK STOK|0|alış|5"}));
    EXPECT_EQ(one(QStringLiteral("select min(stuad || '|' || stbarkod) from stok")),
              QStringLiteral("SİYAH ÇAY|8691000000011"));
}

TEST_F(ProductCardTest, InitialStockRefusals) {
    open();
    scan(Tea);
    testsupport::click(form->Button3);   // no quantity
    // The card does load the product, but adding stock looks it up again by the text in the
    // barcode box as a main barcode and gets no match. The clerk sees the same message as for a
    // missing quantity.
    scan(TeaSecond);                     // not found again by its main barcode
    testsupport::typeText(form->Edit6, QStringLiteral("5"));
    testsupport::click(form->Button3);
    EXPECT_EQ(dialogs.messages(), (QStringList{NoActiveProduct, NoActiveProduct}));

    dialogs.clear();
    scan(Tea);
    testsupport::typeText(form->Edit6, QStringLiteral("5,5"));
    testsupport::click(form->Button3);
    // The quantity 5,5 is not whole, so it ends in an error box and not in the message above, and
    // no movement remains from any of the three attempts.
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(movements(QStringLiteral("1")).isEmpty());
}

// --- Opening and closing ----------------------------------------------------------

TEST_F(ProductCardTest, ClosingTheCardClosesItsQueriesAndDisconnects) {
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        // The checks inside the callback count for nothing if it isn't called, so the flag proves
        // after the call that the card was shown.
        bool ran = false;
        QPointer<TForm3> opened;
        // Registered before the screen is opened, because the call that opens it returns after the
        // card has closed. The card is passed in, as it isn't the one held by the fixture's form.
        testsupport::whenShown<TForm3>([&](TForm3* card) {
            ran = true;
            opened = card;
            testsupport::typeText(card->Edit1, Tea);
            testsupport::pressEnter(card->Edit1);
            testsupport::click(card->PageControl1->tabBar());
            // Tab 1 is the second one, the stock page. Its query and the connection stay open
            // while the page is shown, which gives the closing below something to release.
            QTest::mouseClick(card->PageControl1->tabBar(), Qt::LeftButton, {},
                              card->PageControl1->tabBar()->tabRect(1).center());
            EXPECT_TRUE(card->ib2.active());
            EXPECT_TRUE(terminal.connection().connected());
            if (byButton) {
                testsupport::click(card->SpeedButton1);
            } else {
                card->close();
                // Checked at once after close(), while the card object still exists; later there
                // would be nothing left to ask.
                EXPECT_FALSE(card->ib2.active());
            }
        });
        app::openScreen(app::Screen::ProductCard, terminal, login.get());
        EXPECT_TRUE(ran);
        EXPECT_TRUE(opened.isNull()) << "destroyed when it returns";
        // "Ç" disconnects; closing the window closes the queries, and only
        // the close of the product or movement query would disconnect.
        if (byButton) {
            EXPECT_FALSE(terminal.connection().connected());
        }
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('/')).toStdString();
    }
}

// Another screen opens the card on a barcode: the search has run before the
// card shows, and entering the card does not clear what it found.
TEST_F(ProductCardTest, OpenerShowsTheSearchOutcome) {
    struct Case {
        QString barcode;
        bool addNew;
        const char* name;   // in the name box when shown
        bool focusInName;
    } cases[] = {
        {Tea, false, "SİYAH ÇAY", true},
        {Unknown, true, "", true},
        {Unknown + QStringLiteral("2"), false, "", false},
    };
    // The cases build on each other's database: the second one adds the product Unknown, so the
    // third needs a barcode with one more digit to be unknown again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode.toStdString());
        dialogs.clear();
        if (c.addNew)
            dialogs.answer(true);
        bool ran = false;
        testsupport::whenShown<TForm3>([&](TForm3* card) {
            ran = true;
            // A box has the focus only in an active window, so the focus checks below have to wait
            // for it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(card));
            EXPECT_EQ(card->Edit4->text(), QString::fromUtf8(c.name));
            // After a declined offer the box is empty and holds the focus, ready for a scan. In
            // the other two cases it keeps the barcode, and the name box has the focus.
            EXPECT_EQ(card->Edit1->text(), c.focusInName ? c.barcode : QString());
            EXPECT_EQ(card->Edit4->hasFocus(), c.focusInName);
            EXPECT_EQ(card->Edit1->hasFocus(), !c.focusInName);
            EXPECT_EQ(card->cardState, c.focusInName ? 1 : 0);
            // Closing the card lets openProductCard return, so the checks after the call can run.
            card->close();
        });
        stock::openProductCard(terminal, login.get(), c.barcode);
        EXPECT_TRUE(ran);
        EXPECT_EQ(dialogs.questions().size(), c.barcode == Tea ? 0 : 1);
        // One row is expected for the tea from SetUp and for the barcode that was just accepted,
        // and none for the declined one.
        EXPECT_EQ(number(QStringLiteral("select count(*) from urunler where ubarkod = ?"), {c.barcode}),
                  c.barcode == Unknown || c.barcode == Tea ? 1 : 0);
        EXPECT_FALSE(terminal.connection().connected());
    }
}

} // namespace
