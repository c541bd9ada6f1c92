// The purchase lines screen driven through its own widgets, as the purchase
// list opens it for one header, against a real store database: the scan,
// quantity, purchase and sale price, "+" and "-", the sale price question
// and an unknown barcode.

#include <QAbstractItemView>
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "purchase/PurchaseLinesForm.h"
#include "stock/ProductCardForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"
#include "toolkit/Application.h"

namespace {

// Dialog texts are compared whole, so the order of "\n\r" counts as well. The card words its
// question differently, which lets a test tell which screen asked.
const QString UnknownProduct = QStringLiteral("Bu Barkodda Ürün Yok\n\rYeni ürün eklemek istiyormusunuz?");
const QString ChangeSalePrice = QStringLiteral("Satış Fiyatı Değişsin mi?");
const QString DeleteLine = QStringLiteral("Seçili Ürün Silinsinmi");
// What the product card says until it is part of the build.
const QString CardAsksNewProduct =
    QStringLiteral("Bu Barkodda/İsimde Ürün Yok..\n\rYeni ürün eklemek istiyormusunuz?");
// Red is the lowest byte of these colour numbers: 65535 is 255 + 255 × 256, full red and green
// without blue. White has all three bytes full.
constexpr int Yellow = 65535;
constexpr int White = 16777215;

// Each test starts with the open purchase 7, four products and a line of another invoice. The
// screen is worked through its widgets, and the outcome is read from both the screen and the
// store.
class PurchaseLinesTest : public testsupport::ScreenTest {
protected:
    // server.txt carries the path of this test's database and must be written before the terminal
    // starts.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writeSetting(
            QStringLiteral("server.txt"), QStringLiteral("\r\nAYSE\r\n5678\r\n%1\r\nCOM1:\r\n").arg(db.path())));
        ASSERT_NO_FATAL_FAILURE(startTerminal());

        // Three products whose barcodes begin with 7770001 (the third only
        // its second barcode) and a passive one.
        const char* products[] = {
            "101, 'K101', '7770001000011', null, 'ALFA KALEM', 'ADET', 8, 12, 20, 0, 'A'",
            "102, 'K102', '7770001000028', null, 'ALFA SİLGİ', 'ADET', 1.5, 2.5, 20, 0, 'A'",
            "103, 'K103', '5550001000035', '7770001000042', 'BETA DEFTER', 'ADET', 30, 40, 10, 0, 'A'",
            "104, 'K104', '5550001000042', null, 'PASİF ÜRÜN', 'PAKET', 15, 20, 10, 5, 'P'",
        };
        // Each text is a full list of values in the order of the columns named here. For product
        // 101, 8 is the purchase price and 12 the sale price; many tests below count on these two.
        for (const char* p : products)
            db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, "
                                   "usonsatfiy, ukdvmatrah, uotv, uakpas) values (%1)")
                        .arg(QString::fromUtf8(p)));
        // 'A' marks the purchase as open. Tests that need a booked one set 'K' themselves.
        db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaadi, alfatak) "
                               "values (7, '7', 'DOĞAN İÇECEK', 'A')"));
        // A line of another invoice, never shown here.
        line(8, QStringLiteral("BAŞKA"), 1, 5);
    }

    // The screen is destroyed while the terminal and the login form it was built with are still
    // there.
    void TearDown() override { form.reset(); }

    // Stores a line behind the screen's back, so an open screen does not show it until it reads
    // again. Tests call this before openLines.
    void line(int headerId, const QString& name, int quantity, double price) {
        db.exec(QStringLiteral("insert into alfatdetay (alfbasid, alfurunad, alfmiktar, alftutar, alftoplam) "
                               "values (?, ?, ?, ?, ?)"),
                {headerId, name, quantity, price, quantity * price});
    }

    // The screen as the purchase list hands it over.
    TForm7& openLines(const QString& headerId = QStringLiteral("7")) {
        // The assignment builds the new screen before it destroys the one held so far, and
        // references from an earlier call are then no longer valid. A test that needs the old
        // screen gone first resets form itself.
        form = std::make_unique<TForm7>(terminal, login.get());
        // The header's id travels in this label and must be there before the screen is activated,
        // which is when the lines are read.
        form->Label6->setCaption(headerId);
        form->setCaption(QStringLiteral("Ürün Alımı:DOĞAN İÇECEK"));
        return activate(*form);
    }

    static void scan(TForm7& f, const QString& text) {
        testsupport::typeText(f.Edit1, text);
        testsupport::pressEnter(f.Edit1);
    }
    // Delete empties the box first, so that an empty text really leaves it empty. Typing alone
    // would keep the old value in that case.
    static void replaceText(tk::Edit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Scan, quantity, Enter, purchase price, Enter, sale price (kept when
    // not given), Enter: the focus cycle of one line.
    static void addLine(TForm7& f, const QString& barcode, const QString& quantity, const QString& price,
                        const std::optional<QString>& salePrice = std::nullopt) {
        // The focus checks are part of the helper: Enter must lead from the scan box to quantity,
        // purchase price and sale price in turn. A failed check ends the helper but not the
        // calling test.
        scan(f, barcode);
        ASSERT_EQ(QApplication::focusWidget(), f.Edit2);
        QTest::keyClicks(f.Edit2, quantity);
        testsupport::pressEnter(f.Edit2);
        ASSERT_EQ(QApplication::focusWidget(), f.Edit4);
        replaceText(f.Edit4, price);
        testsupport::pressEnter(f.Edit4);
        ASSERT_EQ(QApplication::focusWidget(), f.Edit5);
        // Without a new price the box keeps what the scan offered, which equals the product's own
        // price, so no question comes up.
        if (salePrice)
            replaceText(f.Edit5, *salePrice);
        // Enter in the sale price box does the work of "+", so this press stores the line.
        testsupport::pressEnter(f.Edit5);
    }

    // Reads the rows the model holds at this moment. A search result arrives in packets, so
    // callers that need it complete move the query to its end first.
    static QStringList gridColumn(const QAbstractItemView* grid, int column) {
        QStringList texts;
        const QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->index(r, column).data().toString();
        return texts;
    }
    // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
    // the grid. The row has to be scrolled into view.
    static void clickRow(QAbstractItemView* grid, int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
    }

    // The invoice's lines in the order stored: quantity*price=total, four places.
    QString storedLines(int headerId = 7) const {
        // The inner select fixes the order before list() joins the rows. Two at 9 reads
        // "2*9.0000=18.0000"; an invoice without lines gives an empty text.
        return db.scalar(QStringLiteral("select list(alfmiktar || '*' || cast(alftutar as numeric(18,4)) || '=' || "
                                        "cast(alftoplam as numeric(18,4)), ' ') from "
                                        "(select * from alfatdetay where alfbasid = ? order by alfid)"),
                         {headerId});
    }
    // A column name cannot be bound as a parameter, so it is put into the statement's text, while
    // the id is bound. Decimals come back with a comma, as in "13,5".
    QString product(int uid, const char* column) const {
        return db.scalar(QStringLiteral("select %1 from urunler where uid = ?").arg(QLatin1String(column)), {uid});
    }

    std::unique_ptr<TForm7> form;
};

// ------------------------------------------------------------ the screen

TEST_F(PurchaseLinesTest, OpensWithItsControlsInPlaceAndTheFocusInTheScanBox) {
    TForm7& f = openLines();
    EXPECT_EQ(f.pos(), QPoint(3, 20));
    EXPECT_EQ(f.caption(), QStringLiteral("Ürün Alımı:DOĞAN İÇECEK"));

    // A caption is given for the buttons alone. Edit boxes and grids have an empty one, and the
    // cast in the loop skips them.
    struct Placed {
        QWidget* control;
        QString caption;
        QRect place;
    };
    const Placed placed[] = {
        {f.rb1, QStringLiteral("Barkod"), {0, 0, 54, 18}},
        {f.rb2, QStringLiteral("Ürün Adı"), {0, 15, 62, 18}},
        {f.Edit1, QString(), {62, 4, 92, 20}},
        {f.DBGrid1, QString(), {0, 32, 236, 69}},
        {f.Edit2, QString(), {38, 103, 30, 20}},
        {f.Edit4, QString(), {94, 103, 33, 20}},
        {f.Edit5, QString(), {158, 103, 35, 20}},
        {f.Button1, QStringLiteral("+"), {194, 104, 22, 27}},
        {f.Button2, QStringLiteral("-"), {216, 104, 20, 27}},
        {f.DBGrid2, QString(), {0, 132, 236, 117}},
    };
    for (const Placed& p : placed) {
        EXPECT_EQ(p.control->geometry(), p.place) << p.caption.toStdString();
        if (auto* b = qobject_cast<QAbstractButton*>(p.control)) {
            EXPECT_EQ(b->text(), p.caption);
        }
    }
    EXPECT_EQ(f.Button1->toolTip(), QStringLiteral("Ürün Ekle"));
    EXPECT_EQ(f.Button2->toolTip(), QStringLiteral("Ürün Çıkar"));
    struct Caption {
        tk::Label* label;
        QString caption;
        QPoint at;
    };
    const Caption labels[] = {
        {f.Label1, QStringLiteral("Alış Top:"), {176, 0}}, {f.Label5, QStringLiteral("0"), {176, 13}},
        {f.Label2, QStringLiteral("Adet"), {14, 103}},     {f.Label7, QStringLiteral("Al.F.:"), {70, 103}},
        {f.Label8, QStringLiteral("Sat.F.:"), {132, 103}}, {f.Label4, QStringLiteral("Ür.Say:0"), {0, 119}},
        {f.Label6, QStringLiteral("7"), {160, 2}},
    };
    for (const Caption& l : labels) {
        EXPECT_EQ(l.label->caption(), l.caption);
        EXPECT_EQ(l.label->pos(), l.at) << l.caption.toStdString();
    }
    // The label is there to carry the header's id, not to be read by the clerk.
    EXPECT_FALSE(f.Label6->isVisible());

    // These are the columns before the first scan: the product grid's third one is bound to the
    // sale price here, and a search binds it to the purchase price.
    struct Column {
        tk::DBGrid* grid;
        int column;
        QString title;
        QString field;
        int width;
    };
    const Column columns[] = {
        {f.DBGrid1, 0, QStringLiteral("Barkod"), QStringLiteral("UBARKOD"), 70},
        {f.DBGrid1, 1, QStringLiteral("Ürün Adı"), QStringLiteral("UAD"), 130},
        {f.DBGrid1, 2, QStringLiteral("Ad.Fiy"), QStringLiteral("USONSATFIY"), 35},
        {f.DBGrid2, 0, QStringLiteral("Barkod"), QStringLiteral("alfurunbarkod"), 70},
        {f.DBGrid2, 1, QStringLiteral("Ürün Adı"), QStringLiteral("alfurunad"), 110},
        {f.DBGrid2, 2, QStringLiteral("Ad."), QStringLiteral("alfmiktar"), 20},
        {f.DBGrid2, 3, QStringLiteral("Top."), QStringLiteral("alftutar"), 31},
    };
    for (const Column& c : columns) {
        EXPECT_EQ(c.grid->model()->headerData(c.column, Qt::Horizontal).toString(), c.title);
        EXPECT_EQ(c.grid->columnField(c.column), c.field);
        EXPECT_EQ(c.grid->columnWidth(c.column), c.width) << c.title.toStdString();
    }

    EXPECT_TRUE(f.rb1->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
    EXPECT_EQ(f.Edit1->color(), Yellow);
    // The invoice's lines are read on opening, while the product query stays closed until there is
    // something to search for.
    EXPECT_TRUE(f.ib2.active());
    EXPECT_FALSE(f.ib1.active());
    EXPECT_EQ(f.ib1.packetSize, 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// The amounts add up to exactly 1, which the caption shows without decimals. With a quantity of 1,
// price and total are the same number.
TEST_F(PurchaseLinesTest, ShowsTheInvoicesLinesWithTheirCountAndFourPlaceTotal) {
    for (double amount : {0.3, 0.3, 0.4})
        line(7, QStringLiteral("PARÇA"), 1, amount);
    TForm7& f = openLines();
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:3"));
    EXPECT_EQ(f.Label5->caption(), QStringLiteral("1"));
    EXPECT_EQ(gridColumn(f.DBGrid2, 3), (QStringList{"0,3", "0,3", "0,4"}));
    // Record numbers start at 0, so 2 is the third line.
    EXPECT_EQ(f.ib2.recNo(), 2) << "stands on the last line";
}

// The lines are inserted by one server-side block. The count stops at 100, while the total covers
// them all, 120 × 1.25 = 150, and the query stands on the last line, number 119.
TEST_F(PurchaseLinesTest, AnInvoiceOfMoreThanAHundredLinesCountsAHundredAndTotalsThemAll) {
    db.exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 120) do begin "
                           "insert into alfatdetay (alfbasid, alfurunad, alfmiktar, alftutar, alftoplam) "
                           "values (7, 'PARÇA', 1, 1.25, 1.25); i = i + 1; end end"));
    TForm7& f = openLines();
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:100"));
    EXPECT_EQ(f.Label5->caption(), QStringLiteral("150"));
    EXPECT_EQ(f.ib2.recNo(), 119);
}

// ------------------------------------------------------------ the search

TEST_F(PurchaseLinesTest, FindsProductsByTheStartOfEitherBarcodeOrOfTheName) {
    struct Case {
        bool byName;
        const char* typed;
        QStringList names;  // sorted: the select asks for no order
    } cases[] = {
        {false, "7770001", {"ALFA KALEM", "ALFA SİLGİ", "BETA DEFTER"}},  // BETA DEFTER by its second barcode
        {false, "7770001000042", {"BETA DEFTER"}},
        {false, "55500010000", {"BETA DEFTER", "PASİF ÜRÜN"}},
        {false, "0001000011", {}},            // the middle of a barcode finds nothing
        {false, "777_001", {}},               // a typed wildcard is a letter
        {true, "alfa", {"ALFA KALEM", "ALFA SİLGİ"}},  // typed in lower case, searched in upper case
        {true, "pasif", {"PASİF ÜRÜN"}},      // the Turkish upper case: i becomes İ
        {true, "KALEM", {}},                  // the middle of a name finds nothing
        {true, "BET", {"BETA DEFTER"}},
    };
    // One screen serves all the cases, so each search also has to replace the result of the one
    // before.
    TForm7& f = openLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        // Choosing what to search by must put the focus back into the scan box, otherwise the next
        // scan would go nowhere.
        testsupport::click(c.byName ? f.rb2 : f.rb1);
        EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
        scan(f, QString::fromUtf8(c.typed));
        if (c.names.isEmpty()) {
            EXPECT_EQ(dialogs.questions(), QStringList{UnknownProduct});
            continue;
        }
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        // The products come three to a packet. Going to the last one fetches the rest, so that the
        // grid's column is complete.
        f.ib1.last();
        QStringList names = gridColumn(f.DBGrid1, 1);
        names.sort();
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(PurchaseLinesTest, SearchesOnEnterAfterThreeBytesAndFetchesThreeProductsAPacket) {
    // With these four, seven products begin with 777: two by their first barcode, BETA DEFTER by
    // its second, and the new ones. That is more than two packets hold.
    for (int i = 0; i < 4; ++i)
        db.exec(QStringLiteral("insert into urunler (ubarkod, uad, usonalfiyat, usonsatfiy, uakpas) "
                               "values (?, 'EK ÜRÜN', 1, 2, 'A')"),
                {QStringLiteral("777000900%1").arg(i)});
    TForm7& f = openLines();

    // Two characters: nothing, even on Enter; they are left selected, so
    // that the next scan replaces them.
    scan(f, QStringLiteral("77"));
    // The closed query is the proof that no search ran, for a search without a hit would have
    // raised the question.
    EXPECT_FALSE(f.ib1.active());
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("77"));
    EXPECT_EQ(f.Edit1->selectedText(), QStringLiteral("77"));
    // Three characters without Enter: nothing yet; Enter searches.
    QTest::keyClicks(f.Edit1, QStringLiteral("777"));
    // The selected "77" was replaced by the typing. Had it been kept, the box would read 77777.
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("777"));
    EXPECT_FALSE(f.ib1.active());
    testsupport::pressEnter(f.Edit1);
    ASSERT_TRUE(f.ib1.active());
    // Three of seven products are held and the rest are still on the server, so the screen must
    // not take this count for the number of hits.
    EXPECT_EQ(f.ib1.recordCount(), 3) << "one packet of the seven products";
    EXPECT_FALSE(f.ib1.allFetched());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    // A Turkish letter is two bytes: one letter is too short, two are enough.
    testsupport::click(f.rb2);
    // keyClicks sends characters as Latin-1 keys, which ş is not, so the letter goes in as the
    // text of an unknown key. The box turns it into upper case.
    QTest::sendKeyEvent(QTest::Click, f.Edit1, Qt::Key_unknown, QStringLiteral("ş"), Qt::NoModifier);
    ASSERT_EQ(f.Edit1->text(), QStringLiteral("Ş"));
    // The result of the earlier search is closed by hand; otherwise an open query would say
    // nothing about whether this Enter searched.
    f.ib1.close();
    testsupport::pressEnter(f.Edit1);
    EXPECT_FALSE(f.ib1.active());
    QTest::keyClick(f.Edit1, Qt::Key_End);   // typed on by hand, not scanned anew
    QTest::keyClicks(f.Edit1, QStringLiteral("x"));
    // Ş takes two bytes and X one, which reaches the three the search needs. No name begins with
    // ŞX, so the question shows that the search did run.
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("ŞX"));
    testsupport::pressEnter(f.Edit1);
    EXPECT_EQ(dialogs.questions(), QStringList{UnknownProduct});
}

