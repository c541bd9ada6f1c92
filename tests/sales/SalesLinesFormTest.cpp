// The sales lines screen driven through its own widgets, opened from the
// sales invoice list the way the store staff open it, against a real store
// database: the scan, quantity and price, the lines grid, "hesapla", the
// closing of a sale and what it leaves in stok and carikart.

#include <QAbstractItemView>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "accounts/AccountsForm.h"
#include "sales/PreviousSalesForm.h"
#include "sales/SalesListForm.h"
#include "sales/SalesLinesForm.h"
#include "OpenSale.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"
#include "base/Regional.h"

using testsupport::TestDb;


namespace {

const QString NoProduct = QStringLiteral("Bu Ad/Barkodda Ürün Yok?");
const QString DeleteLine = QStringLiteral("Seçili Ürün Silinsinmi");
const QString ConfirmClose = QStringLiteral(
    "Satışı Kapatmak istediğinizden Eminmisiniz?\n\rFaturayı El Terminalinden açamazsınız. PC den açmanız gerekir..");
const QString ConfirmPrint = QStringLiteral("Yazıcı Onayı?\n\rSatış içeriği Yazdırılsınmı?");
constexpr int Yellow = 65535;
constexpr int White = 16777215;

class SalesLinesTest : public testsupport::ScreenTest {
protected:
    SalesLinesTest() : ScreenTest(TestDb::Content::Demo) {}

    void SetUp() override {
        ASSERT_TRUE(settings.isValid());
        slipPath = QDir(settings.path()).filePath(QStringLiteral("slip.prn"));
        ASSERT_NO_FATAL_FAILURE(writeSetting(
            QStringLiteral("server.txt"), QStringLiteral("\r\nADMIN\r\n1234\r\n%1\r\n%2\r\n").arg(db.path(), slipPath)));
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("prntr.txt"), QString()));
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("firma.txt"), QStringLiteral("ZEMA KUTS TİC.\r\n")));
        ASSERT_NO_FATAL_FAILURE(startTerminal(LoginBoxes::Keep));
        // The login state a successful login leaves.
        terminal.setMenuUser(QStringLiteral("ADMIN"));
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        // Products of the tests: three whose barcodes hold 7770001 (the third
        // only in its second barcode) and a passive one.
        db.exec(QStringLiteral(
            "insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, "
            "ukdvmatrah, uotv, uakpas) values "
            "(101, 'K101', '7770001000011', null, 'ALFA KALEM', 'ADET', 8, 12, 'KIRTASİYE', 'KALEM', 20, 0, 'A')"));
        db.exec(QStringLiteral(
            "insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, "
            "ukdvmatrah, uotv, uakpas) values "
            "(102, 'K102', '7770001000028', null, 'ALFA SİLGİ', 'ADET', 1.5, 2.5, 'KIRTASİYE', 'KALEM', 20, 0, 'A')"));
        db.exec(QStringLiteral(
            "insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, "
            "ukdvmatrah, uotv, uakpas) values "
            "(103, 'K103', '5550001000035', '7770001000042', 'BETA DEFTER', 'ADET', 30, 40, 'KIRTASİYE', 'DEFTER', "
            "20, 0, 'A')"));
        db.exec(QStringLiteral(
            "insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, "
            "ukdvmatrah, uotv, uakpas) values "
            "(104, 'K104', '5550001000042', null, 'PASİF ÜRÜN', 'PAKET', 15, 20, 'GIDA', 'KURU GIDA', 10, 0, 'P')"));
        // ALFA KALEM: 10 in, 3 out; the count row is no movement.
        db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet, stasfno, stasid) values ('101', 'alış', 10, 'ILK STOK', '0')"));
        db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet, stasfno, stasid) values ('101', 'satış', -3, '1', '1')"));
        db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet, stasfno, stasid) values ('101', 'sayım', 99, 'SAYIM 1', '1')"));
        db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet, stasfno, stasid) values ('102', 'alış', 4, 'ILK STOK', '0')"));
    }

    void TearDown() override { list.reset(); }

    // An open sale of firm 1 (ALİ'NİN BAKKALI) with its own id and number.
    void sale(int id, int discountPercent = 10, const QString& firmId = QStringLiteral("1"),
              const QString& firmName = QStringLiteral("ALİ'NİN BAKKALI")) {
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, "
                               "satfirmaadi, satekiskyuzde, satak, satkul) "
                               "values (?, ?, '2025-04-01', '2025-04-30', 'PEŞİN', ?, ?, ?, 'A', 'AYSE')"),
                {id, QString::number(id), firmId.isEmpty() ? QVariant() : QVariant(firmId),
                 firmName.isEmpty() ? QVariant() : QVariant(firmName), discountPercent});
    }
    void line(int saleId, int productId, int quantity, double price, const QString& active = QStringLiteral("A")) {
        db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfaturunbarkod, sfaturunad, sfatmiktar, "
                               "sfattutar, sfattoplam, sfatak) select ?, uid, ubarkod, uad, ?, ?, ?, ? "
                               "from urunler where uid = ?"),
                {saleId, quantity, price, quantity * price, active, productId});
    }

    // Lists the open sales, picks `fatNo` in the list's grid and presses
    // "Fatura İçeriği"; `steps` run while the sales lines screen shows, and
    // the screen is closed after them if they left it open.
    void onSale(const QString& fatNo, const std::function<void(TForm8&)>& steps) {
        if (!list) {
            list = std::make_unique<TForm6>(terminal, login.get());
            list->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        }
        testsupport::openSale(*list, fatNo, steps);
    }

    // The user's steps, through real keys and clicks.
    static void scan(TForm8& f, const QString& text) {
        testsupport::typeText(f.Edit1, text);
        testsupport::pressEnter(f.Edit1);
    }
    static void typeInto(tk::Edit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static void addLine(TForm8& f, const QString& barcode, const QString& quantity, const QString& price) {
        testsupport::addSaleLine(f, barcode, quantity, price);
    }

    static QStringList gridColumn(const QAbstractItemView* grid, int column) {
        QStringList texts;
        const QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->index(r, column).data().toString();
        return texts;
    }

    // The header's totals at two places, then its state.
    QString header(int saleId) const {
        QStringList money;
        for (const char* column : {"sattoplam", "satekiskonto", "satisktoplam", "sataratoplam", "satkdvtop",
                                   "satotvtop", "satgeneltop"})
            money << QStringLiteral("coalesce(cast(%1 as numeric(18,2)), 'null')").arg(QLatin1String(column));
        return one(QStringLiteral("select %1 || '|' || satak from sbaslik where satid = ?")
                       .arg(money.join(QStringLiteral(" || '|' || "))),
                   {saleId});
    }
    QString one(const QString& sql, const std::vector<QVariant>& values = {}) const { return db.scalar(sql, values); }
    int count(const QString& sql, const std::vector<QVariant>& values = {}) const {
        return db.scalar(sql, values).toInt();
    }

    QString slipPath;
    std::unique_ptr<TForm6> list;
};

// ------------------------------------------------------------ the search

