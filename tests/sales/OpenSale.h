#pragma once

// Opening a sale's lines the way the store staff do: the sales list shows
// the open sales, the sale is picked in its grid and "Fatura İçeriği"
// pressed. `steps` run while the lines screen shows; it is closed after them
// if they left it open.

#include <QAbstractItemView>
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

} // namespace testsupport