TEST_F(PurchaseLinesTest, AFoundProductGivesBothPricesShowsItsPurchasePriceAndMovesToTheQuantity) {
    TForm7& f = openLines();
    scan(f, QStringLiteral("7770001000011"));
    EXPECT_EQ(gridColumn(f.DBGrid1, 0), QStringList{"7770001000011"});
    // The screen opened with the sale price in this column. After a scan it shows the purchase
    // price, 8 for this product, while the sale price 12 goes to its box.
    EXPECT_EQ(f.DBGrid1->columnField(2), QStringLiteral("usonalfiyat"));
    EXPECT_EQ(gridColumn(f.DBGrid1, 2), QStringList{"8"});
    EXPECT_EQ(f.Edit4->text(), QStringLiteral("8"));
    EXPECT_EQ(f.Edit5->text(), QStringLiteral("12"));
    EXPECT_EQ(QApplication::focusWidget(), f.Edit2);
    EXPECT_EQ(f.Edit1->color(), White);

    // Several products: tapping one takes its prices.
    scan(f, QStringLiteral("7770001"));
    // Fetching the remaining products first puts each of them into the grid, so the loop can tap
    // them one after another.
    f.ib1.last();
    const QAbstractItemModel* m = f.DBGrid1->model();
    for (int row = 0; row < m->rowCount(); ++row) {
        clickRow(f.DBGrid1, row);
        EXPECT_EQ(f.Edit4->text(), f.ib1.fieldByName(QStringLiteral("usonalfiyat")).asString());
        EXPECT_EQ(f.Edit5->text(), f.ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());
        // Ties the tapped row to the query's current record. Without it the two price checks would
        // hold even if the tap had moved to a wrong product.
        EXPECT_EQ(m->index(row, 1).data().toString(), f.ib1.fieldByName(QStringLiteral("uad")).asString());
    }
}