TEST_F(SalesLinesTest, FindsProductsByPartOfEitherBarcodeOrByUpperCaseName) {
    struct Case {
        bool byName;
        const char* typed;
        QStringList names;  // sorted: the select asks for no order
    } cases[] = {
        {false, "7770001", {"ALFA KALEM", "ALFA SİLGİ", "BETA DEFTER"}},  // BETA DEFTER by its second barcode
        {false, "7770001000042", {"BETA DEFTER"}},
        {false, "0001000035", {"BETA DEFTER"}},
        // Typed in small letters, searched in capitals: a name another program
        // stored in small letters ("Not defteri") is not found.
        {true, "defter", {"BETA DEFTER", "ÇİZGİLİ DEFTER A4"}},
        {true, "lfa", {"ALFA KALEM", "ALFA SİLGİ"}},
        {true, "siyah", {"SİYAH ZEYTİN 1 KG", "SİYAH ÇAY 1 KG"}},  // the Turkish capital of i is İ
    };
    db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, usonsatfiy, uakpas) "
                           "values (105, 'K105', '5550001000059', 'Not defteri', 15, 'A')"));
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            dialogs.clear();
            testsupport::click(c.byName ? f.rb2 : f.rb1);
            EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
            dialogs.answer(false);
            scan(f, QString::fromUtf8(c.typed));
            if (c.names.isEmpty()) {
                EXPECT_EQ(dialogs.questions(), QStringList{NoProduct});
                continue;
            }
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
            QStringList names = gridColumn(f.DBGrid1, 1);
            names.sort();
            EXPECT_EQ(names, c.names);
        }
    });
}

TEST_F(SalesLinesTest, TheFirstProductFoundGivesThePriceAndTheStockAndMovesTheFocusToTheQuantity) {
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        EXPECT_EQ(f.caption(), QStringLiteral("60./.ALİ'NİN BAKKALI"));
        scan(f, QStringLiteral("7770001000011"));
        EXPECT_EQ(gridColumn(f.DBGrid1, 0), QStringList{"7770001000011"});
        EXPECT_EQ(f.Edit5->text(), QStringLiteral("12"));
        EXPECT_EQ(f.Label9->caption(), QStringLiteral("7"));  // 10 in, 3 out, the count not added
        EXPECT_EQ(QApplication::focusWidget(), f.Edit2);
        EXPECT_EQ(f.Edit2->color(), Yellow);
        EXPECT_EQ(f.Edit1->color(), White);

        // Several products: the first row gives price and stock; tapping
        // another changes the price only.
        scan(f, QStringLiteral("7770001"));
        ASSERT_EQ(f.ib1.recordCount(), 3);
        const QString firstId = f.ib1.fieldByName(QStringLiteral("uid")).asString();
        EXPECT_EQ(f.Edit5->text(), f.ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());
        const QString firstStock = f.Label9->caption();
        EXPECT_EQ(firstStock, one(QStringLiteral("select coalesce(sum(stadet), 0) from stok where stuid = ? and "
                                                 "sttip in ('alış', 'satış')"),
                                  {firstId}));
        const QAbstractItemModel* m = f.DBGrid1->model();
        const int other = f.ib1.recNo() == 2 ? 1 : 2;
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {},
                          f.DBGrid1->visualRect(m->index(other, 1)).center());
        EXPECT_EQ(f.Edit5->text(), f.ib1.fieldByName(QStringLiteral("usonsatfiy")).asString());
        EXPECT_NE(f.ib1.fieldByName(QStringLiteral("uid")).asString(), firstId);
        EXPECT_EQ(f.Label9->caption(), firstStock);
        EXPECT_EQ(QApplication::focusWidget(), f.Edit2);

        // "+" adds the product of the row that is current.
        const QString chosen = f.ib1.fieldByName(QStringLiteral("uad")).asString();
        QTest::keyClicks(f.Edit2, QStringLiteral("1"));
        testsupport::click(f.Button1);
        EXPECT_EQ(gridColumn(f.DBGrid2, 1), QStringList{chosen});
    });
}

TEST_F(SalesLinesTest, ShortSearchesNoMatchesAndTheRefusedQuestion) {
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        scan(f, QStringLiteral("77"));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_FALSE(f.ib1.active());
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("77"));
        // The next scan replaces the slip instead of being glued to it.
        scan(f, QStringLiteral("7770001000011"));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        ASSERT_TRUE(f.ib1.active());
        EXPECT_EQ(f.ib1.fieldByName(QStringLiteral("uid")).asString(), QStringLiteral("101"));
        f.ib1.close();
        f.Edit1->setFocus();

        // A two-letter name is three bytes: searched.
        testsupport::click(f.rb2);
        dialogs.answer(false);
        f.Edit1->setFocus();
        // QTest types ASCII only; the letter comes as the keyboard sends it.
        QTest::sendKeyEvent(QTest::Click, f.Edit1, Qt::Key_unknown, QStringLiteral("ş"), Qt::NoModifier);
        QTest::keyClicks(f.Edit1, QStringLiteral("x"));
        ASSERT_EQ(f.Edit1->text(), QStringLiteral("ŞX"));
        testsupport::pressEnter(f.Edit1);
        EXPECT_EQ(dialogs.questions(), QStringList{NoProduct});
        EXPECT_TRUE(f.ib1.active());   // No leaves it open and empty
        EXPECT_EQ(f.Label9->caption(), QStringLiteral("0"));

        // Earlier sales need a product query; an empty one is open.
        testsupport::click(f.rb1);
        dialogs.answer(true);
        scan(f, QStringLiteral("0000000"));
        EXPECT_FALSE(f.ib1.active());  // Yes closes it
        dialogs.clear();
        testsupport::click(f.BitBtn2);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ürünler Tablosu aktif değil..")});
        testsupport::click(f.Button1);  // "+" with no product adds nothing
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("0"));
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from sfatdetay where sfatbasid = 60")), 0);
}

// The screen opens ready for the scanner, and a scan that found nothing
// stays in the box selected, so the next scan replaces it.
TEST_F(SalesLinesTest, OpensOnTheScanBoxAndAFailedScanIsReplacedByTheNext) {
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
        EXPECT_EQ(f.Edit1->color(), Yellow);
        dialogs.answer(false);
        QTest::keyClicks(f.Edit1, QStringLiteral("0000000"));
        testsupport::pressEnter(f.Edit1);
        EXPECT_EQ(dialogs.questions(), QStringList{NoProduct});
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("0000000"));
        EXPECT_EQ(f.Edit1->selectedText(), QStringLiteral("0000000"));

        QTest::keyClicks(f.Edit1, QStringLiteral("7770001000011"));
        testsupport::pressEnter(f.Edit1);
        EXPECT_TRUE(f.ib1.active());
        EXPECT_EQ(f.ib1.fieldByName(QStringLiteral("uid")).asString(), QStringLiteral("101"));
    });
}

// ------------------------------------------------------------ adding lines

TEST_F(SalesLinesTest, ALineGoesThroughScanQuantityPriceAndIsStoredWithTheProductsValues) {
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("3"), QStringLiteral("12,5"));

        EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
        EXPECT_EQ(f.Edit1->color(), Yellow);
        EXPECT_EQ(f.Edit5->color(), White);
        EXPECT_TRUE(f.Edit1->text().isEmpty());
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("0"));
        EXPECT_EQ(f.Edit5->text(), QStringLiteral("0"));
        EXPECT_FALSE(f.ib1.active());
        EXPECT_EQ(f.Label9->caption(), QStringLiteral("0"));
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("1"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("37,5"));
        EXPECT_EQ(gridColumn(f.DBGrid2, 2), QStringList{"3"});
        EXPECT_EQ(gridColumn(f.DBGrid2, 3), QStringList{"12,5"});
        EXPECT_EQ(f.pos(), QPoint(3, 20));

        // The passive product is added like any other and carries its "P".
        addLine(f, QStringLiteral("5550001000042"), QStringLiteral("2"), QStringLiteral("20"));
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("2"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("77,5"));
    });
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(one(QStringLiteral(
                  "select sfatbasid || '|' || sfaturunkod || '|' || sfaturunbarkod || '|' || sfaturunad || '|' || "
                  "sfatmiktar || '|' || sfatbirim || '|' || sfatkdv || '|' || sfatotv || '|' || "
                  "cast(sfattutar as numeric(18,2)) || '|' || sfatak || '|' || sfatuid || '|' || sfatugr1 || '|' || "
                  "sfatugr2 || '|' || cast(sfatalmaliyet as numeric(18,2)) || '|' || "
                  "cast(sfattoplam as numeric(18,2)) || '|' || coalesce(cast(sfatisktoplam as varchar(30)), 'null') || "
                  "'|' || coalesce(cast(sfattar as varchar(10)), 'null') "
                  "from sfatdetay where sfatbasid = 60 and sfatuid = '101'")),
              QStringLiteral("60|K101|7770001000011|ALFA KALEM|3|ADET|20|0|12.50|A|101|KIRTASİYE|KALEM|8.00|37.50|null|null"));
    EXPECT_EQ(one(QStringLiteral("select sfatak from sfatdetay where sfatbasid = 60 and sfatuid = '104'")),
              QStringLiteral("P"));
}

