// The terminal's journal: each write of the terminal stores one journal row
// with it, saying who, on which handheld, what was touched and what changed;
// a store without the journal's table works as before.

#include <gtest/gtest.h>

#include <functional>

#include "accounts/AccountsForm.h"
#include "core/Settings.h"
#include "core/Terminal.h"
#include "data/Journal.h"
#include "data/QueryTools.h"
#include "invoice/InvoiceLines.h"
#include "purchase/PurchaseLinesForm.h"
#include "sales/SaleClosing.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesLinesOpener.h"
#include "sales/SalesListForm.h"
#include "sales/SalesSlip.h"
#include "stock/ProductCardForm.h"
#include "stock/ProductLookup.h"
#include "stock/StockEntry.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

namespace {

using testsupport::TestDb;

// SetUp stores this barcode for product 5, KALEM. The insert there and the expected shelf barcode
// row spell the digits out again, so the three must change together.
const QString Pen = QStringLiteral("8690000000055");

// The queries, the screens and the journal rows of one test work on one store. Writes go through
// the terminal, while the checks read the result back through db.
class Journal : public testsupport::ScreenTest {
protected:
    // The queries are tied to the terminal's connection before SetUp starts the terminal, so
    // nothing may be opened in this constructor.
    Journal() : lines(terminal.connection(), QStringLiteral("ib2")), header(terminal.connection(), QStringLiteral("ib1")),
                movements(terminal.connection(), QStringLiteral("ibstok")), invoiceLines(terminal, lines, sales::linesTable()) {}