// ------------------------------------------------------------ adding lines

TEST_F(PurchaseLinesTest, ALineIsStoredWithTheProductsValuesAndTheScreenWaitsForTheNextScan) {
    // Product 104 differs from the others in unit, special tax and status, so a value taken from
    // the wrong place would show. Its 'P' has to arrive in the line's alfatak.
    TForm7& f = openLines();
    addLine(f, QStringLiteral("5550001000042"), QStringLiteral("3"), QStringLiteral("2,5"));

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select alfbasid || '|' || alfurunkod || '|' || alfurunbarkod || '|' || alfurunad || '|' || "
                  "alfmiktar || '|' || alfbirim || '|' || alfkdv || '|' || alfotv || '|' || "
                  "cast(alftutar as numeric(18,4)) || '|' || alfatak || '|' || alfatuid || '|' || "
                  "cast(alftoplam as numeric(18,4)) || '|' || "
                  "coalesce(cast(alfisktoplam as varchar(30)), 'null') || '|' || "
                  "coalesce(cast(alfataratoplam as varchar(30)), 'null') from alfatdetay where alfbasid = 7")),
              QStringLiteral("7|K104|5550001000042|PASİF ÜRÜN|3|PAKET|10|5|2.5000|P|104|7.5000|null|null"));

    // The state after "+".
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:1"));
    // The total is 3 × 2,5 = 7,5. The grid's last column shows the price of one piece, 2,5,
    // although its title suggests a total.
    EXPECT_EQ(f.Label5->caption(), QStringLiteral("7,5"));
    EXPECT_EQ(gridColumn(f.DBGrid2, 2), QStringList{"3"});
    EXPECT_EQ(gridColumn(f.DBGrid2, 3), QStringList{"2,5"});
    EXPECT_EQ(f.ib2.recNo(), 0);
    // The boxes go back to "0" and the product query is closed, so nothing of the stored product
    // can slip into the next line.
    for (tk::Edit* box : {f.Edit2, f.Edit4, f.Edit5})
        EXPECT_EQ(box->text(), QStringLiteral("0"));
    EXPECT_FALSE(f.ib1.active());
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
    EXPECT_TRUE(f.Edit1->text().isEmpty());
    EXPECT_EQ(f.Edit1->color(), Yellow);
    EXPECT_EQ(f.pos(), QPoint(3, 20));

    // "+" before the next product is found stores nothing.
    testsupport::click(f.Button1);
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:1"));
    // The store is counted too, because the caption alone would not reveal a line written but not
    // shown.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from alfatdetay where alfbasid = 7")), "1");

    // The next line is counted and totalled, and stood on.
    addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("8"));
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:2"));
    // The invoice's total is 7,5 from the first line plus 2 × 8.
    EXPECT_EQ(f.Label5->caption(), QStringLiteral("23,5"));
    EXPECT_EQ(f.ib2.recNo(), 1);
    EXPECT_EQ(f.ib2.fieldByName(QStringLiteral("alfurunad")).asString(), QStringLiteral("ALFA KALEM"));
}

