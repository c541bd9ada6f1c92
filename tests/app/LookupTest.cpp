// Every lookup that takes what a user types or scans, given any text: it
// finds what matches or nothing and says so as the screen always does, never
// with a database error.
//
// First, texts longer than the column they are looked up in: a text that
// would match if it were cut to the column's length is not cut. Then texts of
// awkward content: quotes, the like wildcards % and _ (letters like any
// other), Turkish letters, empty and blank scans. After a miss a scan box keeps the
// focus with nothing left that the next scan would be glued to.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "accounts/AccountsForm.h"
#include "purchase/PurchaseLinesForm.h"
#include "sales/PreviousSalesForm.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesListForm.h"
#include "stock/ProductCardForm.h"
#include "stock/ProductQueryForm.h"
#include "stock/StockCountForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

namespace {

// Values that fill their columns exactly (ASCII: Qt Test types nothing else).
const QString UserName = QStringLiteral("ADMIN");                                // kul.kulad varchar(5)
const QString Barcode = QStringLiteral("86900000000000000001");                  // urunler.ubarkod varchar(20)
const QString ProductName = QString(100, QLatin1Char('K'));                      // urunler.uad varchar(100)
const QString FirmName = QStringLiteral("YILDIZ MARKET GIDA TICARET LTD");       // cari.cfirmaadi varchar(30)
const QString LineProduct = QStringLiteral("9876543210");                        // sfatdetay.sfatuid varchar(10)
const QString HeaderFirm = QStringLiteral("1234567890");                         // sbaslik.satfirmaid varchar(10)

// Values holding a quote, both like wildcards and Turkish letters, in upper
// case as the upper-case boxes would type them.
const QString OddUserName = QStringLiteral("İ'Ş%_");
const QString OddBarcode = QStringLiteral("İŞ'Ğ%_0001");        // its second barcode (obrk2)
const QString OddProductName = QStringLiteral("İŞ'Ğ%_ KALEM");
const QString OddFirmName = QStringLiteral("ÇAĞ'IN %_ŞİRKETİ");
const QString OddLineProduct = QStringLiteral("Ğ'Ü%_Ş0001");
const QString OddHeaderFirm = QStringLiteral("Ş'İ%_Ğ0001");

class LookupTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("prntr.txt"), QString()));
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("firma.txt"), QStringLiteral("ZEMA KUTS\r\n")));
        ASSERT_NO_FATAL_FAILURE(writeSetting(
            QStringLiteral("server.txt"), QStringLiteral("\r\nADMIN\r\n1234\r\n%1\r\nslip.prn\r\n").arg(db.path())));
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        db.exec(QStringLiteral("insert into kul (kulid, kulad, kulsifre) values (1, ?, '1234')"), {UserName});
        // An open purchase for the purchase lines' scan: a booked one opens
        // read-only.
        db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatak) values (1, '1', 'A')"));
        db.exec(QStringLiteral("insert into kul (kulid, kulad, kulsifre) values (2, ?, '1234')"), {OddUserName});
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, usonsatfiy, uakpas) "
                               "values (1, 'K1', ?, ?, 10, 'A')"),
                {Barcode, ProductName});
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, obrk2, uad, usonsatfiy, uakpas) "
                               "values (2, 'K2', '7700000000002', ?, ?, 20, 'A')"),
                {OddBarcode, OddProductName});
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi) values (7, ?)"), {FirmName});
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi) values (8, ?)"), {OddFirmName});
        // A sale of the product to the customer, one of the odd product to
        // the customer and one of the product to the odd customer.
        const QString headers[] = {HeaderFirm, HeaderFirm, OddHeaderFirm};
        const QString lines[] = {LineProduct, OddLineProduct, LineProduct};
        for (int i = 0; i < 3; ++i) {
            db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, satfirmaid, satak) values (?, ?, ?, 'K')"),
                    {i + 1, QString::number(i + 1), headers[i]});
            db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfatmiktar, sfattutar, sfattoplam) "
                                   "values (?, ?, 1, 10, 10)"),
                    {i + 1, lines[i]});
        }
    }

    // Types `text` into `box` after what it holds, with real keys where Qt
    // Test can; letters it cannot type (İ, Ş, Ğ) go in at the cursor as
    // typing would put them.
    static void type(tk::Edit* box, const QString& text) {
        box->setFocus();
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; }))
            QTest::keyClicks(box, text);
        else
            box->insert(text);
    }