    // The handheld's name is written before the terminal starts; EL-3 is the second part of each
    // expected row. A failed ASSERT inside a helper ends just that helper, so the macro is needed
    // to end SetUp as well.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("el_terminali.txt"), QStringLiteral("EL-3\n")));
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        terminal.setUserName(QStringLiteral("AYSE"));
        terminal.setMenuUser(QStringLiteral("AYSE"));
        // Sale 60 is open (satak 'A') and carries a 10 percent discount, which the discount case
        // must name as the old value.
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, satvadetarihi, satfirmaid, satfirmaadi, "
                               "satekiskyuzde, satak) values (60, '60', '2025-04-30', '1', 'YILDIZ MARKET', 10, 'A')"));
        db.exec(QStringLiteral("insert into cari (cid, cfirmaadi, cadi, ciskonto) values (1, 'YILDIZ MARKET', 'Ali', 10)"));
        // Firm 1 is inserted with its id given by hand. Moving the sequence on keeps generated ids
        // clear of it and lets max(cid) find the firm added last.
        db.exec(QStringLiteral("alter sequence g_cari restart with 20"));
        // The sale price starts at 10 and is carried through the cases: the card turns 10 into
        // 12,5, then the purchase line turns 12,5 into 15.
        db.exec(QStringLiteral("insert into urunler (uid, ubarkod, uad, uakpas, usonalfiyat, usonsatfiy) "
                               "values (5, '8690000000055', 'KALEM', 'A', 8, 10)"));
        db.exec(QStringLiteral("insert into alfatbaslik (alid, alfatno, alfatfirmaadi, alfatak) "
                               "values (7, '7', 'DOĞAN İÇECEK', 'A')"));
        invoiceLines.show(QStringLiteral("60"));
        // The header query gets its statement and parameter here but is not opened; the closing
        // case hands it to SaleClosing in this state.
        header.setSql(QStringLiteral("select * from sbaslik where satfatno = :SATFATNO"));
        header.param("SATFATNO").setAsString(QStringLiteral("60"));
    }

    void TearDown() override {
        sales::salesLinesStandIn = nullptr;
        card.reset();
        accounts.reset();
        purchase.reset();
        salesList.reset();
    }

    // Adds a line of product 5 to sale 60. The first callback fills the new row and the second has
    // nothing to do. The line total is worked out here: 2 at 10 stores 20.
    void addLine(int quantity, double price) {
        invoiceLines.add(
            [&] {
                lines.field("SFATBASID").setAsString(QStringLiteral("60"));
                lines.field("SFATUID").setAsString(QStringLiteral("5"));
                lines.field("SFATURUNAD").setAsString(QStringLiteral("KALEM"));
                lines.field("SFATMIKTAR").setAsInteger(quantity);
                lines.field("SFATTUTAR").setAsFloat(price);
                lines.field("SFATTOPLAM").setAsFloat(quantity * price);
                lines.field("SFATAK").setAsString(QStringLiteral("A"));
            },
            [] {});
    }
    // The highest line id in the store, or 0 when there are no lines, since the null maximum
    // converts to 0. Once the newest line is removed, this falls back to the one before it.
    qint64 lastLine() { return db.scalar(QStringLiteral("select max(sfatid) from sfatdetay")).toLongLong(); }

    // The journal's rows, oldest first, one text a row.
    QStringList journal() const {
        // Each text has nine parts: user, handheld, action, sale, purchase, line, product, firm
        // and change. In SQL a null joined with || makes the whole text null, so the parts that
        // may be missing are turned into empty text first.
        QStringList rows;
        // scalar gives one value a call, so the rows are counted first and then fetched one by one
        // by their offset in id order.
        const int n = db.scalar(QStringLiteral("select count(*) from terminal_gunluk")).toInt();
        for (int i = 0; i < n; ++i)
            rows << db.scalar(QStringLiteral(
                                  "select kullanici || '|' || el_terminali || '|' || islem || '|' || "
                                  "coalesce(satis_id, '') || '|' || coalesce(alis_id, '') || '|' || "
                                  "coalesce(satir_id, '') || '|' || coalesce(urun_id, '') || '|' || "
                                  "coalesce(cari_id, '') || '|' || coalesce(degisim, '') from terminal_gunluk "
                                  "order by id offset ? rows fetch next 1 rows only"),
                              {i});
        return rows;
    }

    // The screens as the menu and the lists open them.
    TForm3& cardScreen() { return card ? *card : showScreen(card); }
    // The screen is shown at first use and then kept. The firm cases rely on this: they change the
    // firm that the payment case has found.
    TForm9& accountsScreen() { return accounts ? *accounts : showScreen(accounts); }
    TForm7& purchaseLines() {
        if (!purchase) {
            purchase = std::make_unique<TForm7>(terminal, login.get());
            // The purchase's id has to be in the label before the screen is activated, because the
            // screen takes its invoice from there. It comes back as the 7 in the purchase part of
            // the rows.
            purchase->Label6->setCaption(QStringLiteral("7"));
            activate(*purchase);
        }
        return *purchase;
    }

    // A scan into the card and Enter, as in the shop.
    void scanOnCard(const QString& barcode) {
        TForm3& f = cardScreen();
        f.Edit1->setFocus();
        f.Edit1->clear();
        testsupport::typeText(f.Edit1, barcode);
        testsupport::pressEnter(f.Edit1);
    }
    // Replaces a box's text as a user does: select it all, then type.
    static void retype(QLineEdit* box, const QString& text) {
        // Typing replaces the selection, so an empty text would type nothing and leave the old
        // value in the box.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // Members are built in the order they are declared, and invoiceLines is given lines in its
    // constructor, so the queries must stay above it.
    data::Query lines, header, movements;
    invoice::InvoiceLines invoiceLines;
    std::unique_ptr<TForm3> card;
    std::unique_ptr<TForm9> accounts;
    std::unique_ptr<TForm7> purchase;
    std::unique_ptr<TForm6> salesList;
};