// The lines pile up on one invoice, so label5 is a running total: 7,5, then 7,8 after 3 × 0,1,
// then 15,85 after 7 × 1,15.
TEST_F(PurchaseLinesTest, ALinesTotalIsTheQuantityTimesThePriceAsStored) {
    struct Case {
        const char* quantity;
        const char* price;
        const char* stored;   // quantity*price=total
        const char* label5;   // the invoice's total after it
    } cases[] = {
        {"3", "2,5", "3*2.5000=7.5000", "7,5"},
        {"3", "0,1", "3*0.1000=0.3000", "7,8"},
        {"7", "1,15", "7*1.1500=8.0500", "15,85"},
        {"", "", "0*0.0000=0.0000", "15,85"},    // empty boxes are taken as 0
        {"1000", "0,0001", "1000*0.0001=0.1000", "15,95"},
    };
    TForm7& f = openLines();
    QStringList stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.price);
        addLine(f, QStringLiteral("7770001000028"), QString::fromUtf8(c.quantity), QString::fromUtf8(c.price));
        EXPECT_EQ(f.Label5->caption(), QString::fromUtf8(c.label5));
        stored << QString::fromUtf8(c.stored);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // storedLines casts to four places, which would hide a product of binary fractions such as 3 ×
    // 0.1 = 0.30000000000000004. The count that follows therefore compares the stored totals
    // without a cast.
    EXPECT_EQ(storedLines(), stored.join(' '));
    // Each stored total is exactly what the arithmetic gives, not a near value.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from alfatdetay where alfbasid = 7 and "
                                       "alftoplam not in (7.5, 0.3, 8.05, 0, 0.1)")),
              "0");
}

