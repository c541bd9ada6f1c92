// The product card's "Geçmiş" page, read after the card's own writes: a
// price saved and a stock corrected, by a user on a named handheld.

#include <QDate>
#include <QTabBar>
#include <QTime>
#include <gtest/gtest.h>

#include "base/Regional.h"
#include "CardSteps.h"
#include "stock/ProductCardForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

namespace {

const QString Tea = QStringLiteral("8691000000011");

class ProductHistoryTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("el_terminali.txt"), QStringLiteral("EL-3\n")));
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        terminal.setUserName(QStringLiteral("AYSE"));
        db.exec(QStringLiteral("insert into urunler (uid, ubarkod, uad, uakpas, usonalfiyat, usonsatfiy) "
                               "values (1, '8691000000011', 'SİYAH ÇAY', 'A', 98.5, 129.9)"));
        db.exec(QStringLiteral("insert into stok (stuid, sttip, stadet) values ('1', 'alış', 3)"));
    }

    void scan(const QString& barcode) { testsupport::scanOnCard(*form, barcode); }
    void turnTo(tk::TabSheet* page) { testsupport::turnCardTo(*form, page); }
    QStringList gridRow(int row) const {
        QStringList cells;
        const QAbstractItemModel* m = form->history->grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(row, c).data().toString();
        return cells;
    }

    std::unique_ptr<TForm3> form;
};

TEST_F(ProductHistoryTest, ListsTheProductsOwnChangesNewestFirstWhileShownOnly) {
    showScreen(form);
    // A price saved on the first page (the shelf barcode's question answered No).
    scan(Tea);
    form->Edit3->clear();
    testsupport::typeText(form->Edit3, QStringLiteral("135"));
    testsupport::click(form->Button1);
    // A stock corrected from 3 to 5 on the stock page.
    scan(Tea);
    turnTo(form->TabSheet2);
    testsupport::typeText(form->Edit5, QStringLiteral("5"));
    testsupport::click(form->Button7);
    // A sale's line of the product is the sale's, not the product's own change.
    db.exec(QStringLiteral("insert into terminal_gunluk (anahtar, kullanici, el_terminali, islem, satis_id, satir_id, "
                           "urun_id, degisim) values ('00000000000000000000000000000001', 'AYSE', 'EL-3', "
                           "'satış satırı eklendi', 7, 70, 1, 'miktar 1')"));
    dialogs.clear();

    scan(Tea);
    ASSERT_EQ(form->cardState, 1);
    turnTo(form->history->page);

    const QString today = tk::dateToStr(QDate::currentDate());
    ASSERT_EQ(form->history->grid->model()->rowCount(), 2);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const QStringList cells = gridRow(row);
        ASSERT_EQ(cells.size(), 4);
        EXPECT_EQ(cells[0], today);
        EXPECT_TRUE(QTime::fromString(cells[1], QStringLiteral("HH:mm")).isValid()) << cells[1].toStdString();
        EXPECT_EQ(cells.mid(2), (QStringList{"AYSE", "EL-3"}));
    }
    // The current row's change shows whole under the grid; a tap on another
    // row shows its change.
    EXPECT_EQ(form->history->change->text(), QStringLiteral("stok düzeltme: miktar 2"));
    QAbstractItemView* grid = form->history->grid;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_EQ(form->history->change->text(), QStringLiteral("ürün kartı kaydedildi: fiyat 129,90 → 135,00"));
    EXPECT_FALSE(form->history->notice->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    // Nothing is held on the server while the clerk reads, and the barcode
    // box still takes the next scan, which turns back to the first page and
    // lets the history go.
    EXPECT_FALSE(terminal.transaction().inTransaction());
    EXPECT_TRUE(form->Edit1->hasFocus());
    scan(Tea);
    EXPECT_EQ(form->PageControl1->activePage(), form->TabSheet1);
    EXPECT_FALSE(form->history->query.active());
    EXPECT_EQ(form->cardState, 1);
}

// A long history comes a packet at a time as the clerk scrolls, each packet
// on a transaction of its own, and stays newest first across them; a change
// another terminal writes meanwhile pushes no row shown into the next packet
// a second time.
TEST_F(ProductHistoryTest, ALongHistoryComesAsTheGridScrolls) {
    constexpr int Rows = 30;
    const auto change = [this](int i) {
        db.exec(QStringLiteral("insert into terminal_gunluk (anahtar, kullanici, el_terminali, islem, urun_id, degisim) "
                               "values (?, 'AYSE', 'EL-3', 'fiyat/reyon değişti', 1, ?)"),
                {QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')), QStringLiteral("fiyat %1,00 → %2,00").arg(i - 1).arg(i)});
    };
    for (int i = 1; i <= Rows; ++i)
        change(i);
    showScreen(form);
    scan(Tea);
    turnTo(form->history->page);
    data::Query& rows = form->history->query;
    EXPECT_LT(rows.recordCount(), Rows);
    EXPECT_FALSE(terminal.transaction().inTransaction());
    change(Rows + 1);

    // The later pages read the product's rows by its index alone, as the
    // first: the bound of a page is no reason to read the key's index too.
    QStringList plans;
    data::setStatementObserver([&plans](const data::StatementTrace& t) { plans << t.plan; });
    for (int tries = 0; !rows.allFetched() && tries < Rows; ++tries) {
        form->history->grid->scrollToBottom();
        QCoreApplication::processEvents();
    }
    data::setStatementObserver(nullptr);
    plans.removeAll(QString());
    ASSERT_FALSE(plans.isEmpty());
    for (const QString& plan : plans)
        EXPECT_EQ(plan, QStringLiteral("PLAN SORT (TERMINAL_GUNLUK INDEX (IX_TERMINAL_GUNLUK_URUN))"));
    ASSERT_EQ(rows.recordCount(), Rows);
    for (int r = 0; r < Rows; ++r) {
        rows.moveTo(r);
        EXPECT_EQ(rows.fieldByName(QStringLiteral("NE")).asString(),
                  QStringLiteral("fiyat/reyon değişti: fiyat %1,00 → %2,00").arg(Rows - r - 1).arg(Rows - r))
            << r;
    }
    EXPECT_FALSE(terminal.transaction().inTransaction());
}

// The page reads the journal by its index on the product alone: the index
// on the line would add every row of the journal that is no line's.
TEST_F(ProductHistoryTest, ReadsByTheJournalsIndexOnTheProduct) {
    showScreen(form);
    EXPECT_EQ(db.plan(form->history->query.sqlText()),
              QStringLiteral("PLAN SORT (TERMINAL_GUNLUK INDEX (IX_TERMINAL_GUNLUK_URUN))"));
}

// A product with no journal rows, and a store without the journal, say so
// on the page in Turkish, with no box. (Whether the store has the journal is
// asked once per database, so each store is a test's own.)
class ProductHistoryNothingTest : public ProductHistoryTest {
protected:
    void expectSays(const QString& says) {
        showScreen(form);
        scan(Tea);
        turnTo(form->history->page);
        EXPECT_EQ(form->history->grid->model()->rowCount(), 0);
        EXPECT_TRUE(form->history->notice->isVisible());
        EXPECT_EQ(form->history->notice->caption(), says);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_TRUE(form->Edit1->hasFocus());
    }
};

TEST_F(ProductHistoryNothingTest, NoRowsForTheProduct) { expectSays(stock::ProductHistory::NoChanges); }

TEST_F(ProductHistoryNothingTest, NoJournalInTheStore) {
    db.exec(QStringLiteral("drop table terminal_gunluk"));
    expectSays(stock::ProductHistory::NoJournal);
}

} // namespace