public:
    // Each lookup as its screen runs it, true when it found something.

    // The login form's "Gir" with `user` typed; found: the menu shows.
    bool logIn(const QString& user) {
        login->Edit1->clear();
        login->Edit4->clear();
        type(login->Edit1, user);
        testsupport::typeText(login->Edit4, QStringLiteral("1234"));
        testsupport::pressEnter(login->Edit4);
        EXPECT_FALSE(login->ibc1.connected()) << "every attempt ends disconnected";
        return login->inMenu();
    }

    bool queryProduct(const QString& barcode) {
        showScreen(productQuery);
        type(productQuery->Edit1, barcode);
        testsupport::pressEnter(productQuery->Edit1);
        return productQuery->ib1.active();
    }

    bool scanIntoSale(const QString& typed, bool byName) {
        salesLines.reset();
        list = std::make_unique<TForm6>(terminal, login.get());
        // What the sales list hands over before it shows the screen.
        salesLines = std::make_unique<TForm8>(terminal, login.get(), *list);
        salesLines->Label6->setCaption(QStringLiteral("1"));
        activate(*salesLines);
        testsupport::click(byName ? salesLines->rb2 : salesLines->rb1);
        type(salesLines->Edit1, typed);
        testsupport::pressEnter(salesLines->Edit1);
        return salesLines->ib1.active() && !salesLines->ib1.isEmpty();
    }

    bool searchFirm(const QString& typed) {
        showScreen(accounts);
        accounts->Edit1->clear();
        type(accounts->Edit1, typed);
        testsupport::pressEnter(accounts->Edit1);
        return accounts->DBGrid1->model()->rowCount() > 0;
    }

    bool previousSales(const QString& customer, const QString& product) {
        previous = std::make_unique<TForm10>(terminal, login.get());
        previous->Label2->setCaption(customer);
        previous->Label6->setCaption(product);
        activate(*previous);
        return previous->DBGrid2->model()->rowCount() > 0;
    }

    // The stock count's barcode box; found: the product's name shows and the
    // quantity box waits for the count.
    bool countProduct(const QString& barcode) {
        showScreen(stockCount);
        type(stockCount->Edit1, barcode);
        testsupport::pressEnter(stockCount->Edit1);
        return stockCount->Edit3->isEnabled();
    }

    // The stock count's shelf-barcode box; found: the product goes on the
    // shelf-barcode list.
    bool listShelfBarcode(const QString& barcode) {
        showScreen(stockCount);
        type(stockCount->Edit6, barcode);
        const int listed = db.scalar(QStringLiteral("select count(*) from rafbarkodu")).toInt();
        testsupport::pressEnter(stockCount->Edit6);
        return db.scalar(QStringLiteral("select count(*) from rafbarkodu")).toInt() > listed;
    }

    // The product card's search; a barcode no product has is not added (the
    // question is answered No).
    bool searchCard(const QString& barcode) {
        showScreen(card);
        type(card->Edit1, barcode);
        testsupport::pressEnter(card->Edit1);
        return card->cardState == 1;
    }

    // The purchase lines' scan; an unknown product is not added (No).
    bool scanIntoPurchase(const QString& typed, bool byName) {
        purchaseLines = std::make_unique<TForm7>(terminal, login.get());
        purchaseLines->Label6->setCaption(QStringLiteral("1"));
        activate(*purchaseLines);
        testsupport::click(byName ? purchaseLines->rb2 : purchaseLines->rb1);
        type(purchaseLines->Edit1, typed);
        testsupport::pressEnter(purchaseLines->Edit1);
        return purchaseLines->ib1.active() && !purchaseLines->ib1.isEmpty();
    }

protected:
    // Declared after the login form: the screens go first.
    std::unique_ptr<TForm4> productQuery;
    std::unique_ptr<TForm6> list;
    std::unique_ptr<TForm8> salesLines;
    std::unique_ptr<TForm9> accounts;
    std::unique_ptr<TForm10> previous;
    std::unique_ptr<TForm2> stockCount;
    std::unique_ptr<TForm3> card;
    std::unique_ptr<TForm7> purchaseLines;