TEST_F(PurchaseLinesTest, AChangedSalePriceIsOfferedToTheProductUnderOnay) {
    struct Case {
        bool yes;
        const char* salePrice;
    } cases[] = {{true, "13,5"}, {false, "14"}};
    // Both cases use one screen and one product: after Yes the price is 13,5, and the No case must
    // leave it at that.
    TForm7& f = openLines();
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yes ? "Yes" : "No");
        dialogs.clear();
        const QString before = product(101, "usonsatfiy");
        // The answer has to be waiting before the line is entered, because the question comes up
        // inside the last Enter.
        dialogs.answer(c.yes);
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("9"),
                QString::fromUtf8(c.salePrice));
        ++lines;
        ASSERT_EQ(dialogs.questions(), QStringList{ChangeSalePrice});
        EXPECT_EQ(dialogs.shown().front().caption, QStringLiteral("Onay"));
        EXPECT_EQ(product(101, "usonsatfiy"), c.yes ? QStringLiteral("13,5") : before);
        EXPECT_EQ(product(101, "usonalfiyat"), QStringLiteral("8")) << "the purchase price is not the product's";
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:%1").arg(lines)) << "the line is stored either way";
    }
    // The changed price is what the next scan offers, and is asked about no more.
    dialogs.clear();
    // The scan now offers 13,5, the same as the stored price. Since the box is left alone, there
    // is no difference to ask about.
    addLine(f, QStringLiteral("7770001000011"), QStringLiteral("1"), QStringLiteral("9"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(storedLines(), QStringLiteral("2*9.0000=18.0000 2*9.0000=18.0000 1*9.0000=9.0000"));
}

// The desktop stores another sale price between the scan and "+": the
// clerk's price is not written over it. "+" says so, stores no line, and the
// sale price box shows the price as stored; "+" again, with that price in
// the box, asks nothing and stores the line.
TEST_F(PurchaseLinesTest, TheSalePriceQuestionKeepsAPriceTheDesktopStoredSinceTheScan) {
    // The scan reads 12, the clerk types 13,5, and the store holds 15 by the time "+" runs.
    TForm7& f = openLines();
    scan(f, QStringLiteral("7770001000011"));
    QTest::keyClicks(f.Edit2, QStringLiteral("2"));
    testsupport::pressEnter(f.Edit2);
    replaceText(f.Edit4, QStringLiteral("9"));
    testsupport::pressEnter(f.Edit4);
    replaceText(f.Edit5, QStringLiteral("13,5"));
    // The change goes straight to the store after the scan, so the screen still believes in 12
    // when Enter is pressed.
    db.exec(QStringLiteral("update urunler set usonsatfiy = 15 where uid = 101"));
    dialogs.answer(true);
    testsupport::pressEnter(f.Edit5);
    EXPECT_EQ(dialogs.questions(), QStringList{ChangeSalePrice});
    EXPECT_EQ(dialogs.errors(), QStringList{data::RowChangedElsewhere::text()});
    // The box takes over the 15 from the store. A second Enter then finds box and product equal
    // and stores the line without asking.
    EXPECT_EQ(f.Edit5->text(), QStringLiteral("15"));
    EXPECT_EQ(product(101, "usonsatfiy"), QStringLiteral("15"));
    // The refused price takes the line with it: neither of the two is stored.
    EXPECT_EQ(storedLines(), QString());

    dialogs.clear();
    testsupport::pressEnter(f.Edit5);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(storedLines(), QStringLiteral("2*9.0000=18.0000"));
    EXPECT_EQ(product(101, "usonsatfiy"), QStringLiteral("15"));
}

TEST_F(PurchaseLinesTest, AValueThatDoesNotConvertLeavesNoHalfFilledLineBehind) {
    // Each case breaks one box, and its error quotes the text that failed. In the last one both
    // numbers convert, but their total cannot be kept.
    struct Case {
        const char* quantity;
        const char* price;
        const char* salePrice;
        const char* error;
    } cases[] = {
        {"2,5", "3", "12", "\"2,5\" is not a valid integer"},
        {"2", "3,5,5", "12", "\"3,5,5\" is not a valid float"},
        {"2", "3", "1,2,3", "\"1,2,3\" is not a valid float"},   // the sale price, answered Yes
        // A barcode scanned into the price box: no total can be kept exactly.
        {"1", "8690000000000", "12", "\"1 x 8690000000000\" is not a valid float"},
    };
    TForm7& f = openLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        dialogs.clear();
        // A yes is queued for all the cases, though just the one with the odd sale price differs
        // from the stored 12 and gets to use it.
        dialogs.answer(true);
        addLine(f, QStringLiteral("7770001000011"), QString::fromUtf8(c.quantity), QString::fromUtf8(c.price),
                QString::fromUtf8(c.salePrice));
        EXPECT_EQ(dialogs.errors(), QStringList{QString::fromUtf8(c.error)});
        // Back in Browse means that no begun insert or edit is left open. One left behind would be
        // stored together with the next line.
        EXPECT_EQ(f.ib2.state(), data::QueryState::Browse);
        EXPECT_EQ(f.ib1.state(), data::QueryState::Browse);
        EXPECT_EQ(f.DBGrid2->model()->rowCount(), 0);
        EXPECT_EQ(product(101, "usonsatfiy"), QStringLiteral("12"));

        // The user corrects the boxes; "+" stores one line, not two.
        replaceText(f.Edit2, QStringLiteral("2"));
        replaceText(f.Edit4, QStringLiteral("3"));
        replaceText(f.Edit5, QStringLiteral("12"));
        // The corrected boxes must give exactly one line. The product found by the scan is still
        // current, so no new scan is needed.
        testsupport::click(f.Button1);
        EXPECT_EQ(f.DBGrid2->model()->rowCount(), 1);
        EXPECT_EQ(storedLines(), QStringLiteral("2*3.0000=6.0000"));
        // The line is deleted behind the screen's back, so the lines are read again to give the
        // next case an empty grid.
        db.exec(QStringLiteral("delete from alfatdetay where alfbasid = 7"));
        f.ib2.refresh();
    }
}