// The line keeps its price at two places (halves to even); its total, the
// running total and the header's are quantity times that stored price,
// whatever was typed.
TEST_F(SalesLinesTest, ALineTotalIsTheQuantityTimesTheStoredPrice) {
    struct Case {
        const char* quantity;
        const char* price;
        const char* storedLine;  // sfatmiktar|sfattutar|sfattoplam
        const char* running;     // Label5
    } cases[] = {
        {"3", "16,255", "3|16.25|48.75", "48,75"},
        {"7", "0,125", "7|0.12|0.84", "49,59"},
        {"2", "12,5", "2|12.50|25.00", "74,59"},
    };
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.price);
            addLine(f, QStringLiteral("7770001000011"), QString::fromLatin1(c.quantity), QString::fromUtf8(c.price));
            EXPECT_EQ(one(QStringLiteral("select first 1 sfatmiktar || '|' || cast(sfattutar as numeric(18,4)) || '|' || "
                                         "cast(sfattoplam as numeric(18,4)) from sfatdetay where sfatbasid = 60 "
                                         "order by sfatid desc"))
                          .replace(QStringLiteral("00|"), QStringLiteral("|")),
                      QString::fromLatin1(c.storedLine) + QStringLiteral("00"));
            EXPECT_EQ(f.Label5->caption(), QString::fromLatin1(c.running));
        }
        testsupport::click(f.Button5);
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from sfatdetay where sfatbasid = 60 and "
                                   "cast(sfattoplam as numeric(18,4)) <> cast(sfatmiktar * sfattutar as numeric(18,4))")),
              0);
    EXPECT_EQ(one(QStringLiteral("select cast(sattoplam as numeric(18,2)) from sbaslik where satid = 60")),
              QStringLiteral("74,59"));
}

TEST_F(SalesLinesTest, EmptyQuantityAndPriceAreTakenAsZero) {
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        // Enter in the empty quantity box, Enter in the price box.
        scan(f, QStringLiteral("7770001000028"));
        testsupport::pressEnter(f.Edit2);
        EXPECT_EQ(QApplication::focusWidget(), f.Edit5);
        EXPECT_EQ(f.Edit5->color(), Yellow);
        EXPECT_EQ(f.Edit2->color(), White);
        EXPECT_EQ(f.Edit5->text(), QStringLiteral("2,5"));   // the price is kept on entry
        testsupport::pressEnter(f.Edit5);
        // No quantity and no price: "+".
        scan(f, QStringLiteral("7770001000028"));
        f.Edit5->clear();
        testsupport::pressEnter(f.Edit5);   // Enter in an empty price box adds nothing
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("1"));
        testsupport::click(f.Button1);
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("2"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("0"));
    });
    EXPECT_EQ(one(QStringLiteral("select list(sfatmiktar || '*' || cast(sfattutar as numeric(18,2)) || '=' || "
                                 "cast(sfattoplam as numeric(18,2)), ' ') from "
                                 "(select * from sfatdetay where sfatbasid = 60 order by sfatid)")),
              QStringLiteral("0*2.50=0.00 0*0.00=0.00"));
}

TEST_F(SalesLinesTest, TheCommaButtonAppendsHalfAndAFailedPriceLeavesNoHalfFilledLine) {
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        testsupport::click(f.Button6);   // no product: nothing
        EXPECT_TRUE(f.Edit5->text().isEmpty());

        scan(f, QStringLiteral("7770001000011"));
        QTest::keyClicks(f.Edit2, QStringLiteral("2"));
        testsupport::click(f.Button6);
        EXPECT_EQ(f.Edit5->text(), QStringLiteral("12,5"));
        EXPECT_EQ(QApplication::focusWidget(), f.Edit5);
        testsupport::click(f.Button6);
        EXPECT_EQ(f.Edit5->text(), QStringLiteral("12,5,5"));

        testsupport::click(f.Button1);
        EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("\"12,5,5\" is not a valid float")});
        EXPECT_EQ(f.ib2.state(), data::QueryState::Browse);
        EXPECT_EQ(f.DBGrid2->model()->rowCount(), 0);

        // A barcode scanned into the price box is no price of numeric(10,2).
        dialogs.clear();
        typeInto(f.Edit5, QStringLiteral("8690000000000"));
        testsupport::click(f.Button1);
        EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("\"8690000000000\" is not a valid float")});
        EXPECT_EQ(f.DBGrid2->model()->rowCount(), 0);

        // The user corrects the price; one line is stored, not two.
        typeInto(f.Edit5, QStringLiteral("12,5"));
        testsupport::click(f.Button1);
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("1"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("25"));
        // Another line then leaves nothing of the failed one either.
        addLine(f, QStringLiteral("7770001000028"), QStringLiteral("1"), QStringLiteral("2,5"));
    });
    EXPECT_EQ(one(QStringLiteral("select list(sfatmiktar || '*' || cast(sfattutar as numeric(18,2)), ' ') from "
                                 "(select * from sfatdetay where sfatbasid = 60 order by sfatid)")),
              QStringLiteral("2*12.50 1*2.50"));
}

TEST_F(SalesLinesTest, TheRunningTotalAddsFourPlaceValues) {
    sale(60);
    for (double amount : {0.3, 0.3, 0.4})
        db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatmiktar, sfattutar, sfattoplam, sfatak) "
                               "values (60, 1, ?, ?, 'A')"),
                {amount, amount});
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("3"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("1"));
    });
}

// ------------------------------------------------------------ the lines grid

TEST_F(SalesLinesTest, DeletingLinesAsksFirstAndRecountsToZero) {
    sale(60);
    line(60, 101, 2, 12);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("24"));
        testsupport::click(f.Button2);   // No
        EXPECT_EQ(dialogs.questions(), QStringList{DeleteLine});
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("1"));
        dialogs.answer(true);
        testsupport::click(f.Button2);
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("0"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("0"));
        dialogs.clear();
        testsupport::click(f.Button2);   // no lines: not even the question
        EXPECT_TRUE(dialogs.texts().isEmpty());
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from sfatdetay where sfatbasid = 60")), 0);
}

TEST_F(SalesLinesTest, AQuantityChangedInTheGridRecomputesTheLineAndTheRunningTotal) {
    // Leaving the column is the way the screen knows of; Enter in the cell
    // posts the line too, and must not leave its old total behind.
    for (Qt::Key leaveBy : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leaveBy == Qt::Key_Tab ? "Tab" : "Enter");
        db.exec(QStringLiteral("delete from sfatdetay where sfatbasid = 60"));
        db.exec(QStringLiteral("delete from sbaslik where satid = 60"));
        sale(60);
        line(60, 102, 2, 2.5);
        line(60, 101, 1, 12);
        onSale(QStringLiteral("60"), [&](TForm8& f) {
            EXPECT_EQ(f.Label5->caption(), QStringLiteral("17"));
            const int row = gridColumn(f.DBGrid2, 1).indexOf(QStringLiteral("ALFA SİLGİ"));
            ASSERT_GE(row, 0);
            testsupport::editCell(f, row, 2, QStringLiteral("3"), leaveBy);
            EXPECT_EQ(f.Label5->caption(), QStringLiteral("19,5"));
            EXPECT_EQ(f.ib2.state(), data::QueryState::Browse);
            EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
        });
        EXPECT_EQ(one(QStringLiteral("select sfatmiktar || '*' || cast(sfattutar as numeric(18,2)) || '=' || "
                                     "cast(sfattoplam as numeric(18,2)) from sfatdetay "
                                     "where sfatbasid = 60 and sfatuid = '102'")),
                  QStringLiteral("3*2.50=7.50"));
    }
}

