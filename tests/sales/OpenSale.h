#pragma once

// Opening a sale's lines the way the store staff do: the sales list shows
// the open sales, the sale is picked in its grid and "Fatura İçeriği"
// pressed. `steps` run while the lines screen shows; it is closed after them
// if they left it open. A cell of its lines grid is edited by a tap, the
// keys typed, and Tab or Enter.

#include <QAbstractItemView>
#include <QApplication>
#include <gtest/gtest.h>

#include <functional>

#include "sales/SalesLinesForm.h"
#include "sales/SalesListForm.h"
#include "support/Gui.h"

namespace testsupport {

inline void openSale(TForm6& list, const QString& fatNo, const std::function<void(TForm8&)>& steps) {
    click(list.rb1);
    click(list.Button1);
    QAbstractItemView* grid = list.DBGrid1;
    const QAbstractItemModel* m = grid->model();
    int row = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == fatNo)
            row = r;
    ASSERT_GE(row, 0) << "sale " << fatNo.toStdString() << " is not listed as open";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(row, 1)).center());
    ASSERT_EQ(list.Label4->caption(), fatNo);

    bool shown = false;
    whenShown<TForm8>([&](TForm8* form) {
        shown = true;
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        steps(*form);
        if (form->isVisible())
            form->close();
    });
    click(list.Button3);
    ASSERT_TRUE(shown);
}

// Scan, quantity, Enter, price, Enter: the focus cycle of one line.
inline void addSaleLine(TForm8& f, const QString& barcode, const QString& quantity, const QString& price) {
    typeText(f.Edit1, barcode);
    pressEnter(f.Edit1);
    QTest::keyClicks(f.Edit2, quantity);
    pressEnter(f.Edit2);
    f.Edit5->selectAll();
    QTest::keyClick(f.Edit5, Qt::Key_Delete);
    QTest::keyClicks(f.Edit5, price);
    pressEnter(f.Edit5);
}

// Types `text` into a cell of the lines grid and leaves the cell by Tab
// (a change of column) or Enter. A tap on a cell already selected (the
// line the screen has just added is) opens its editor only once the
// double-click time has passed, as a clerk's second tap does; keys typed
// before that are not the cell's.
inline void editCell(TForm8& f, int row, int column, const QString& text, Qt::Key leaveBy) {
    QAbstractItemView* grid = f.DBGrid2;
    const QModelIndex cell = grid->model()->index(row, column);
    const bool selected = grid->selectionModel()->isSelected(cell);
    const auto cellEditor = [grid] {
        QWidget* w = QApplication::focusWidget();
        return w && w->parentWidget() == grid->viewport() ? w : nullptr;
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    if (selected) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return cellEditor() != nullptr; }, 3000)) << "no cell editor opened";
        QTest::keyClick(cellEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cellEditor(), text);
    } else {
        QTest::keyClicks(grid->viewport(), text);
    }
    QWidget* editor = cellEditor();
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    QTest::keyClick(editor, leaveBy);
    // The view commits an Enter after the key has been handled.
    QCoreApplication::processEvents();
    // Tab opens the next cell's editor; leave it unchanged.
    if (QWidget* next = cellEditor())
        QTest::keyClick(next, Qt::Key_Escape);
}

} // namespace testsupport