// Each write path stores exactly one row with its write, and the row says
// what the clerk did.
TEST_F(Journal, EveryWriteStoresItsRow) {
    // The cases run in order on one store and build on each other: the grid edit changes the line
    // "+" stored, closing uses the new discount, and the purchase line starts from the card's
    // price. Moving a case changes the expected rows of others.
    struct Case {
        const char* what;
        std::function<void()> write;
        // The rows it adds, oldest first: {line} is the sales line written
        // last, {removed} the one "-" removed, {new} the id the row's own
        // document or record was given ({new} read by `newId`).
        std::vector<const char*> rows;
        // A select run after the write. Left null, {new} would be replaced by an empty text.
        const char* newId = nullptr;
    };
    // Declared ahead of the table because the "-" case fills it by reference, and the texts that
    // need it are completed after the write.
    qint64 removed = 0;
    const Case cases[] = {
        {"+", [&] { addLine(2, 10); }, {"AYSE|EL-3|satış satırı eklendi|60||{line}|5||ürün KALEM; miktar 2; fiyat 10,00"}},
        {"grid edit",
         [&] {
             // Each change gives the new value second and the value the clerk saw last: 3 and 2
             // become "2 → 3" in the row.
             ASSERT_TRUE(invoiceLines.change(lastLine(), {{QStringLiteral("SFATMIKTAR"), 3, true, 2},
                                                           {QStringLiteral("SFATTUTAR"), 12.0, true, 10.0}}));
         },
         {"AYSE|EL-3|satış satırı değişti|60||{line}|5||miktar 2 → 3; fiyat 10,00 → 12,00"}},
        {"-",
         [&] {
             // This case adds its own line first, so it leaves two rows. The id is read before the
             // removal, because afterwards lastLine() would give the older line.
             addLine(1, 4);
             dialogs.answer(true);
             removed = lastLine();
             // removeCurrent works on the row the query stands on, so the line is located first.
             ASSERT_TRUE(data::locate(lines, QStringLiteral("SFATID"), removed));
             ASSERT_TRUE(invoiceLines.removeCurrent());
             EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from sfatdetay where sfatid = ?"), {removed}),
                       QStringLiteral("0"));
         },
         {"AYSE|EL-3|satış satırı eklendi|60||{removed}|5||ürün KALEM; miktar 1; fiyat 4,00",
          "AYSE|EL-3|satış satırı silindi|60||{removed}|5||ürün KALEM; miktar 1; fiyat 4,00"}},
        {"discount",
         [&] { ASSERT_TRUE(sales::setHeaderDiscount(terminal.connection(), 60, 25, 10, data::Journal::newKey())); },
         {"AYSE|EL-3|satış iskontosu|60|||||iskonto % 10 → 25"}},
        {"closing",
         [&] {
             // The total of 15,00 is 20 less 25 percent. The 20 is the line total stored by "+":
             // the grid edit names just quantity and price, and the line added for "-" is gone
             // again.
             sales::SaleClosing closing(terminal, header);
             closing.close(QStringLiteral("60"));
             EXPECT_TRUE(closing.closingStored());
         },
         {"AYSE|EL-3|satış kapatıldı|60|||||genel toplam 15,00"}},
        {"the slip's print request",
         [&] {
             // The slip reads its lines through a query of its own, opened before printing. The
             // customer query is handed over without a statement.
             data::Query slipLines(terminal.connection(), QStringLiteral("ib2"));
             data::Query customer(terminal.connection(), QStringLiteral("ibc"));
             slipLines.setSql(QStringLiteral("select * from sfatdetay where sfatbasid = '60'"));
             slipLines.open();
             sales::SalesSlip slip(terminal.connection());
             sales::SlipInput in;
             in.invoiceNo = in.saleId = QStringLiteral("60");
             in.userName = QStringLiteral("AYSE");
             in.printerSettings = {QStringLiteral("2")};
             EXPECT_EQ(slip.print(in, slipLines, customer), sales::SlipOutcome::RequestWritten);
         },
         {"AYSE|EL-3|fiş yazdırma isteği|60|||||fatura no 60"}},
        {"initial stock",
         [&] {
             // Booking and committing are two steps: book() gives the movement's id, and keep()
             // gets that id together with the action that commits. The row names the product and
             // no sale or purchase.
             stock::StockEntry entry(movements);
             entry.prepare();
             const auto booked = entry.book(stock::InitialStockDocument, stock::StockIn,
                                            {QStringLiteral("5"), QStringLiteral("KALEM"), Pen},
                                            [](data::Field& q) { q.setAsInteger(7); });
             entry.keep(booked.id, [&] { terminal.transaction().commit(); });
         },
         {"AYSE|EL-3|ilk stok||||5||miktar 7"}},
        {"the card saved with a new price, and its shelf barcode",
         [&] {
             // One click on save leads to two rows, the changed card and then the shelf barcode,
             // because the question about the barcode is answered with yes. The typed 12,5 is
             // journalled with two decimals as 12,50.
             scanOnCard(Pen);
             retype(card->Edit3, QStringLiteral("12,5"));
             dialogs.answer(true);  // the shelf barcode too
             testsupport::click(card->Button1);
             EXPECT_EQ(db.scalar(QStringLiteral("select usonsatfiy from urunler where uid = 5")), QStringLiteral("12,5"));
         },
         {"AYSE|EL-3|ürün kartı kaydedildi||||5||fiyat 10,00 → 12,50",
          "AYSE|EL-3|raf barkodu eklendi||||5||barkod 8690000000055"}},
        {"a new product from the card",
         [&] {
             // The answer is queued before the scan, since the question comes up while Enter is
             // being handled.
             dialogs.answer(true);  // a product for the unknown barcode
             scanOnCard(QStringLiteral("8690000000999"));
         },
         {"AYSE|EL-3|ürün eklendi||||{new}||barkod 8690000000999; aktif P"},
         "select uid from urunler where ubarkod = '8690000000999'"},
        {"the sale-price question of a purchase line",
         [&] {
             // The product's sale price is 12,5 since the card case, so 15 raises the question.
             // The price row comes first and has no line id; the line's row follows with the id
             // read by newId.
             TForm7& f = purchaseLines();
             testsupport::typeText(f.Edit1, Pen);
             testsupport::pressEnter(f.Edit1);
             QTest::keyClicks(f.Edit2, QStringLiteral("1"));
             testsupport::pressEnter(f.Edit2);
             retype(f.Edit4, QStringLiteral("8"));
             testsupport::pressEnter(f.Edit4);
             retype(f.Edit5, QStringLiteral("15"));
             dialogs.answer(true);
             testsupport::pressEnter(f.Edit5);
         },
         {"AYSE|EL-3|satış fiyatı değişti||7||5||fiyat 12,50 → 15,00",
          "AYSE|EL-3|alış satırı eklendi||7|{new}|5||ürün KALEM; miktar 1; fiyat 8,00"},
         "select max(alfid) from alfatdetay"},
        {"a payment",
         [&] {
             // The handlers are called directly: find the firm, start the payment, fill the boxes,
             // store. The firm stays current for the next case.
             TForm9& f = accountsScreen();
             f.Edit1->setText(QStringLiteral("YILDIZ"));
             f.Button1Click();
             f.Button5Click();
             f.medit1->setText(QStringLiteral("02.05.2026"));
             f.Edit2->setText(QStringLiteral("100"));
             f.Edit3->setText(QStringLiteral("NAKİT"));
             f.Button7Click();
         },
         {"AYSE|EL-3|ödeme|||||1|tutar 100,00; borç/alacak Borç; açıklama NAKİT; tarih 02.05.2026"}},
        {"a firm's details changed",
         [&] {
             // The name goes in as key presses because the box turns typed letters into upper
             // case; the row expects AYSE for the typed "ayse".
             TForm9& f = accountsScreen();
             retype(f.DBEdit2, QStringLiteral("ayse"));
             f.Button4Click();
         },
         {"AYSE|EL-3|firma değişti|||||1|ad Ali → AYSE"}},
        {"a new firm",
         [&] {
             // Button4Click stored a change in the case before. After Button2Click it stores a new
             // firm, so the order of the two calls decides which row is written.
             TForm9& f = accountsScreen();
             f.Button2Click();
             f.ib1.fieldByName(QStringLiteral("CFIRMAADI")).setAsString(QStringLiteral("DOĞAN İÇECEK"));
             f.Button4Click();
         },
         {"AYSE|EL-3|firma eklendi|||||{new}|firma DOĞAN İÇECEK"},
         "select max(cid) from cari"},
        {"Yeni Satış",
         [&] {
             sales::salesLinesStandIn = [](TForm6&, const QString&, const QString&, const QString&) {};
             showScreen(salesList);
             // The customer picked from the list by its first letter.
             salesList->ComboBox1->setFocus();
             QTest::keyClicks(salesList->ComboBox1, QStringLiteral("Y"));
             ASSERT_EQ(salesList->ComboBox1->text(), QStringLiteral("YILDIZ MARKET"));
             testsupport::click(salesList->Button2);
         },
         {"AYSE|EL-3|yeni satış|{new}|||||", "AYSE|EL-3|satış firması|{new}||||1|firma YILDIZ MARKET"},
         "select satid from sbaslik where satid <> 60"},
    };
    // The journal keeps the rows of earlier cases, so a case's rows are the last ones. After "-"
    // there are 4 rows and the case has 2, so indexes 2 and 3 are compared.
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers a case queued but did not use must not reach the questions of the next one.
        dialogs.clear();
        c.write();
        // A failed ASSERT inside a case's function returns from that function alone. Without this
        // check the loop would go on with a store the later cases do not expect.
        if (HasFatalFailure())
            return;
        const QStringList stored = journal();
        rows += static_cast<int>(c.rows.size());
        // The count must match exactly, so an extra row fails too. It also keeps the indexes below
        // within the list.
        ASSERT_EQ(stored.size(), rows) << stored.join(QLatin1Char('\n')).toStdString();
        const QString newId = c.newId ? db.scalar(QString::fromLatin1(c.newId)) : QString();
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(stored[rows - static_cast<int>(c.rows.size()) + static_cast<int>(i)].toStdString(),
                      QString::fromUtf8(c.rows[i])
                          .replace(QStringLiteral("{line}"), QString::number(lastLine()))
                          .replace(QStringLiteral("{removed}"), QString::number(removed))
                          .replace(QStringLiteral("{new}"), newId)
                          .toStdString());
    }
    // Every key is its own.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(distinct anahtar) from terminal_gunluk")), QString::number(rows));
}

