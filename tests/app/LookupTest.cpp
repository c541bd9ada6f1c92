// Every lookup that takes what a user types or scans, given a text longer
// than the column it is looked up in: it finds nothing and says so as the
// screen always does, never with a database error, and a text that would
// match if it were cut to the column's length is not cut.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "accounts/AccountsForm.h"
#include "sales/PreviousSalesForm.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesListForm.h"
#include "stock/ProductQueryForm.h"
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

class LookupTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("prntr.txt"), QString()));
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("firma.txt"), QStringLiteral("ZEMA KUTS\r\n")));
        ASSERT_NO_FATAL_FAILURE(writeSetting(
            QStringLiteral("server.txt"), QStringLiteral("\r\nADMIN\r\n1234\r\n%1\r\nslip.prn\r\n").arg(db.path())));
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        db.exec(QStringLiteral("insert into kul (kulid, kulad, kulsifre) values (1, ?, '1234')"), {UserName});
        db.exec(QStringLiteral("insert into urunler (uid, ukod, ubarkod, uad, usonsatfiy, uakpas) "
                               "values (1, 'K1', ?, ?, 10, 'A')"),
                {Barcode, ProductName});
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi) values (7, ?)"), {FirmName});
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, satfirmaid, satak) values (1, '1', ?, 'K')"),
                {HeaderFirm});
        db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfatmiktar, sfattutar, sfattoplam) "
                               "values (1, ?, 1, 10, 10)"),
                {LineProduct});
    }

public:
    // Each lookup as its screen runs it, true when it found something.

    // The login form's "Gir" with `user` typed; found: the menu shows.
    bool logIn(const QString& user) {
        login->Edit1->clear();
        login->Edit4->clear();
        testsupport::typeText(login->Edit1, user);
        testsupport::typeText(login->Edit4, QStringLiteral("1234"));
        testsupport::pressEnter(login->Edit4);
        EXPECT_FALSE(login->ibc1.connected()) << "every attempt ends disconnected";
        return login->inMenu();
    }

    bool queryProduct(const QString& barcode) {
        showScreen(productQuery);
        testsupport::typeText(productQuery->Edit1, barcode);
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
        testsupport::typeText(salesLines->Edit1, typed);
        testsupport::pressEnter(salesLines->Edit1);
        return salesLines->ib1.active() && !salesLines->ib1.isEmpty();
    }

    bool searchFirm(const QString& typed) {
        showScreen(accounts);
        accounts->Edit1->clear();
        testsupport::typeText(accounts->Edit1, typed);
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

protected:
    // Declared after the login form: the screens go first.
    std::unique_ptr<TForm4> productQuery;
    std::unique_ptr<TForm6> list;
    std::unique_ptr<TForm8> salesLines;
    std::unique_ptr<TForm9> accounts;
    std::unique_ptr<TForm10> previous;
};

struct Lookup {
    const char* name;
    QString stored;  // the value in the database, as long as its column
    std::function<bool(LookupTest&, const QString& typed)> run;  // true: found
    std::function<QStringList(const QString& typed)> notFound;   // the boxes a miss shows
};

TEST_F(LookupTest, ATextLongerThanItsColumnFindsNothingAndSaysSoAsTheScreenDoes) {
    const auto none = [](const QString&) { return QStringList(); };
    const Lookup lookups[] = {
        {"login user name", UserName, [](LookupTest& t, const QString& s) { return t.logIn(s); },
         [](const QString&) { return QStringList{QStringLiteral("Bu isimde bir kullanıcı yok..")}; }},
        {"product query barcode", Barcode, [](LookupTest& t, const QString& s) { return t.queryProduct(s); },
         [](const QString& s) { return QStringList{s + QStringLiteral(":Barkodlu ürün yok..")}; }},
        {"sales lines barcode", Barcode, [](LookupTest& t, const QString& s) { return t.scanIntoSale(s, false); },
         [](const QString&) { return QStringList{QStringLiteral("Bu Ad/Barkodda Ürün Yok?")}; }},
        {"sales lines product name", ProductName,
         [](LookupTest& t, const QString& s) { return t.scanIntoSale(s, true); },
         [](const QString&) { return QStringList{QStringLiteral("Bu Ad/Barkodda Ürün Yok?")}; }},
        {"current accounts firm name", FirmName, [](LookupTest& t, const QString& s) { return t.searchFirm(s); },
         none},
        {"previous sales product", LineProduct,
         [](LookupTest& t, const QString& s) { return t.previousSales(HeaderFirm, s); }, none},
        {"previous sales customer", HeaderFirm,
         [](LookupTest& t, const QString& s) { return t.previousSales(s, LineProduct); }, none},
    };
    for (const Lookup& lookup : lookups) {
        const QString texts[] = {
            lookup.stored + QLatin1Char('1'),                      // one more than the column, a match if cut
            lookup.stored + QString(21, QLatin1Char('X')),         // well past it, a match if cut
            QString(300, QLatin1Char('7')),                        // a long scan of nothing
        };
        for (const QString& typed : texts) {
            SCOPED_TRACE(std::string(lookup.name) + ", " + std::to_string(typed.size()) + " characters");
            dialogs.clear();
            EXPECT_FALSE(lookup.run(*this, typed));
            EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
            EXPECT_EQ(dialogs.texts(), lookup.notFound(typed));
        }
        // The stored value itself is found: the misses above come from the length.
        SCOPED_TRACE(std::string(lookup.name) + ", the stored value");
        dialogs.clear();
        EXPECT_TRUE(lookup.run(*this, lookup.stored));
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('|').toStdString();
    }
}

} // namespace