// A new line, a removal or a sale price the server refuses (a trigger here;
// a constraint or a lock time-out alike) shows the error and is dropped: the
// screen shows what is stored, and the next "+" stores its own line once,
// whether the refusal is lifted in between or lasts.
TEST_F(PurchaseLinesTest, WhatTheServerRefusesIsDroppedNotSentAgainWithTheNextPlus) {
    db.exec(QStringLiteral("create exception refused 'Reddedildi'"));
    // A switch for the triggers: a row in this table makes the matching write fail, and deleting
    // the row lifts the refusal.
    db.exec(QStringLiteral("create table refuse (what varchar(20))"));
    // For an insert the trigger looks up the new line's barcode, for a delete the word DELETE. A
    // lasting refusal of one barcode therefore still lets the other product through.
    db.exec(QStringLiteral(
        "create trigger line_refuse for alfatdetay before insert or delete as begin "
        "if (exists (select 1 from refuse where what = iif(inserting, new.alfurunbarkod, 'DELETE'))) then "
        "exception refused; end"));
    db.exec(QStringLiteral("create trigger price_refuse for urunler before update as begin "
                           "if (exists (select 1 from refuse where what = 'PRICE')) then exception refused; end"));
    enum class Refused { Line, Removal, SalePrice };
    struct Case {
        Refused what;
        bool lasting;
        const char* stored;  // the invoice's lines afterwards
    } cases[] = {
        {Refused::Line, false, "1*2.0000=2.0000"},
        {Refused::Line, true, "1*2.0000=2.0000"},
        {Refused::Removal, false, "4*1.0000=4.0000 1*2.0000=2.0000"},
        {Refused::Removal, true, "4*1.0000=4.0000 1*2.0000=2.0000"},
        {Refused::SalePrice, false, "1*2.0000=2.0000"},
        {Refused::SalePrice, true, "1*2.0000=2.0000"},
    };
    for (const Case& c : cases) {
        // Numbers the cases from 0 to 5: a sale price refusal that is lifted is 2 × 2 + 0 = 4.
        SCOPED_TRACE(static_cast<int>(c.what) * 2 + c.lasting);
        // The refusals go first. After a lasting removal case the word DELETE is still in the
        // table, and the trigger would stop the clean-up of the lines below.
        db.exec(QStringLiteral("delete from refuse"));
        db.exec(QStringLiteral("delete from alfatdetay where alfbasid = 7"));
        if (c.what == Refused::Removal)
            line(7, QStringLiteral("VAR"), 4, 1);
        // The screen is opened after the store has been prepared, so that it shows the line to be
        // removed.
        TForm7& f = openLines();
        dialogs.clear();
        switch (c.what) {
        case Refused::Line:
            db.exec(QStringLiteral("insert into refuse values ('7770001000011')"));
            addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("8"));
            break;
        case Refused::Removal:
            db.exec(QStringLiteral("insert into refuse values ('DELETE')"));
            dialogs.answer(true);
            testsupport::click(f.Button2);
            break;
        case Refused::SalePrice:
            db.exec(QStringLiteral("insert into refuse values ('PRICE')"));
            dialogs.answer(true);
            addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("99"));
            // The product shows its stored price again, so that the next "+"
            // asks anew instead of taking 99 for the product's own.
            EXPECT_EQ(f.ib1.fieldByName(QStringLiteral("usonsatfiy")).asString(), QStringLiteral("12"));
            break;
        }
        ASSERT_EQ(dialogs.errors().size(), 1);
        EXPECT_TRUE(dialogs.errors().first().contains(QStringLiteral("Reddedildi")));
        // A change still waiting in either query would be sent to the server again with the next
        // "+".
        EXPECT_FALSE(f.ib2.updatesPending());
        EXPECT_FALSE(f.ib1.updatesPending());
        // The grid shows what is stored again: the line that could not be removed is back, and the
        // one that could not be added is gone.
        EXPECT_EQ(gridColumn(f.DBGrid2, 1), c.what == Refused::Removal ? QStringList{"VAR"} : QStringList{});
        EXPECT_EQ(product(101, "usonsatfiy"), QStringLiteral("12"));

        if (!c.lasting)
            db.exec(QStringLiteral("delete from refuse"));
        dialogs.clear();
        // Another product is used, so that this line is accepted even while the first refusal
        // lasts. It must be stored once and bring nothing else along.
        addLine(f, QStringLiteral("7770001000028"), QStringLiteral("1"), QStringLiteral("2"));
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
        EXPECT_EQ(storedLines(), QLatin1String(c.stored));
        EXPECT_EQ(f.DBGrid2->model()->rowCount(), c.what == Refused::Removal ? 2 : 1);
        EXPECT_EQ(product(101, "usonsatfiy"), QStringLiteral("12"));
        // The screen goes before the next round changes the tables under it.
        form.reset();
    }
}