// A write refused by its guard stores no row either.
TEST_F(Journal, ARefusedWriteStoresNoRow) {
    addLine(2, 10);
    // The stored quantity becomes 5 while the change still names 2 as the old value. The mismatch
    // makes change() return false.
    db.exec(QStringLiteral("update sfatdetay set sfatmiktar = 5"));
    EXPECT_FALSE(invoiceLines.change(lastLine(), {{QStringLiteral("SFATMIKTAR"), 3, true, 2}}));
    // With the header no longer 'A', adding a line throws. The header is changed after the refused
    // edit, so that each refusal has its own cause.
    db.exec(QStringLiteral("update sbaslik set satak = 'K'"));
    EXPECT_THROW(addLine(1, 1), invoice::InvoiceNotOpen);
    // The single row belongs to the first addLine, which was accepted.
    EXPECT_EQ(journal().size(), 1);
}

// A Qt message handler is a plain function and cannot capture the fixture, so it finds the test's
// list through this pointer. While it is null, messages are dropped.
std::vector<QString>* logged = nullptr;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (logged)
        logged->push_back(text);
}

// A store whose admin never made the journal: the table is gone before the
// terminal first asks, and the log is kept from the start.
class StoreWithoutJournal : public Journal {
protected:
    // The pointer is set before the handler is installed, and both before the terminal starts, so
    // that messages of the start are kept too.
    void SetUp() override {
        db.exec(QStringLiteral("drop table terminal_gunluk"));
        logged = &log;
        before = qInstallMessageHandler(keepLog);
        Journal::SetUp();
    }
    // The earlier handler comes back before the pointer is cleared and the base cleans up. If
    // SetUp stopped early, before is null, which makes Qt use its default handler.
    void TearDown() override {
        qInstallMessageHandler(before);
        logged = nullptr;
        Journal::TearDown();
    }
    std::vector<QString> log;
    QtMessageHandler before = nullptr;
};

// The lines are written as before, and the log says once that the
// journal is off.
TEST_F(StoreWithoutJournal, WorksAsBefore) {
    addLine(2, 10);
    ASSERT_TRUE(invoiceLines.change(lastLine(), {{QStringLiteral("SFATMIKTAR"), 3, true, 2}}));
    dialogs.answer(true);
    // The new line is removed without being located first, so the query must stand on it after the
    // add. That leaves one line, whose quantity the edit raised from 2 to 3.
    addLine(1, 1);
    ASSERT_TRUE(invoiceLines.removeCurrent());
    EXPECT_EQ(db.scalar(QStringLiteral("select list(sfatmiktar) from sfatdetay")), QStringLiteral("3"));
    // Four writes ran without the table, yet one message is allowed: a missing notice fails as
    // much as a repeated one.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const QString& l) { return l.contains(QStringLiteral("journal")); }), 1)
        << log.size();
}

} // namespace