// The desktop or another terminal closes or deletes the sale while its
// lines are on this screen: "+", "-" and a grid edit each find the header
// no longer open in their own statement, store nothing, say so, and leave
// the screen read-only (a closed sale can still print its slip).
TEST_F(SalesLinesTest, ALineWriteOnASaleNoLongerOpenStoresNothingAndGoesReadOnly) {
    struct Case {
        const char* what;
        const char* change;   // by the other writer, while the screen shows the sale
        const char* message;
        bool printable;
    };
    const Case headers[] = {
        {"closed", "update sbaslik set satak = 'K' where satid = 60", "Bu satış kapatılmış..", true},
        {"deleted", "delete from sbaslik where satid = 60", "Bu satış silinmiş..", false},
    };
    struct Write {
        const char* what;
        std::function<void(TForm8&)> act;
    };
    const Write writes[] = {
        {"+", [](TForm8& f) { addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("2,5")); }},
        {"-",
         [this](TForm8& f) {
             dialogs.answer(true);
             testsupport::click(f.Button2);
         }},
        {"grid edit", [](TForm8& f) { testsupport::editCell(f, 0, 2, QStringLiteral("5"), Qt::Key_Tab); }},
    };
    for (const Case& c : headers) {
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.what);
            db.exec(QStringLiteral("delete from sfatdetay where sfatbasid = 60"));
            db.exec(QStringLiteral("delete from sbaslik where satid = 60"));
            sale(60);
            line(60, 102, 2, 2.5);
            line(60, 101, 1, 12);
            dialogs.clear();
            onSale(QStringLiteral("60"), [&](TForm8& f) {
                db.exec(QString::fromLatin1(c.change));
                w.act(f);
                EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
                EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
                for (QWidget* box : std::initializer_list<QWidget*>{f.Edit1, f.Button1, f.Button2, f.DBGrid2})
                    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
                EXPECT_EQ(f.BitBtn1->isEnabled(), c.printable);
                // The clerk's next scan ends in Enter: it must print nothing.
                QWidget* focused = QApplication::focusWidget();
                EXPECT_NE(focused, f.BitBtn1);
                QTest::keyClicks(focused ? focused : &f, QStringLiteral("7770001000011"));
                QTest::keyClick(focused ? focused : &f, Qt::Key_Return);
                EXPECT_FALSE(QFile::exists(slipPath)) << "a slip was printed";
                EXPECT_EQ(dialogs.messages().size(), 1) << dialogs.texts().join('|').toStdString();
                EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
            });
            EXPECT_EQ(one(QStringLiteral("select coalesce(list(sfatuid || '*' || sfatmiktar), '') from (select * "
                                         "from sfatdetay where sfatbasid = 60 order by sfatid)")),
                      QStringLiteral("102*2,101*1"));
        }
    }
}

// A grid edit writes only the quantity and price the clerk changed, with
// their total, in one statement guarded by what the clerk was shown: a line
// another terminal changed meanwhile is not written over; the screen says
// so and shows the line as stored.
TEST_F(SalesLinesTest, AGridEditOfALineChangedElsewhereWritesNothingAndShowsItAsStored) {
    sale(60);
    line(60, 102, 2, 2.5);
    line(60, 101, 1, 12);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("17"));
        db.exec(QStringLiteral("update sfatdetay set sfatmiktar = 4, sfattoplam = 10 where sfatuid = '102'"));
        testsupport::editCell(f, 0, 2, QStringLiteral("3"), Qt::Key_Tab);
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Bu kayıt başka bir kullanıcı tarafından değiştirilmiş..")});
        EXPECT_EQ(gridColumn(f.DBGrid2, 2), (QStringList{QStringLiteral("4"), QStringLiteral("1")}));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("22"));
    });
    EXPECT_EQ(one(QStringLiteral("select sfatmiktar || '*' || cast(sfattutar as numeric(18,2)) || '=' || "
                                 "cast(sfattoplam as numeric(18,2)) from sfatdetay where sfatuid = '102'")),
              QStringLiteral("4*2.50=10.00"));
}

TEST_F(SalesLinesTest, ClosingTheScreenKeepsTheSaleOpenAndReopeningShowsTheSameLines) {
    sale(60);
    QStringList names;
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("12"));
        addLine(f, QStringLiteral("5550001000042"), QStringLiteral("1"), QStringLiteral("20,25"));
        names = gridColumn(f.DBGrid2, 1);
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("44,25"));
    });
    // The list shows the one header, still open.
    EXPECT_TRUE(list->ib1.active());
    EXPECT_EQ(list->DBGrid1->model()->rowCount(), 1);
    EXPECT_TRUE(list->Button3->isEnabled());
    EXPECT_EQ(one(QStringLiteral("select satak from sbaslik where satid = 60")), QStringLiteral("A"));
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        EXPECT_EQ(gridColumn(f.DBGrid2, 1), names);
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("2"));
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("44,25"));
    });
}

// A clerk who leaves the screen on a scanned product (a break, a customer
// who went back for something) holds no transaction: another user of the
// database sees none of the terminal's, and the oldest snapshot moves on.
// The screen keeps everything it showed and the next "+" works.
TEST_F(SalesLinesTest, AScreenLeftIdleHoldsNoTransactionAndGoesOnWhereItWas) {
    sale(60);
    auto others = [this](const char* sql) {
        return one(QString::fromLatin1(sql)).toLongLong();
    };
    // The engine's own garbage collector starts transactions of its own
    // whenever it finds old versions to clean.
    const char* terminalsTransactions =
        "select count(*) from mon$transactions t join mon$attachments a on a.mon$attachment_id = t.mon$attachment_id "
        "where a.mon$system_flag = 0 and t.mon$attachment_id <> current_connection";
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("12"));
        scan(f, QStringLiteral("7770001000028"));
        ASSERT_GT(others(terminalsTransactions), 0);
        const qint64 held = others("select mon$oldest_snapshot from mon$database");

        QTest::qWait(2600);
        EXPECT_EQ(others(terminalsTransactions), 0);
        EXPECT_GT(others("select mon$oldest_snapshot from mon$database"), held);
        EXPECT_EQ(f.DBGrid2->model()->rowCount(), 1);
        EXPECT_EQ(f.DBGrid1->model()->rowCount(), 1) << "the scanned product is still in hand";

        QTest::keyClicks(f.Edit2, QStringLiteral("3"));
        testsupport::pressEnter(f.Edit2);
        testsupport::pressEnter(f.Edit5);
        EXPECT_EQ(f.Label4->caption(), QStringLiteral("2"));
    });
    EXPECT_EQ(one(QStringLiteral("select count(*) from sfatdetay where sfatbasid = 60")), QStringLiteral("2"));
}

// ------------------------------------------------------------ header totals

TEST_F(SalesLinesTest, HesaplaWritesTheHeaderTotalsAndShowsTheGrandTotal) {
    sale(60, 10);
    line(60, 101, 5, 12);
    line(60, 102, 16, 2.5);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("100"));
        testsupport::click(f.Button5);
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("90"));
        EXPECT_EQ(f.Label10->caption(), QStringLiteral("Fatura Bilgileri Yazılıyor"));
    });
    EXPECT_EQ(header(60), QStringLiteral("100.00|10.00|10.00|90.00|0.00|0.00|90.00|A"));
    EXPECT_EQ(one(QStringLiteral("select sattipi || '|' || satkul || '|' || satsatan from sbaslik where satid = 60")),
              QStringLiteral("PEŞİN|ADMIN|ADMIN"));
}