TEST_F(PurchaseLinesTest, WithoutAHeaderIdNoLineIsStored) {
    // An empty id stands for a screen opened without a header. The whole entry can still be typed,
    // and "+" ends without a line and without a message.
    TForm7& f = openLines(QString());
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:0"));
    addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("8"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // A line written without a header would have a null alfbasid. The other invoice's line has 8
    // there and is not counted.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from alfatdetay where alfbasid is null")), "0");
}

// ------------------------------------------------------------ removing lines

TEST_F(PurchaseLinesTest, MinusAsksAndRemovesOnlyTheSelectedLine) {
    line(7, QStringLiteral("BİR"), 1, 10);
    line(7, QStringLiteral("İKİ"), 2, 20);
    line(7, QStringLiteral("ÜÇ"), 3, 0.3);
    TForm7& f = openLines();
    // The total is 1 × 10 + 2 × 20 + 3 × 0,3 = 50,9.
    EXPECT_EQ(f.Label5->caption(), QStringLiteral("50,9"));

    // Rows count from 0, so this selects İKİ, which is neither the first nor the last line.
    // Removing a neighbour by mistake would show.
    clickRow(f.DBGrid2, 1);
    dialogs.answer(false);
    testsupport::click(f.Button2);
    EXPECT_EQ(dialogs.questions(), QStringList{DeleteLine});
    EXPECT_EQ(gridColumn(f.DBGrid2, 1), (QStringList{"BİR", "İKİ", "ÜÇ"}));
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1);

    clickRow(f.DBGrid2, 1);
    dialogs.answer(true);
    testsupport::click(f.Button2);
    EXPECT_EQ(gridColumn(f.DBGrid2, 1), (QStringList{"BİR", "ÜÇ"}));
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:2"));
    // Removing İKİ takes 40 off the total of 50,9.
    EXPECT_EQ(f.Label5->caption(), QStringLiteral("10,9"));
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
    // The whole table is read, with no header named, to show that the other invoice's line BAŞKA
    // was left alone too.
    EXPECT_EQ(db.scalar(QStringLiteral("select list(alfurunad, ',') from "
                                       "(select alfurunad from alfatdetay order by alfid)")),
              QStringLiteral("BAŞKA,BİR,ÜÇ"));

    // Two removals without a tap in between: after each one the query must stand on a line that is
    // still there.
    dialogs.answer(true);
    testsupport::click(f.Button2);
    dialogs.answer(true);
    testsupport::click(f.Button2);
    EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:0"));
    EXPECT_EQ(f.Label5->caption(), QStringLiteral("0"));
    dialogs.clear();
    testsupport::click(f.Button2);   // nothing left: no question
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The one line left belongs to the other invoice.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from alfatdetay")), "1");
}

// ------------------------------------------------------------ an unknown product

// The desktop books (closes) or deletes the purchase while its lines are on
// this screen: "+" and "-" each find the header no longer open in their own
// statement, store nothing, say so and leave the screen read-only.
TEST_F(PurchaseLinesTest, ALineWriteOnAPurchaseNoLongerOpenStoresNothingAndGoesReadOnly) {
    // The two header changes are combined with the two writes, four rounds in all. The message
    // depends on the header's fate and not on the button.
    struct Case {
        const char* what;
        const char* change;
        const char* message;
    };
    const Case headers[] = {
        {"closed", "update alfatbaslik set alfatak = 'K' where alid = 7", "Bu alış faturası kapatılmış.."},
        {"deleted", "delete from alfatbaslik where alid = 7", "Bu alış faturası silinmiş.."},
    };
    struct Write {
        const char* what;
        std::function<void(TForm7&)> act;
    };
    const Write writes[] = {
        {"+", [](TForm7& f) { addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("8")); }},
        {"-",
         [this](TForm7& f) {
             dialogs.answer(true);
             testsupport::click(f.Button2);
         }},
    };
    for (const Case& c : headers) {
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.what);
            db.exec(QStringLiteral("delete from alfatdetay where alfbasid = 7"));
            // The round before may have closed the header or deleted it. This statement updates it
            // in the first case and inserts it in the second, so each round starts with an open
            // purchase.
            db.exec(QStringLiteral("update or insert into alfatbaslik (alid, alfatno, alfatfirmaadi, alfatak) "
                                   "values (7, '7', 'DOĞAN İÇECEK', 'A') matching (alid)"));
            line(7, QStringLiteral("VAR"), 4, 1);
            TForm7& f = openLines();
            dialogs.clear();
            // The change comes after the screen has been opened, so the screen still takes the
            // purchase for open and finds out when it writes.
            db.exec(QString::fromLatin1(c.change));
            w.act(f);
            // The refusal is told as a message. An error dialog would mean that it had been
            // handled as a failure of the server.
            EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
            for (QWidget* box : std::initializer_list<QWidget*>{f.Edit1, f.Edit2, f.Button1, f.Button2})
                EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
            // The line VAR must survive in each round: "-" may not remove it, "+" may not add to
            // it, and deleting the header leaves it in place.
            EXPECT_EQ(storedLines(), QStringLiteral("4*1.0000=4.0000"));
            EXPECT_EQ(gridColumn(f.DBGrid2, 1), QStringList{QStringLiteral("VAR")});
        }
    }
}