public:
    tk::Edit* productQueryBox() const { return productQuery->Edit1; }
    tk::Edit* salesLinesBox() const { return salesLines->Edit1; }
    tk::Edit* stockCountBox() const { return stockCount->Edit1; }
    tk::Edit* shelfBarcodeBox() const { return stockCount->Edit6; }
    tk::Edit* cardBox() const { return card->Edit1; }
    tk::Edit* purchaseLinesBox() const { return purchaseLines->Edit1; }
};

qsizetype bytes(const QString& s) { return s.toUtf8().size(); }

struct Lookup {
    const char* name;
    QString stored;  // the value in the database, as long as its column
    QString odd;     // a value in the database holding a quote, % and _ and Turkish letters
    std::function<bool(LookupTest&, const QString& typed)> run;  // true: found
    std::function<QStringList(const QString& typed)> notFound;   // the boxes a miss shows
    // The box a scanner types into, on the screens made for scanning; after
    // a miss it has the focus and holds nothing a new scan would be added to.
    std::function<tk::Edit*(const LookupTest&)> scanBox = nullptr;
    // A search for names holding the text: an empty text lists them all.
    bool emptyListsAll = false;
};

std::vector<Lookup> lookups() {
    const auto none = [](const QString&) { return QStringList(); };
    const QStringList salesMiss = {QStringLiteral("Bu Ad/Barkodda Ürün Yok?")};
    const QStringList purchaseMiss = {QStringLiteral("Bu Barkodda Ürün Yok\n\rYeni ürün eklemek istiyormusunuz?")};
    return {
        {"login user name", UserName, OddUserName, [](LookupTest& t, const QString& s) { return t.logIn(s); },
         [](const QString& s) {
             return s.isEmpty() ? QStringList() : QStringList{QStringLiteral("Bu isimde bir kullanıcı yok..")};
         }},
        {"product query barcode", Barcode, OddBarcode,
         [](LookupTest& t, const QString& s) { return t.queryProduct(s); },
         [](const QString& s) {
             return s.size() < 3 ? QStringList() : QStringList{s + QStringLiteral(":Barkodlu ürün yok..")};
         },
         &LookupTest::productQueryBox},
        {"sales lines barcode", Barcode, OddBarcode,
         [](LookupTest& t, const QString& s) { return t.scanIntoSale(s, false); },
         [=](const QString& s) { return bytes(s) < 3 ? QStringList() : salesMiss; }, &LookupTest::salesLinesBox},
        {"sales lines product name", ProductName, OddProductName,
         [](LookupTest& t, const QString& s) { return t.scanIntoSale(s, true); },
         [=](const QString& s) { return bytes(s) < 3 ? QStringList() : salesMiss; }, &LookupTest::salesLinesBox},
        {"current accounts firm name", FirmName, OddFirmName,
         [](LookupTest& t, const QString& s) { return t.searchFirm(s); }, none, nullptr, true},
        {"previous sales product", LineProduct, OddLineProduct,
         [](LookupTest& t, const QString& s) { return t.previousSales(HeaderFirm, s); }, none},
        {"previous sales customer", HeaderFirm, OddHeaderFirm,
         [](LookupTest& t, const QString& s) { return t.previousSales(s, LineProduct); }, none},
        {"stock count barcode", Barcode, OddBarcode,
         [](LookupTest& t, const QString& s) { return t.countProduct(s); },
         [](const QString&) { return QStringList{QStringLiteral("Bu Barkodda ürün yok..")}; },
         &LookupTest::stockCountBox},
        {"stock count shelf barcode", Barcode, OddBarcode,
         [](LookupTest& t, const QString& s) { return t.listShelfBarcode(s); },
         [](const QString& s) {
             return s.size() < 4 ? QStringList() : QStringList{QStringLiteral("Bu Barkodda Ürün Bulunamadı")};
         },
         &LookupTest::shelfBarcodeBox},
        // A barcode longer than its column is refused rather than offered as
        // a new product that would be stored cut short.
        {"product card barcode", Barcode, OddBarcode, [](LookupTest& t, const QString& s) { return t.searchCard(s); },
         [](const QString& s) {
             if (bytes(s) < 5)
                 return QStringList{QStringLiteral("En az 5 Karakter girmelisiniz..")};
             if (s.size() > 20)
                 return QStringList{QStringLiteral("Barkod en fazla 20 karakter olabilir..")};
             return QStringList{QStringLiteral("Bu Barkodda/İsimde Ürün Yok..\n\rYeni ürün eklemek istiyormusunuz?")};
         },
         &LookupTest::cardBox},
        {"purchase lines barcode", Barcode, OddBarcode,
         [](LookupTest& t, const QString& s) { return t.scanIntoPurchase(s, false); },
         [=](const QString& s) { return bytes(s) < 3 ? QStringList() : purchaseMiss; },
         &LookupTest::purchaseLinesBox},
        {"purchase lines product name", ProductName, OddProductName,
         [](LookupTest& t, const QString& s) { return t.scanIntoPurchase(s, true); },
         [=](const QString& s) { return bytes(s) < 3 ? QStringList() : purchaseMiss; },
         &LookupTest::purchaseLinesBox},
    };
}