// ------------------------------------------------------------ other screens

TEST_F(SalesLinesTest, OpensTheCustomersAccountAndTheProductsEarlierSales) {
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        bool accountShown = false;
        testsupport::whenShown<TForm9>([&](TForm9* account) {
            accountShown = true;
            EXPECT_TRUE(account->ib1.active());
            EXPECT_EQ(account->ib1.fieldByName(QStringLiteral("cfirmaadi")).asString(), QStringLiteral("ALİ'NİN BAKKALI"));
            account->close();
        });
        testsupport::click(f.Button4);
        EXPECT_TRUE(accountShown);

        scan(f, QStringLiteral("7770001000011"));
        bool earlierShown = false;
        testsupport::whenShown<TForm10>([&](TForm10* earlier) {
            earlierShown = true;
            EXPECT_EQ(earlier->Label2->caption(), QStringLiteral("1"));
            EXPECT_EQ(earlier->Label3->caption(), QStringLiteral("ALİ'NİN BAKKALI"));
            EXPECT_EQ(earlier->Label5->caption(), QStringLiteral("ALFA KALEM"));
            EXPECT_EQ(earlier->Label6->caption(), QStringLiteral("101"));
            EXPECT_EQ(earlier->pos(), QPoint(3, 20));
            earlier->close();
        });
        testsupport::click(f.BitBtn2);
        EXPECT_TRUE(earlierShown);

        dialogs.clear();
        QTest::mouseClick(f.Label8, Qt::LeftButton);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Fiyat : 8")});
    });
}

// ------------------------------------------------------------ closing a sale

// The movements a closing of sale 60 leaves, as comparable text.
struct Movements {
    QString stock;    // "stuid:stadet" of its satış rows, by stuid and stadet
    QString account;  // its Alacak/Satış rows
};

class ClosingTest : public SalesLinesTest {
protected:
    Movements movements(int saleId) const {
        return {one(QStringLiteral(
                    "select list(s, ' ') from (select stuid || ':' || stadet || ':' || stuad || ':' || stbarkod || ':' || "
                    "stasfno || ':' || stasid || ':' || coalesce(cast(stistarih as varchar(10)), '-') s from stok "
                    "where stasid = ? and "
                    "sttip = 'satış' order by stuid, stadet)"),
                    {QString::number(saleId)}),
                one(QStringLiteral(
                    "select list(s, ' ') from (select coalesce(cast(chmfid as varchar(11)), '-') || ':' || "
                    "coalesce(ckmfad, '-') || ':' || coalesce(cast(cktarih as varchar(10)), '-') || ':' || "
                    "cast(cktutar as numeric(18,2)) || ':' || ckodtip || ':' || cktip || ':' || ckasfid s "
                    "from carikart where ckasfid = ? and ckodtip = 'Alacak' and cktip = 'Satış')"),
                    {QString::number(saleId)})};
    }
    // Presses "Sat.Kapat", answering the confirmation and the print question.
    void closeSale(TForm8& f, bool print = false) {
        dialogs.answer(true);
        dialogs.answer(print);
        testsupport::click(f.Button3);
    }
};

// Two writers on one sale: while another terminal's closing holds the
// header, a "+" here waits for it and, once the sale is closed, stores
// nothing; while another terminal's line write holds it, the closing here
// fails without closing and, tried again, charges that line too.
TEST_F(ClosingTest, ALineWriteAndAClosingTakeTheHeaderInTurn) {
    terminal.connection().setLockTimeout(1);
    sale(60);
    line(60, 101, 1, 12);
    data::Connection other;
    db.configure(other);
    other.setLockTimeout(1);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        // The other terminal's line write, not yet committed.
        other.executeImmediate(QStringLiteral("update sbaslik set satak = satak where satid = 60 and satak = 'A'"));
        other.executeImmediate(QStringLiteral(
            "insert into sfatdetay (sfatbasid, sfatuid, sfatmiktar, sfattutar, sfattoplam, sfatak) "
            "values (60, '102', 2, 2.5, 5, 'A')"));
        dialogs.answer(true);  // and no slip
        testsupport::click(f.Button3);
        EXPECT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
        EXPECT_TRUE(header(60).endsWith(QStringLiteral("|A"))) << header(60).toStdString();

        other.transaction().commit();
        dialogs.clear();
        dialogs.answer(true);
        testsupport::click(f.Button3);
    });
    EXPECT_TRUE(header(60).startsWith(QStringLiteral("17.00|"))) << header(60).toStdString();
    EXPECT_TRUE(header(60).endsWith(QStringLiteral("|K")));

    // And the other way round: the other terminal closes, this one adds.
    sale(61);
    line(61, 101, 1, 12);
    onSale(QStringLiteral("61"), [&](TForm8& f) {
        other.executeImmediate(QStringLiteral("update sbaslik set satak = 'K' where satid = 61 and satak = 'A'"));
        dialogs.clear();
        addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("2,5"));
        EXPECT_EQ(dialogs.errors().size(), 1) << "the header is held: " << dialogs.texts().join('|').toStdString();
        other.transaction().commit();
        dialogs.clear();
        addLine(f, QStringLiteral("7770001000028"), QStringLiteral("2"), QStringLiteral("2,5"));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Bu satış kapatılmış..")});
    });
    EXPECT_EQ(one(QStringLiteral("select count(*) from sfatdetay where sfatbasid = 61")), QStringLiteral("1"));
}

// Money is charged in kuruş: the discount is rounded to two places (halves
// away from zero) and the grand total is what the screen and the slip show,
// to the last digit stored, not a floating-point remainder.
TEST_F(ClosingTest, TheDiscountAndTheGrandTotalAreChargedInKurus) {
    struct Case {
        double price;
        int percent;
        const char* shown;   // Label5 after the closing
        qint64 charged;      // the account movement and the header, in ten-thousandths
        qint64 discount;
    };
    const Case cases[] = {
        {33.33, 5, "31,66", 316600, 16700},   // 1,6665 of discount
        {10.01, 15, "8,51", 85100, 15000},    // 1,5015
        {36, 10, "32,4", 324000, 36000},
    };
    int id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        sale(++id, c.percent);
        line(id, 101, 1, c.price);
        onSale(QString::number(id), [&](TForm8& f) {
            closeSale(f);
            EXPECT_EQ(f.Label5->caption(), QString::fromLatin1(c.shown));
        });
        EXPECT_EQ(one(QStringLiteral("select cast(cktutar * 10000 as bigint) from carikart where ckasfid = ? "
                                     "and ckodtip = 'Alacak'"),
                      {QString::number(id)})
                      .toLongLong(),
                  c.charged);
        EXPECT_EQ(one(QStringLiteral("select cast(satgeneltop * 10000 as bigint) || '|' || "
                                     "cast(satekiskonto * 10000 as bigint) from sbaslik where satid = ?"),
                      {id}),
                  QStringLiteral("%1|%2").arg(c.charged).arg(c.discount));
    }
}

TEST_F(ClosingTest, WritesTheTotalsClosesTheHeaderAndPostsStockAndAccount) {
    sale(60, 10);
    line(60, 101, 3, 40);                        // 120
    line(60, 101, 1, 40);                        // 40, the same product again
    line(60, 104, 2, 20, QStringLiteral("P"));   // 40, passive: no stock
    bool closed = false;
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        closeSale(f);
        closed = !f.isVisible();
        EXPECT_EQ(f.Label10->caption(), QString());
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialogs.questions(), (QStringList{ConfirmClose, ConfirmPrint}));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
    EXPECT_EQ(header(60), QStringLiteral("200.00|20.00|20.00|180.00|0.00|0.00|180.00|K"));
    const Movements m = movements(60);
    EXPECT_EQ(m.stock, QStringLiteral("101:-3:ALFA KALEM:7770001000011:60:60:- 101:-1:ALFA KALEM:7770001000011:60:60:-"));
    EXPECT_EQ(m.account, QStringLiteral("1:ALİ'NİN BAKKALI:2025-04-30:180.00:Alacak:Satış:60"));
    // The list shows the sale alone, closed, and does not let the user in.
    EXPECT_TRUE(list->ib1.active());
    EXPECT_EQ(list->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(list->ib1.fieldByName(QStringLiteral("satak")).asString(), QStringLiteral("K"));
    EXPECT_FALSE(list->Button3->isEnabled());
}