// A purchase the desktop has booked opens as the list lets it (a double
// tap): its lines can be looked at, nothing can be added or removed.
TEST_F(PurchaseLinesTest, ABookedPurchaseOpensReadOnly) {
    // Here the purchase is closed before the screen opens, so the screen must notice while it
    // loads, without a write.
    db.exec(QStringLiteral("update alfatbaslik set alfatak = 'K' where alid = 7"));
    line(7, QStringLiteral("VAR"), 4, 1);
    TForm7& f = openLines();
    EXPECT_EQ(gridColumn(f.DBGrid2, 1), QStringList{QStringLiteral("VAR")});
    for (QWidget* box : std::initializer_list<QWidget*>{f.rb1, f.rb2, f.Edit1, f.Edit2, f.Edit4, f.Edit5, f.Button1,
                                                        f.Button2})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    // The grid of lines stays usable, since looking at the lines is what the screen is still good
    // for.
    EXPECT_TRUE(f.DBGrid2->isEnabled());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(PurchaseLinesTest, AnUnknownBarcodeOffersTheProductCardAndComesBackUnchanged) {
    line(7, QStringLiteral("BİR"), 2, 1.5);
    TForm7& f = openLines();
    // No and then Yes on the same screen: the second round also shows that the first one left the
    // scan box ready.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        dialogs.clear();
        dialogs.answer(yes);
        // Yes opens the product card already searching for the barcode; the
        // clerk declines its new product here and leaves it.
        QString cardSearched;
        if (yes) {
            // Answers are used in the order they are queued: yes for this screen's question, then
            // no for the one the card asks.
            dialogs.answer(false);
            // This is set up before the scan because the card opens and closes while the scan's
            // Enter is being handled. The barcode is copied out for the check afterwards.
            testsupport::whenShown<TForm3>([&](TForm3* card) {
                cardSearched = card->searchedBarcode;
                card->close();
            });
        }
        scan(f, QStringLiteral("8690000000000"));
        // The card's own question can come up just in the Yes round, after this screen's.
        EXPECT_EQ(dialogs.questions(),
                  yes ? (QStringList{UnknownProduct, CardAsksNewProduct}) : QStringList{UnknownProduct});
        EXPECT_EQ(cardSearched, yes ? QStringLiteral("8690000000000") : QString());
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from urunler where ubarkod = '8690000000000'")),
                  QStringLiteral("0"));
        // The window system hands the activation back once the card is gone.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

        // The scan box keeps the text, selected for the next scan.
        EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("8690000000000"));
        EXPECT_EQ(f.Edit1->selectedText(), QStringLiteral("8690000000000"));
        EXPECT_TRUE(f.ib2.active());
        EXPECT_EQ(gridColumn(f.DBGrid2, 1), QStringList{"BİR"});
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("Ür.Say:1"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("3"));

        // The next scan replaces the text.
        QTest::keyClicks(f.Edit1, QStringLiteral("7770001000011"));
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("7770001000011"));
        // The text is selected again, so the next round's scan replaces it instead of being added
        // to it.
        f.Edit1->selectAll();
    }
    // The name search asks the same.
    dialogs.clear();
    testsupport::click(f.rb2);
    scan(f, QStringLiteral("YOK"));
    EXPECT_EQ(dialogs.questions(), QStringList{UnknownProduct});
}

// A name is no barcode: the card opens empty for the clerk to scan the
// product's barcode, instead of searching, and storing, the typed name.
TEST_F(PurchaseLinesTest, AnUnknownNameOpensTheProductCardEmptyAndAddsNothing) {
    TForm7& f = openLines();
    testsupport::click(f.rb2);
    dialogs.answer(true);
    dialogs.answer(true);   // the card would add a product, were it asked
    // The checks inside the callback do not run if the card stays away, so this flag makes that
    // case fail too.
    bool shown = false;
    testsupport::whenShown<TForm3>([&](TForm3* card) {
        shown = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(card));
        EXPECT_TRUE(card->Edit1->text().isEmpty());
        // The card's own focus: offscreen, the owner may keep the activation.
        EXPECT_EQ(card->focusWidget(), card->Edit1);
        EXPECT_TRUE(card->searchedBarcode.isEmpty());
        EXPECT_EQ(card->cardState, 0);
        // The card has to be closed from here, or the scan below would not come back.
        card->close();
    });

    scan(f, QStringLiteral("DEFTERX"));

    EXPECT_TRUE(shown);
    // Exactly one dialog appeared, so the card asked nothing and the second yes went unused.
    EXPECT_EQ(dialogs.texts(), QStringList{UnknownProduct});
    // The four products from SetUp are still the whole table.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from urunler")), QStringLiteral("4"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
    EXPECT_EQ(f.Edit1->selectedText(), QStringLiteral("DEFTERX"));
}

// ------------------------------------------------------------ leaving

TEST_F(PurchaseLinesTest, ClosingKeepsTheLinesAndEndsTheConnection) {
    TForm7& f = openLines();
    addLine(f, QStringLiteral("7770001000011"), QStringLiteral("1"), QStringLiteral("8"));
    // Nothing is added or saved after this point, so the line checked below was stored by "+" or
    // by the closing itself.
    f.close();
    EXPECT_FALSE(terminal.connection().connected());
    // Read through the test's own access to the store, as the terminal's connection has ended.
    EXPECT_EQ(storedLines(), QStringLiteral("1*8.0000=8.0000"));
}

TEST_F(PurchaseLinesTest, ATapOnTheTotalsCaptionEndsTheProgram) {
    TForm7& f = openLines();
    // The login form is shown first; otherwise finding it hidden at the end would prove nothing.
    login->show();
    testsupport::click(f.Label1);
    EXPECT_TRUE(tk::Application::terminated());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(login->isVisible());
    // The terminated state belongs to the whole process and not to this test, so it is set back
    // for the tests that follow.
    tk::Application::reset();
}

} // namespace
