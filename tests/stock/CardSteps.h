#pragma once

// The clerk's steps on the product card, shared by its screen tests.

#include <QTabBar>
#include <gtest/gtest.h>

#include "stock/ProductCardForm.h"
#include "support/Gui.h"

namespace testsupport {

// A scan into the barcode box; what an earlier search left there is
// deleted first, as the box keeps it while it has the focus.
inline void scanOnCard(TForm3& card, const QString& barcode) {
    card.Edit1->setFocus();
    card.Edit1->clear();
    typeText(card.Edit1, barcode);
    pressEnter(card.Edit1);
}

// Turns to a page as the user does, by its tab.
inline void turnCardTo(TForm3& card, tk::TabSheet* page) {
    QTabBar* bar = card.PageControl1->tabBar();
    click(bar);   // the bar takes the focus first
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(card.PageControl1->indexOf(page)).center());
    ASSERT_EQ(card.PageControl1->activePage(), page);
}

} // namespace testsupport
