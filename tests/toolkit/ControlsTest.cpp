// Pick lists, clickable labels and page controls: their handlers run for the
// user's actions only, never for what the program sets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include "support/Gui.h"
#include "toolkit/Widgets.h"

namespace {

// Each test gets a form of its own that starts hidden. Tests that type keys go through activate(),
// while the mouse tests only show the form, since QTest hands mouse events straight to the widget.
struct Shown : ::testing::Test {
    tk::Form form{nullptr};
    void activate(QWidget* focus) {
        form.show();
        testsupport::makeActive(form);
        // A failed ASSERT here leaves only this helper, not the test that called it: the focus is
        // then never set and the test runs on to its own checks.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        focus->setFocus();
    }
};

using ComboBoxTest = Shown;

TEST_F(ComboBoxTest, ProgramChangesDoNotRunOnChange) {
    auto* combo = new tk::ComboBox(&form);
    int changes = 0;
    // Set before the first item is added, so the single count at the end covers adding, setText,
    // setItemIndex and clear alike.
    combo->onChange = [&] { ++changes; };
    combo->addItem("Yerel");
    combo->addItem("Uzak");
    // A plain QComboBox would select the first item added to an empty list.
    EXPECT_EQ(combo->itemIndex(), -1);   // adding picks nothing
    EXPECT_EQ(combo->text(), "");
    combo->setText("Uzak");
    EXPECT_EQ(combo->itemIndex(), 1);
    combo->setItemIndex(0);
    EXPECT_EQ(combo->text(), "Yerel");
    combo->setText("");
    EXPECT_EQ(combo->itemIndex(), -1);
    // Picks an item again, so that clear() has a text to remove; after setText("") the check below
    // would hold anyway.
    combo->setItemIndex(1);
    combo->clear();
    EXPECT_EQ(combo->text(), "");
    EXPECT_TRUE(combo->items().isEmpty());
    EXPECT_EQ(changes, 0);
}

TEST_F(ComboBoxTest, UserPickRunsOnChangeWithTheNewText) {
    auto* combo = new tk::ComboBox(&form);
    combo->addItem("Yerel");
    combo->addItem("Uzak");
    combo->setItemIndex(0);
    QStringList seen;
    // Reads the text inside the handler, so the box must already hold the new pick when it runs;
    // comparing the whole list also catches a second call.
    combo->onChange = [&] { seen << combo->text(); };
    activate(combo);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(seen, QStringList{"Uzak"});
}

TEST_F(ComboBoxTest, SortedListOrdersTurkishNames) {
    auto* combo = new tk::ComboBox(&form, tk::ComboBox::Style::DropDownList, true);
    for (const char* name : {"ZEYNEP GIDA", "ÇETİN LTD", "ali market", "ÖZ TİCARET", "CAN AŞ", "İNCİ", "IŞIK"})
        combo->addItem(QString::fromUtf8(name));
    // Plain code-point order would fail here: it puts "ali market" after "ZEYNEP GIDA", and "ÇETİN
    // LTD", "ÖZ TİCARET" and "İNCİ" last of all.
    const QStringList expected{QString::fromUtf8("ali market"), QString::fromUtf8("CAN AŞ"),
                               QString::fromUtf8("ÇETİN LTD"), QString::fromUtf8("IŞIK"),
                               QString::fromUtf8("İNCİ"), QString::fromUtf8("ÖZ TİCARET"),
                               QString::fromUtf8("ZEYNEP GIDA")};
    EXPECT_EQ(combo->items(), expected);
    EXPECT_EQ(combo->itemIndex(), -1);
}

TEST_F(ComboBoxTest, FreeTypingBoxTakesUpperCaseAndReportsTyping) {
    auto* combo = new tk::ComboBox(&form, tk::ComboBox::Style::DropDown, true);
    combo->setUpperCase(true);
    combo->addItem("A");
    combo->addItem("P");
    int changes = 0;
    combo->onChange = [&] { ++changes; };
    activate(combo);
    QTest::keyClicks(combo->lineEdit(), "gida");
    EXPECT_EQ(combo->text(), QString::fromUtf8("GİDA"));
    // One report per typed letter, four for "gida". The setText below takes a text that is not in
    // the list and leaves the count at 4.
    EXPECT_EQ(changes, 4);
    combo->setText("SERBEST");
    EXPECT_EQ(combo->text(), "SERBEST");
    EXPECT_EQ(changes, 4);
}

TEST_F(Shown, LabelClickRunsOnRelease) {
    auto* label = new tk::Label(&form, "Sat.F.:");
    int clicks = 0;
    label->onClick = [&] { ++clicks; };
    form.show();
    QTest::mousePress(label, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    QTest::mouseRelease(label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Shown, LabelGrowsWithItsCaption) {
    auto* label = new tk::Label(&form, "000");
    tk::place(label, 72, 45, 18, 13);
    // Read after place(), so the longer caption is measured against the placed width.
    const int narrow = label->width();
    label->setCaption(QString::fromUtf8("ÇOK UZUN BİR ÜRÜN ADI"));
    EXPECT_GT(label->width(), narrow);
    EXPECT_EQ(label->pos(), QPoint(72, 45));
}

TEST_F(Shown, PageControlReportsOnlyTheUsersTurn) {
    auto* pages = new tk::PageControl(&form);
    tk::place(pages, 0, 0, 240, 200);
    auto* first = new tk::TabSheet(pages, "Firma Bilgi");
    auto* second = new tk::TabSheet(pages, QString::fromUtf8("Cari Döküm"));
    int changes = 0, secondShown = 0;
    pages->onChange = [&] { ++changes; };
    second->onShow = [&] { ++secondShown; };
    form.show();
    EXPECT_EQ(pages->activePage(), first);
    // A turn made by the program still runs the sheet's own onShow, but not the page control's
    // onChange.
    pages->setActivePage(second);
    EXPECT_EQ(pages->activePage(), second);
    EXPECT_EQ(secondShown, 1);
    EXPECT_EQ(changes, 0);
    QTabBar* bar = pages->tabBar();
    // The second page is active by now, so clicking the first tab is a real turn.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(pages->activePage(), first);
    EXPECT_EQ(changes, 1);
}

TEST(Colours, BgrNumbers) {
    struct Case {
        int bgr;
        QColor colour;
    };
    // Red is the lowest byte and blue the highest: 16768405 is 0xFFDD95, so blue 255, green 221,
    // red 149. Its three parts differ, so swapped channels would show.
    const Case cases[] = {{65535, QColor(255, 255, 0)},
                          {16777215, QColor(255, 255, 255)},
                          {16768405, QColor(149, 221, 255)},
                          {255, QColor(255, 0, 0)}};
    for (const auto& c : cases) {
        EXPECT_EQ(tk::colorFromBgr(c.bgr), c.colour) << c.bgr;
        EXPECT_EQ(tk::bgrFromColor(c.colour), c.bgr) << c.bgr;
    }
}

TEST(Memo, LinesInOrderWithEmptyOnes) {
    tk::Memo memo(nullptr);
    EXPECT_TRUE(memo.lines().isEmpty());
    memo.addLine("Fir.No:1");
    memo.addLine("");
    memo.addLine("Adres :");
    EXPECT_EQ(memo.lines(), (QStringList{"Fir.No:1", "", "Adres :"}));
    // An empty list must leave no lines at all, not one empty line, which addLine("") above shows
    // to be a line in its own right.
    memo.setLines({});
    EXPECT_TRUE(memo.lines().isEmpty());
}

} // namespace