// Runs `lookup` with `typed`: no error box, and `found` (when given) as the
// outcome, with the screen's own boxes for a miss.
void expectLookup(LookupTest& t, testsupport::DialogRecorder& dialogs, const Lookup& lookup, const QString& typed,
                  std::optional<bool> found) {
    dialogs.clear();
    const bool wasFound = lookup.run(t, typed);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
    if (!found)
        return;
    EXPECT_EQ(wasFound, *found);
    if (*found)
        return;
    EXPECT_EQ(dialogs.texts(), lookup.notFound(typed));
    if (lookup.scanBox) {
        tk::Edit* box = lookup.scanBox(t);
        // Other screens of the fixture stay open, so the form's own focus is
        // what is asked, not the application's.
        EXPECT_EQ(box->window()->focusWidget(), box) << "the next scan goes into the box";
        EXPECT_TRUE(box->text().isEmpty() || box->selectedText() == box->text())
            << "the next scan replaces " << box->text().toStdString();
    }
}

TEST_F(LookupTest, ATextLongerThanItsColumnFindsNothingAndSaysSoAsTheScreenDoes) {
    for (const Lookup& lookup : lookups()) {
        const QString texts[] = {
            lookup.stored + QLatin1Char('1'),                      // one more than the column, a match if cut
            lookup.stored + QString(21, QLatin1Char('X')),         // well past it, a match if cut
            QString(300, QLatin1Char('7')),                        // a long scan of nothing
        };
        for (const QString& typed : texts) {
            SCOPED_TRACE(std::string(lookup.name) + ", " + std::to_string(typed.size()) + " characters");
            expectLookup(*this, dialogs, lookup, typed, false);
        }
        // The stored value itself is found: the misses above come from the length.
        SCOPED_TRACE(std::string(lookup.name) + ", the stored value");
        expectLookup(*this, dialogs, lookup, lookup.stored, true);
    }
}

TEST_F(LookupTest, QuotesWildcardsTurkishLettersAndBlanksFindOnlyWhatTheySay) {
    // The odd value with its % and _ swapped: a like pattern that would find
    // it, were the wildcards taken as such.
    const auto swapped = [](QString s) {
        for (QChar& c : s)
            c = c == QLatin1Char('%') ? QLatin1Char('_') : c == QLatin1Char('_') ? QLatin1Char('%') : c;
        return s;
    };
    for (const Lookup& lookup : lookups()) {
        struct Text {
            QString typed;
            const char* what;
        };
        const Text texts[] = {
            {swapped(lookup.odd), "the odd value's wildcards swapped"},
            {QStringLiteral("%%%%%"), "percent signs"},
            {QStringLiteral("_____"), "underscores"},
            {QStringLiteral("' OR ''='"), "quotes"},
            {QStringLiteral("Ö"), "one Turkish letter"},
            {QStringLiteral("İŞĞ"), "three Turkish letters"},
            {QString(), "an empty scan"},
            {QStringLiteral("     "), "a blank scan"},
        };
        for (const Text& text : texts) {
            SCOPED_TRACE(std::string(lookup.name) + ", " + text.what);
            expectLookup(*this, dialogs, lookup, text.typed, lookup.emptyListsAll && text.typed.isEmpty());
        }
        SCOPED_TRACE(std::string(lookup.name) + ", the odd value");
        expectLookup(*this, dialogs, lookup, lookup.odd, true);
    }
}

} // namespace