// The due date goes from the header to the account row as a date: no date
// format of the device can lose it, not even one that text cannot be read
// back from (what the C locale once gave: "4 Mar 2026").
TEST_F(ClosingTest, TheDueDateReachesTheAccountWhateverTheDateFormat) {
    const tk::RegionalSettings saved = tk::regional();
    const char* formats[] = {"d MMM yyyy", "M/d/yy", "dd.MM.yyyy"};
    int id = 60;
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        tk::RegionalSettings settings = saved;
        settings.shortDateFormat = QString::fromLatin1(format);
        tk::setRegional(settings);
        sale(id);
        onSale(QString::number(id), [&](TForm8& f) { closeSale(f); });
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
        EXPECT_EQ(movements(id).account,
                  QStringLiteral("1:ALİ'NİN BAKKALI:2025-04-30:0.00:Alacak:Satış:%1").arg(id));
        dialogs.clear();
        ++id;
    }
    tk::setRegional(saved);
}

TEST_F(ClosingTest, AnEmptySaleClosesWithZeroTotalsAndOneAccountMovementOfZero) {
    sale(60, 10);
    onSale(QStringLiteral("60"), [&](TForm8& f) { closeSale(f); });
    EXPECT_EQ(header(60), QStringLiteral("0.00|0.00|0.00|0.00|0.00|0.00|0.00|K"));
    const Movements m = movements(60);
    EXPECT_TRUE(m.stock.isEmpty());
    EXPECT_EQ(m.account, QStringLiteral("1:ALİ'NİN BAKKALI:2025-04-30:0.00:Alacak:Satış:60"));
}

// The customer's account looked at from the sale, then the sale closed.
TEST_F(ClosingTest, ClosesAfterTheCustomersAccountWasLookedAt) {
    sale(60);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        addLine(f, QStringLiteral("7770001000011"), QStringLiteral("2"), QStringLiteral("8"));
        testsupport::click(f.Button5);
        const QString grandTotal = f.Label5->caption();
        testsupport::whenShown<TForm9>([&](TForm9* account) { account->close(); });
        testsupport::click(f.Button4);
        EXPECT_EQ(f.Label5->caption(), grandTotal);
        EXPECT_TRUE(f.ib2.active());
        EXPECT_EQ(f.ib2.recordCount(), 1);
        dialogs.clear();
        dialogs.answer(true);
        dialogs.answer(false);
        testsupport::click(f.Button3);
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from sbaslik where satid = 60 and satak = 'K'")), 1);
}

TEST_F(ClosingTest, DecliningTheConfirmationWritesNothing) {
    sale(60, 10);
    line(60, 101, 3, 40);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        testsupport::click(f.Button3);
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(dialogs.questions(), QStringList{ConfirmClose});
    EXPECT_EQ(one(QStringLiteral("select coalesce(sattoplam, 'null') || satak from sbaslik where satid = 60")),
              QStringLiteral("nullA"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stok where stasid = '60'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from carikart where ckasfid = '60'")), 0);
}

TEST_F(ClosingTest, ARepeatedClosingLeavesOneSetAndTouchesNoOtherMovement) {
    sale(60, 0);
    line(60, 101, 2, 10);
    // Other documents' movements that share a number with the sale.
    db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet, stasfno, stasid) values ('102', 'alış', 5, '60', '60')"));
    db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet, stasfno, stasid) values ('102', 'satış', -1, '60', '7')"));
    db.exec(QStringLiteral("insert into carikart (chmfid, cktutar, ckodtip, cktip, ckasfid) values (1, 500, 'Borç', 'Nakit', '60')"));
    db.exec(QStringLiteral("insert into carikart (chmfid, cktutar, ckodtip, cktip, ckasfid) values (1, 75, 'Alacak', 'Devir', '60')"));
    const int stockBefore = count(QStringLiteral("select count(*) from stok"));
    const int accountBefore = count(QStringLiteral("select count(*) from carikart"));

    onSale(QStringLiteral("60"), [&](TForm8& f) {
        testsupport::click(f.Button5);   // "hesapla" first leaves the header query open
        closeSale(f);
    });
    const Movements first = movements(60);
    // The desktop program reopens the sale; the terminal closes it again,
    // now with another quantity.
    db.exec(QStringLiteral("update sbaslik set satak = 'A' where satid = 60"));
    db.exec(QStringLiteral("update sfatdetay set sfatmiktar = 4, sfattoplam = 40 where sfatbasid = 60"));
    onSale(QStringLiteral("60"), [&](TForm8& f) { closeSale(f); });

    EXPECT_EQ(first.stock, QStringLiteral("101:-2:ALFA KALEM:7770001000011:60:60:-"));
    const Movements again = movements(60);
    EXPECT_EQ(again.stock, QStringLiteral("101:-4:ALFA KALEM:7770001000011:60:60:-"));
    EXPECT_EQ(again.account, QStringLiteral("1:ALİ'NİN BAKKALI:2025-04-30:40.00:Alacak:Satış:60"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stok")), stockBefore + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from carikart")), accountBefore + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stok where stuid = '102' and stasfno = '60'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from carikart where ckasfid = '60' and "
                                   "(ckodtip = 'Borç' or cktip = 'Devir')")),
              2);
    // Sale 1 of the demo store keeps its own movements.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stok where stasfno = '1' and stasid = '1' and "
                                   "sttip = 'satış' and stuid in ('1', '6', '20')")),
              3);
}

