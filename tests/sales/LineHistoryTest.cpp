// A sale line's history on the sales lines screen, after the screen's own
// writes: a line added by a scan and its quantity changed in the grid, by a
// user on a named handheld. Shown on F2 and on a long press on the line.

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QRegularExpression>

#include <memory>
#include <tuple>
#include <gtest/gtest.h>

#include "OpenSale.h"
#include "base/Regional.h"
#include "sales/LineHistory.h"
#include "sales/SalesLinesForm.h"
#include "sales/SalesListForm.h"
#include "support/Gui.h"
#include "support/ScreenTest.h"

using testsupport::TestDb;

namespace {

class LineHistoryTest : public testsupport::ScreenTest {
protected:
    LineHistoryTest() : ScreenTest(TestDb::Content::Demo) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("el_terminali.txt"), QStringLiteral("EL-3\n")));
        // Slips are left for the desktop to print.
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("prntr.txt"), QString()));
        ASSERT_NO_FATAL_FAILURE(writeSetting(QStringLiteral("firma.txt"), QStringLiteral("ZEMA KUTS TİC.\r\n")));
        ASSERT_NO_FATAL_FAILURE(startTerminal());
        terminal.setUserName(QStringLiteral("AYSE"));
        terminal.setMenuUser(QStringLiteral("AYSE"));
        for (const auto& [id, barcode, name, price] :
             {std::tuple{101, "7770001000011", "ALFA KALEM", 12.0}, std::tuple{102, "7770001000028", "ALFA SİLGİ", 2.5}})
            db.exec(QStringLiteral("insert into urunler (uid, ubarkod, uad, ubirim, usonsatfiy, ukdvmatrah, uotv, uakpas) "
                                   "values (?, ?, ?, 'ADET', ?, 20, 0, 'A')"),
                    {id, QString::fromLatin1(barcode), QString::fromUtf8(name), price});
        db.exec(QStringLiteral("insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, "
                               "satfirmaadi, satekiskyuzde, satak, satkul) values (50, '50', '2025-04-01', "
                               "'2025-04-30', 'PEŞİN', 1, 'ALİ''NİN BAKKALI', 0, 'A', 'AYSE')"));
        // A line the desktop entered: the journal has nothing of it.
        db.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfaturunbarkod, sfaturunad, sfatmiktar, "
                               "sfattutar, sfattoplam, sfatak) values (50, 102, '7770001000028', 'ALFA SİLGİ', 1, "
                               "2.5, 2.5, 'A')"));
    }
    void TearDown() override { list.reset(); }

    void onSale(const std::function<void(TForm8&)>& steps) {
        list = std::make_unique<TForm6>(terminal, login.get());
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        testsupport::openSale(*list, QStringLiteral("50"), steps);
    }

    static void addLine(TForm8& f, const QString& quantity, const QString& price) {
        testsupport::addSaleLine(f, QStringLiteral("7770001000011"), quantity, price);
    }
    // A new quantity typed into the line's cell, left by Tab.
    static void changeQuantity(TForm8& f, int row, const QString& quantity) {
        QAbstractItemView* grid = f.DBGrid2;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 2)).center());
        QTest::keyClicks(grid->viewport(), quantity);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid->viewport()) << "no cell editor opened";
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (QWidget* next = QApplication::focusWidget(); next && next->parentWidget() == grid->viewport())
            QTest::keyClick(next, Qt::Key_Escape);
    }
    // The grid's row of the product named `name`.
    static int rowOf(TForm8& f, const QString& name) {
        const QAbstractItemModel* m = f.DBGrid2->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == name)
                return r;
        return -1;
    }
    static QPoint rowCentre(TForm8& f, int row) {
        return f.DBGrid2->visualRect(f.DBGrid2->model()->index(row, 0)).center();
    }
    static void tapRow(TForm8& f, int row) {
        QTest::mouseClick(f.DBGrid2->viewport(), Qt::LeftButton, {}, rowCentre(f, row));
    }
    // The clerk's two ways to ask: F2, and a finger held on the row until
    // something shows, then lifted.
    static void pressF2(QWidget* on) { QTest::keyClick(on, Qt::Key_F2); }
    void longPress(TForm8& f, int row, const std::function<bool()>& shown) {
        QTest::mousePress(f.DBGrid2->viewport(), Qt::LeftButton, {}, rowCentre(f, row));
        EXPECT_TRUE(QTest::qWaitFor(shown, 5000));
        QTest::mouseRelease(f.DBGrid2->viewport(), Qt::LeftButton, {}, rowCentre(f, row));
    }
    // The entries the history screen showed after `ask`; the clerk closes
    // it with Enter on "Tamam".
    QString historyScreen(const std::function<void(const std::function<bool()>&)>& ask) {
        dialogs.clear();
        auto shown = std::make_shared<QString>();
        testsupport::whenShown<sales::LineHistoryForm>([shown](sales::LineHistoryForm* history) {
            *shown = history->Memo1->toPlainText();
            // The window's own focus, which a window system busy elsewhere
            // may not have made active yet.
            EXPECT_EQ(history->focusWidget(), history->Button1);
            testsupport::pressEnter(history->Button1);
        });
        ask([shown] { return !shown->isEmpty(); });
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        return *shown;
    }
    // The box's text after `ask`, where there is nothing to list.
    QString box(const std::function<void(const std::function<bool()>&)>& ask) {
        dialogs.clear();
        ask([this] { return !dialogs.texts().isEmpty(); });
        EXPECT_EQ(dialogs.messages().size(), 1) << dialogs.texts().join('|').toStdString();
        return dialogs.messages().value(0);
    }

    std::unique_ptr<TForm6> list;
};