// A failure in a later stage of the closing leaves nothing of the closing:
// the header stays open with its old totals, no movement is stored, the error
// is shown and the screen stays open; the next try succeeds.
TEST_F(ClosingTest, IsAllOrNothing) {
    // The database refuses a movement of a sale named in `refusal`.
    db.exec(QStringLiteral("create table refusal (tablename varchar(31), satid varchar(10))"));
    db.exec(QStringLiteral("create exception e_refused 'refused by the test'"));
    db.exec(QStringLiteral("create trigger refuse_stok for stok active before insert position 5 as begin "
                           "if (exists(select 1 from refusal where tablename = 'stok' and satid = new.stasid)) "
                           "then exception e_refused; end"));
    db.exec(QStringLiteral("create trigger refuse_carikart for carikart active before insert position 5 as begin "
                           "if (exists(select 1 from refusal where tablename = 'carikart' and satid = new.ckasfid)) "
                           "then exception e_refused; end"));
    struct Case {
        const char* table;  // the later stage that fails
        int sale;
    } cases[] = {{"stok", 61}, {"carikart", 62}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const int id = c.sale;
        sale(id, 10);
        line(id, 101, 3, 40);
        db.exec(QStringLiteral("insert into refusal values (?, ?)"), {QString::fromLatin1(c.table), QString::number(id)});
        dialogs.clear();
        bool stayedOpen = false;
        onSale(QString::number(id), [&](TForm8& f) {
            dialogs.answer(true);
            testsupport::click(f.Button3);
            stayedOpen = f.isVisible();
            ASSERT_EQ(dialogs.errors().size(), 1) << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(dialogs.errors().first().contains(QStringLiteral("refused by the test")))
                << dialogs.errors().first().toStdString();
            EXPECT_EQ(dialogs.questions(), QStringList{ConfirmClose});
            // The lines are still there to work on.
            EXPECT_EQ(f.Label4->caption(), QStringLiteral("1"));
            EXPECT_EQ(f.DBGrid2->model()->rowCount(), 1);
            EXPECT_EQ(header(id), QStringLiteral("null|null|null|null|null|null|null|A"));
            EXPECT_EQ(count(QStringLiteral("select count(*) from stok where stasid = ?"), {QString::number(id)}), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from carikart where ckasfid = ?"), {QString::number(id)}), 0);

            // The cause goes away; the same screen closes the sale.
            db.exec(QStringLiteral("delete from refusal"));
            closeSale(f);
            EXPECT_FALSE(f.isVisible()) << dialogs.texts().join('|').toStdString();
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(header(id), QStringLiteral("120.00|12.00|12.00|108.00|0.00|0.00|108.00|K"));
        EXPECT_EQ(movements(id).stock,
                  QStringLiteral("101:-3:ALFA KALEM:7770001000011:%1:%1:-").arg(id));
        EXPECT_EQ(movements(id).account,
                  QStringLiteral("1:ALİ'NİN BAKKALI:2025-04-30:108.00:Alacak:Satış:%1").arg(id));
    }
}

TEST_F(ClosingTest, CostsTheSameRoundTripsWhateverTheNumberOfLines) {
    sale(60, 10);
    sale(61, 10);
    line(60, 101, 1, 10);
    line(60, 102, 1, 10);
    for (int i = 0; i < 40; ++i)
        line(61, 101 + i % 2, 1, 10);
    std::uint64_t trips[2] = {};
    int n = 0;
    // Each closing on an attachment of its own, so that the second does not
    // find the statements the first prepared.
    terminal.connection().setKeepAttachedSeconds(0);
    for (const char* fatNo : {"60", "61"}) {
        onSale(QString::fromLatin1(fatNo), [&](TForm8& f) {
            terminal.connection().resetRoundTrips();
            closeSale(f);
            trips[n++] = terminal.connection().roundTrips().total();
        });
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from stok where stasid = '61'")), 40);
    EXPECT_GT(trips[0], 0u);
    EXPECT_EQ(trips[0], trips[1]);
}

// The screen read the lines; then another terminal adds one and the desktop
// changes another. The closing charges, shows and moves stock for the lines
// as stored at the closing, all of them and only them.
TEST_F(ClosingTest, ChargesShowsAndMovesTheLinesStoredAtTheClosing) {
    sale(60, 10);
    line(60, 101, 3, 40);   // 120
    line(60, 102, 2, 5);    // 10
    QString shown;
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        ASSERT_EQ(f.Label5->caption(), QStringLiteral("130"));
        line(60, 103, 2, 40);   // 80, from another terminal
        db.exec(QStringLiteral("update sfatdetay set sfatmiktar = 4, sfattoplam = 20 where sfatbasid = 60 and sfatuid = '102'"));
        closeSale(f, false);
        shown = f.Label5->caption();
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
    });
    EXPECT_EQ(shown, QStringLiteral("198"));
    EXPECT_EQ(header(60), QStringLiteral("220.00|22.00|22.00|198.00|0.00|0.00|198.00|K"));
    const Movements m = movements(60);
    EXPECT_EQ(m.stock, QStringLiteral("101:-3:ALFA KALEM:7770001000011:60:60:- 102:-4:ALFA SİLGİ:7770001000028:60:60:- "
                                      "103:-2:BETA DEFTER:5550001000035:60:60:-"));
    EXPECT_EQ(m.account, QStringLiteral("1:ALİ'NİN BAKKALI:2025-04-30:198.00:Alacak:Satış:60"));
}

// While the screen is open another terminal closes the sale, or the desktop
// deletes it. "hesapla" and "Sat.Kapat" write nothing, say how the sale
// stands, and leave it read-only; a closed sale can still be printed.
TEST_F(ClosingTest, ASaleClosedOrDeletedElsewhereIsNotWrittenAndGoesReadOnly) {
    struct Case {
        const char* what;
        const char* elsewhere;
        bool closeIt;  // Sat.Kapat, else hesapla
        const char* message;
        bool printable;
    } cases[] = {
        {"closed, then hesapla", "update sbaslik set satak = 'K', satgeneltop = 999 where satid = ?", false,
         "Bu satış kapatılmış..", true},
        {"closed, then Sat.Kapat", "update sbaslik set satak = 'K', satgeneltop = 999 where satid = ?", true,
         "Bu satış kapatılmış..", true},
        {"deleted, then hesapla", "delete from sbaslik where satid = ?", false, "Bu satış silinmiş..", false},
        {"deleted, then Sat.Kapat", "delete from sbaslik where satid = ?", true, "Bu satış silinmiş..", false},
    };
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale(++id, 10);
        line(id, 101, 3, 40);
        dialogs.clear();
        onSale(QString::number(id), [&](TForm8& f) {
            db.exec(QString::fromLatin1(c.elsewhere), {id});
            const QString stored = header(id);
            if (c.closeIt) {
                dialogs.answer(true);
                testsupport::click(f.Button3);
            } else {
                testsupport::click(f.Button5);
            }
            EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(header(id), stored) << "nothing of the header is written back";
            for (QWidget* w : std::initializer_list<QWidget*>{f.Edit1, f.Edit2, f.Edit5, f.DBGrid2, f.Button1,
                                                              f.Button2, f.Button3, f.Button5})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_EQ(f.BitBtn1->isEnabled(), c.printable);
        });
        EXPECT_EQ(count(QStringLiteral("select count(*) from stok where stasid = ?"), {QString::number(id)}), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from carikart where ckasfid = ?"), {QString::number(id)}), 0);
    }
}

TEST_F(ClosingTest, ASaleWithoutACustomerClosesAndPrints) {
    sale(60, 0, QString(), QString());
    line(60, 101, 2, 12);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        EXPECT_EQ(f.caption(), QStringLiteral("60./."));
        closeSale(f, true);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Satış Yazdırıldı..:") + slipPath});
    EXPECT_TRUE(QFile::exists(slipPath));
    EXPECT_EQ(movements(60).account, QStringLiteral("-::2025-04-30:24.00:Alacak:Satış:60"));
}

// A slip that cannot be written after the closing leaves the closed sale on
// the screen, read-only, so that it can be printed once the cause is put
// right: the terminal never opens a closed sale again.
TEST_F(ClosingTest, ASlipThatCannotBeWrittenKeepsTheClosedSaleForPrintingOnly) {
    terminal.setSlipPath(QDir(settings.path()).filePath(QStringLiteral("no such folder/slip.prn")));
    sale(60, 0);
    line(60, 101, 2, 12);
    bool stayed = false;
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        closeSale(f, true);
        stayed = f.isVisible();
        ASSERT_EQ(dialogs.errors().size(), 1);
        EXPECT_EQ(header(60), QStringLiteral("24.00|0.00|0.00|24.00|0.00|0.00|24.00|K"));
        for (QWidget* w : std::initializer_list<QWidget*>{f.Edit1, f.Edit2, f.Edit5, f.DBGrid2, f.Button1, f.Button2,
                                                          f.Button3, f.Button5, f.Button4, f.BitBtn2})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(f.BitBtn1->isEnabled());

        // A scan or a key on the dead boxes changes nothing.
        QTest::keyClicks(f.Edit1, QStringLiteral("7770001000011"));
        testsupport::pressEnter(f.Edit1);
        EXPECT_FALSE(f.ib1.active());

        // The folder is made; printing again writes the slip.
        ASSERT_TRUE(QDir(settings.path()).mkpath(QStringLiteral("no such folder")));
        dialogs.clear();
        testsupport::click(f.BitBtn1);
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_TRUE(QFile::exists(QDir(settings.path()).filePath(QStringLiteral("no such folder/slip.prn"))));
        f.close();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sfatdetay where sfatbasid = 60")), 1);
    EXPECT_EQ(movements(60).stock, QStringLiteral("101:-2:ALFA KALEM:7770001000011:60:60:-"));
    // The list shows the closed sale and does not let the user in.
    EXPECT_EQ(list->ib1.fieldByName(QStringLiteral("satak")).asString(), QStringLiteral("K"));
    EXPECT_FALSE(list->Button3->isEnabled());
}

// The slip's three totals, as printed: the sale, the old and the new balance.
QStringList slipTotals(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no slip")};
    QStringList totals;
    for (const QByteArray& record : f.readAll().split('\n'))
        for (const char* label : {"BU SAT.TOPLAM", "ESKI BAKIYE", "TOPLAM BAKIYE"})
            if (record.contains(label))
                totals << QString::fromUtf8(record.mid(record.indexOf(':') + 1)).trimmed();
    return totals;
}

// A quantity typed into the grid and still waiting there when the print
// button is pressed is stored first: the slip's total and new balance agree
// with the line it prints.
TEST_F(SalesLinesTest, PrintingStoresALineEditStillWaitingInTheGridFirst) {
    sale(60);
    line(60, 102, 2, 2.5);
    line(60, 101, 1, 12);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        ASSERT_EQ(f.Label5->caption(), QStringLiteral("17"));
        QAbstractItemView* grid = f.DBGrid2;
        const int row = gridColumn(grid, 1).indexOf(QStringLiteral("ALFA SİLGİ"));
        ASSERT_GE(row, 0);
        const QModelIndex quantity = grid->model()->index(row, 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(quantity).center());
        QTest::keyClicks(grid->viewport(), QStringLiteral("3"));
        ASSERT_NE(QApplication::focusWidget(), grid->viewport()) << "no cell editor opened";

        testsupport::click(f.BitBtn1);

        EXPECT_EQ(f.Label5->caption(), QStringLiteral("19,5"));
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
    });
    // The demo customer owes 291,55 before the sale.
    EXPECT_EQ(slipTotals(slipPath),
              (QStringList{QStringLiteral("19,5.-TL"), QStringLiteral("291,55.-TL"), QStringLiteral("311,05.-TL")}));
    QFile f(slipPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = f.readAll().split('\n');
    const auto edited = std::find_if(records.begin(), records.end(),
                                     [](const QByteArray& r) { return r.contains("ALFA SILGI"); });
    ASSERT_NE(edited, records.end());
    EXPECT_TRUE(edited->simplified().endsWith("2,50 7,50")) << edited->toStdString();
    EXPECT_EQ(one(QStringLiteral("select sfatmiktar || '=' || cast(sfattoplam as numeric(18,2)) from sfatdetay "
                                 "where sfatbasid = 60 and sfatuid = '102'")),
              QStringLiteral("3=7.50"));
}

// The customer of the demo store owes 291,55 before the sale (791,55 of an
// earlier sale less 500 paid). A sale of 200 at a 10% discount is charged
// 180: the slip must say so and count it once, whenever it is printed.
// Another terminal adds a line while this screen shows the sale; the
// closing charges it, and the slip printed at the closing lists it too, so
// that its lines add up to the total it prints.
TEST_F(ClosingTest, TheSlipAtTheClosingListsTheLinesTheClosingCharged) {
    QFile::remove(slipPath);
    sale(60, 0);
    line(60, 101, 1, 12);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        line(60, 102, 2, 2.5);
        closeSale(f, true);
    });
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
    EXPECT_EQ(slipTotals(slipPath).value(0), QStringLiteral("17.-TL"));
    QFile printed(slipPath);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray text = printed.readAll();
    EXPECT_TRUE(text.contains("7770001000011"));
    EXPECT_TRUE(text.contains("7770001000028")) << "the line the other terminal added";
}