TEST_F(LineHistoryTest, ShowsTheLinesRowsNewestFirstOnF2AndOnALongPress) {
    onSale([&](TForm8& f) {
        addLine(f, QStringLiteral("2"), QStringLiteral("12"));
        ASSERT_EQ(f.DBGrid2->model()->rowCount(), 2);
        const int added = rowOf(f, QStringLiteral("ALFA KALEM"));
        const int desktops = rowOf(f, QStringLiteral("ALFA SİLGİ"));
        ASSERT_GE(added, 0);
        ASSERT_GE(desktops, 0);
        // Another line is tapped first: typing on the line "+" has just
        // added, without moving off it, opens no cell editor in the grid.
        tapRow(f, desktops);
        changeQuantity(f, added, QStringLiteral("3"));
        ASSERT_EQ(f.DBGrid2->model()->index(added, 2).data().toString(), QStringLiteral("3"));
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

        // Each entry: when, who / which handheld, then what from what.
        const QString when = QRegularExpression::escape(tk::dateToStr(QDate::currentDate())) +
                             QStringLiteral(" \\d\\d:\\d\\d AYSE / EL-3\n");
        const QRegularExpression expected(QStringLiteral("^") + when + QStringLiteral("satış satırı değişti: miktar 2 → 3\n\n") +
                                          when + QStringLiteral("satış satırı eklendi: [^\n]*miktar 2[^\n]*$"));

        tapRow(f, added);
        f.Edit1->setFocus();
        const QString byKey = historyScreen([&](auto) { pressF2(f.Edit1); });
        EXPECT_TRUE(expected.match(byKey).hasMatch()) << byKey.toStdString();
        // The lines screen is active again once the history screen is gone.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_TRUE(f.Edit1->hasFocus());

        // From the grid, the focus goes back to the barcode box.
        EXPECT_EQ(historyScreen([&](const auto& shown) { longPress(f, added, shown); }), byKey);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_TRUE(f.Edit1->hasFocus());

        // A tap is not a long press; the desktop's line has no rows.
        dialogs.clear();
        tapRow(f, desktops);
        QTest::qWait(sales::LineHistory::LongPressMs + 300);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(box([&](auto) { pressF2(f.DBGrid2); }), sales::LineHistory::NoChanges);
        EXPECT_TRUE(f.Edit1->hasFocus());
    });
}

TEST_F(LineHistoryTest, SaysSoWithoutTheJournal) {
    db.exec(QStringLiteral("drop table terminal_gunluk"));
    onSale([&](TForm8& f) {
        addLine(f, QStringLiteral("2"), QStringLiteral("12"));
        ASSERT_EQ(f.DBGrid2->model()->rowCount(), 2);
        const int added = rowOf(f, QStringLiteral("ALFA KALEM"));
        ASSERT_GE(added, 0);
        tapRow(f, added);
        EXPECT_EQ(box([&](auto) { pressF2(f.DBGrid2); }), sales::LineHistory::NoJournal);
        EXPECT_EQ(box([&](const auto& shown) { longPress(f, added, shown); }), sales::LineHistory::NoJournal);
        EXPECT_TRUE(dialogs.errors().isEmpty());
    });
}

} // namespace