// Another terminal closed the sale, with lines this screen did not show,
// after this one's "hesapla": the screen goes read-only, and its slip
// carries what that closing charged, not the total this screen computed.
TEST_F(ClosingTest, TheSlipOfASaleClosedElsewhereCarriesTheGrandTotalItsClosingCharged) {
    QFile::remove(slipPath);
    sale(60, 10);
    line(60, 101, 3, 40);
    onSale(QStringLiteral("60"), [&](TForm8& f) {
        testsupport::click(f.Button5);
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("108"));
        db.exec(QStringLiteral("update sbaslik set satak = 'K', sattoplam = 125, satgeneltop = 112.5 where satid = 60"));
        dialogs.clear();
        dialogs.answer(true);
        testsupport::click(f.Button3);
        ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Bu satış kapatılmış..")});
        testsupport::click(f.BitBtn1);
        EXPECT_EQ(f.Label5->caption(), QStringLiteral("112,5"));
    });
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
    EXPECT_EQ(slipTotals(slipPath).value(0), QStringLiteral("112,5.-TL"));
}

TEST_F(ClosingTest, TheSlipCountsTheSaleOnceAndAsTheAccountWasCharged) {
    const QString owed = QStringLiteral("291,55.-TL");
    struct Case {
        const char* when;
        bool closedEarlier;  // closed once, then opened again on the desktop
        bool printAtClosing;
        QStringList totals;
    } cases[] = {
        {"at the closing, without hesapla", false, true,
         {QStringLiteral("180.-TL"), owed, QStringLiteral("471,55.-TL")}},
        {"before the closing: the lines' sum, nothing charged yet", false, false,
         {QStringLiteral("200.-TL"), owed, QStringLiteral("491,55.-TL")}},
        {"before closing a sale closed once already", true, false,
         {QStringLiteral("200.-TL"), owed, QStringLiteral("491,55.-TL")}},
        {"at closing a sale closed once already", true, true,
         {QStringLiteral("180.-TL"), owed, QStringLiteral("471,55.-TL")}},
    };
    int saleId = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        QFile::remove(slipPath);
        dialogs.clear();
        sale(saleId, 10);
        line(saleId, 101, 5, 40);
        if (c.closedEarlier)
            db.exec(QStringLiteral("insert into carikart (ckid, chmfid, ckmfad, cktarih, cktutar, ckodtip, cktip, ckasfid) "
                                   "values (?, 1, 'ALİ''NİN BAKKALI', '2025-04-30', 999, 'Alacak', 'Satış', ?)"),
                    {1000 + saleId, QString::number(saleId)});
        onSale(QString::number(saleId), [&](TForm8& f) {
            if (c.printAtClosing)
                closeSale(f, true);
            else
                testsupport::click(f.BitBtn1);
        });
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
        EXPECT_EQ(slipTotals(slipPath), c.totals);
        if (c.printAtClosing) {
            // What the slip calls the new balance is what the account holds.
            EXPECT_EQ(one(QStringLiteral("select cast(sum(iif(ckodtip = 'Alacak', cktutar, -cktutar)) as numeric(18,2)) "
                                         "|| '' from carikart where chmfid = 1")),
                      QStringLiteral("471.55"));
        }
        db.exec(QStringLiteral("delete from carikart where ckasfid = ?"), {QString::number(saleId)});
        ++saleId;
    }
}

TEST_F(ClosingTest, PrintsARequestWhenAPrinterIsNamed) {
    writeSetting(QStringLiteral("prntr.txt"), QStringLiteral("2\r\n"));
    sale(60, 0);
    line(60, 101, 2, 12);
    onSale(QStringLiteral("60"), [&](TForm8& f) { closeSale(f, true); });
    EXPECT_EQ(one(QStringLiteral("select prnfatno || '|' || prnuser || '|' || prnyazno from prntr")),
              QStringLiteral("60|ADMIN|2"));
    EXPECT_FALSE(QFile::exists(slipPath));
}

} // namespace
