// The data grid, data label and data edit on a real database: what the user
// sees and does in them must match the query's rows and current row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "support/Gui.h"
#include "data/Database.h"
#include "support/DialogRecorder.h"
#include "support/TestDb.h"
#include "datacontrols/DataControls.h"

namespace {

using testsupport::TestDb;

// Drives the data-bound grid, label and edit against a real query and checks that widget and query
// agree in both directions. The tests either move or change the query and read the widget, or send
// keys and clicks to the widget and read the query. DataControls supplies the rows, the query and
// the DataSource between query and widgets, and Grid adds a grid with a name column and a price
// column. Tests that send input call activate() first, since keys need a focused widget in an
// active window. An edit passes from the widget to the field, is posted to the query's row, and
// reaches the table with applyUpdates().
constexpr int kProducts = 25;

// 25 products, uid 1..25, names P01..P25, prices 1.5 .. 25.5.
class DataControls : public ::testing::Test {
protected:
    void SetUp() override {
        db.configure(conn);
        for (int i = 1; i <= kProducts; ++i)
            db.exec(QStringLiteral("insert into urunler (uid, uad, usonsatfiy) values (?, ?, ?)"),
                    {QVariant(i), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QVariant(i + 0.5)});
        // Far below the 25 rows, so that opening the query leaves rows to fetch and the tests can
        // watch the grid ask for more.
        q.packetSize = 3;
        q.setSql(QStringLiteral("select uid, uad, usonsatfiy from urunler order by uid"));
        q.afterScroll = [this] { ++scrolls; };
        q.afterPost = [this] { ++posts; };
        form.setClientSize(240, 200);
    }
    void TearDown() override {
        // An error while disconnecting must not escape from the teardown and be reported in place
        // of the test's own result.
        try {
            conn.disconnect();
        } catch (...) {
        }
    }

    // A failed assertion here ends this helper and marks the test as failed, but the calling test
    // runs on.
    void activate(QWidget* focus) {
        form.show();
        testsupport::makeActive(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        focus->setFocus();
    }

    // The order of these members counts, as they are destroyed from the last to the first: the
    // source goes before the form and its widgets, the query before its connection, and the
    // database last.
    TestDb db;
    data::Connection conn;
    data::Query q{conn, QStringLiteral("ib1")};
    tk::Form form{nullptr};
    tk::DataSource source{q};
    int scrolls = 0;
    int posts = 0;
};

class Grid : public DataControls {
protected:
    void SetUp() override {
        DataControls::SetUp();
        grid = new tk::DBGrid(&form, source);
        tk::place(grid, 0, 0, 240, 120);
        // The grid is 120 high, so at 15 a row no more than eight rows fit, far fewer than the 25
        // in the table.
        grid->setDefaultRowHeight(15);
        // The two field names are written in different case on purpose of no consequence: both
        // columns find their field.
        grid->addColumn(QStringLiteral("UAD"), QString::fromUtf8("Ürün Adı"), 100);
        grid->addColumn(QStringLiteral("usonsatfiy"), QStringLiteral("Fiyat"), 50, Qt::AlignRight);
    }

    // Reads the model's display text, so it also works for rows scrolled out of view and for a
    // form that was not shown.
    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    int rows() const { return grid->model()->rowCount(); }
    int gridRow() const { return grid->currentIndex().row(); }
    QPoint cellCentre(int row, int column) const {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // grid around it.
    void clickCell(int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    }
    // Types into the cell editor that the first key opened, then presses `end`.
    void typeInCell(const QString& text, Qt::Key end = Qt::Key_Return) {
        // For "9,75" the grid gets the 9, which opens the editor, and the editor gets ",75". The
        // first character has to exist in Latin-1.
        QTest::keyClick(grid, text[0].toLatin1());
        QWidget* editor = QApplication::focusWidget();
        // If the focus is still on the grid, no editor was opened and the remaining keys would go
        // to the wrong widget.
        ASSERT_NE(editor, grid);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, end);
        QCoreApplication::processEvents();
    }

    tk::DBGrid* grid = nullptr;
};

TEST_F(Grid, ShowsFetchedRowsAndFetchesMoreAsTheUserScrolls) {
    activate(grid);
    q.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), q.recordCount());
    EXPECT_LT(q.recordCount(), kProducts);   // only what fills the grid
    EXPECT_EQ(cell(0, 0), "P01");
    // Row index 1 is uid 2 with the price 2 + 0.5, shown with a decimal comma.
    EXPECT_EQ(cell(1, 1), "2,5");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Ürün Adı"));
    EXPECT_EQ(grid->columnWidth(0), 100);
    // Tests the one bit, because the alignment may carry a vertical flag as well.
    EXPECT_TRUE(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);

    // The bound turns a grid that stops fetching into a failed check below instead of an endless
    // loop.
    for (int i = 0; i < 20 && !q.allFetched(); ++i) {
        QTest::keyClick(grid, Qt::Key_PageDown);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(rows(), kProducts);
    EXPECT_EQ(cell(kProducts - 1, 0), "P25");
    EXPECT_EQ(gridRow(), q.recNo());
}

TEST_F(Grid, FollowsTheQuerysCurrentRow) {
    // The form is not shown in this test: the grid has to follow the query even while it is
    // invisible. Row numbers count from 0 on both sides.
    q.open();
    EXPECT_EQ(gridRow(), 0);
    q.moveTo(2);
    EXPECT_EQ(gridRow(), 2);
    q.last();   // fetches every row
    EXPECT_EQ(rows(), kProducts);
    EXPECT_EQ(gridRow(), kProducts - 1);
    q.first();
    EXPECT_EQ(gridRow(), 0);
    grid->setRowSelect(true);
    grid->setRowIndicator(true);
    q.moveTo(4);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(4, {}));
    // The row header marks the current row with a triangle and leaves the others blank.
    EXPECT_EQ(grid->model()->headerData(4, Qt::Vertical).toString(), QString::fromUtf8("\u25B6"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), "");
    q.close();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(grid->currentIndex().isValid());
}

TEST_F(Grid, ClickAndKeysMoveTheQuery) {
    activate(grid);
    q.open();
    QCoreApplication::processEvents();
    // Forgets the scrolls counted while opening, so that the numbers below come from the click and
    // the keys alone.
    scrolls = 0;
    int rowAtCellClick = -1;
    grid->onCellClick = [&] { rowAtCellClick = q.recNo(); };
    clickCell(2, 0);
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(rowAtCellClick, 2);   // the query has moved before the click handler runs
    EXPECT_EQ(q.fieldByName("uad").asString(), "P03");
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(scrolls, 2);
    // Moving sideways changes the column and not the row, so the query must not report a scroll.
    QTest::keyClick(grid, Qt::Key_Right);   // another column of the same row
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(scrolls, 2);
    int doubles = 0;
    grid->onDblClick = [&] { ++doubles; };
    clickCell(1, 0);   // QTest delivers a double click only on the cell pressed just before
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(q.recNo(), 1);
}

TEST_F(Grid, ColumnExitComesBeforeTheRowChanges) {
    activate(grid);
    q.open();
    QCoreApplication::processEvents();
    QStringList events;
    grid->onColExit = [&] { events << QStringLiteral("exit %1 row %2").arg(grid->selectedIndex()).arg(q.recNo()); };
    grid->onColEnter = [&] { events << QStringLiteral("enter %1 row %2").arg(grid->selectedIndex()).arg(q.recNo()); };
    clickCell(1, 0);   // same column: no column events
    EXPECT_TRUE(events.isEmpty());
    // From row 1, column 0 to row 3, column 1. The exit handler runs while the query is still on
    // row 1, so it can act on the row being left; the enter handler finds the query on row 3.
    clickCell(3, 1);
    // selectedIndex already names the new column; the row is still the old one.
    EXPECT_EQ(events, (QStringList{"exit 1 row 1", "enter 1 row 3"}));
    EXPECT_EQ(grid->selectedField()->fieldName().toLower(), "usonsatfiy");
}

TEST_F(Grid, CellEditWritesTheFieldAndEnterPostsTheRow) {
    grid->setColumnEditable(1, true);
    activate(grid);
    q.open();
    QCoreApplication::processEvents();
    clickCell(1, 1);
    // Counts from here on, so that the single post expected below is the one made by Enter.
    posts = 0;
    typeInCell(QStringLiteral("9,75"));
    EXPECT_EQ(q.state(), data::QueryState::Browse);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(q.fieldByName("usonsatfiy").asFloat(), 9.75);
    EXPECT_EQ(cell(1, 1), "9,75");
    EXPECT_TRUE(q.updatesPending());
    // Posting changed the query's cached row and left an update pending. It is sent here and then
    // committed, before the table is read through the other helper.
    q.applyUpdates();
    conn.transaction().commit();
    EXPECT_EQ(db.scalar(QStringLiteral("select usonsatfiy from urunler where uid = 2")), "9,75");
}

TEST_F(Grid, ColumnExitSeesTheUnpostedEditAndARowChangePostsIt) {
    grid->setColumnEditable(1, true);
    activate(grid);
    q.open();
    QCoreApplication::processEvents();
    clickCell(0, 1);
    QString seen;
    grid->onColExit = [&] {
        // Records the query's state and the field as the exit handler finds them: the typed value
        // is already in the field, but the row is not posted.
        seen = QStringLiteral("%1 %2").arg(q.state() == data::QueryState::Edit ? "edit" : "browse",
                                           q.fieldByName("usonsatfiy").asString());
    };
    posts = 0;
    typeInCell(QStringLiteral("7,5"), Qt::Key_Backtab);   // back to the name column
    EXPECT_EQ(seen, "edit 7,5");
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(q.state(), data::QueryState::Edit);
    // Leaving the row is what posts it. The Backtab before stayed on row 0 and left the query in
    // the Edit state.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(q.state(), data::QueryState::Browse);
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(cell(0, 1), "7,5");
}

// The sales lines post, apply, refresh and commit from inside the column
// exit handler; the grid must come out of it on the same row, showing the
// stored value.
TEST_F(Grid, ColumnExitHandlerMayPostApplyAndRefresh) {
    grid->setColumnEditable(1, true);
    // Replaces the fixture's counter. Refreshing reads the rows anew while the grid is still
    // inside its column change, which is what could make it lose its place.
    q.afterPost = [this] {
        q.applyUpdates();
        q.refresh();
        // Commits but keeps the transaction going, so the query can be used further without
        // starting another.
        conn.transaction().commitRetaining();
    };
    grid->onColExit = [this] {
        // The handler also runs when a column is left without an edit, so it posts only when there
        // is one.
        if (q.state() == data::QueryState::Edit)
            q.post();
    };
    activate(grid);
    q.open();
    QCoreApplication::processEvents();
    clickCell(2, 1);
    typeInCell(QStringLiteral("4,25"), Qt::Key_Backtab);
    EXPECT_EQ(q.state(), data::QueryState::Browse);
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(gridRow(), 2);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(rows(), q.recordCount());
    EXPECT_EQ(cell(2, 1), "4,25");
    EXPECT_EQ(db.scalar(QStringLiteral("select usonsatfiy from urunler where uid = 3")), "4,25");
}

TEST_F(Grid, ReadOnlyColumnsAndBadTextsLeaveTheRowAlone) {
    // Takes the place of the user for the message boxes and keeps their texts for the checks
    // below.
    testsupport::DialogRecorder boxes;
    grid->setColumnEditable(1, true);
    activate(grid);
    q.open();
    QCoreApplication::processEvents();
    clickCell(0, 0);
    // The name column was not made editable, so the key opens no editor: the focus stays on the
    // grid and the query in Browse.
    QTest::keyClicks(grid, "X");   // the name column is not editable
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(q.state(), data::QueryState::Browse);
    EXPECT_EQ(cell(0, 0), "P01");

    clickCell(0, 1);
    typeInCell(QStringLiteral("1.5,5"));   // two separators make no number
    EXPECT_EQ(boxes.errors(), QStringList{"\"1.5,5\" is not a valid float"});
    // The rejected text does not reach the field, so the row keeps 1.5 and has nothing to apply.
    EXPECT_EQ(q.fieldByName("usonsatfiy").asFloat(), 1.5);
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(Grid, EscapeCancelsTheRowEdit) {
    grid->setColumnEditable(1, true);
    activate(grid);
    q.open();
    QCoreApplication::processEvents();
    clickCell(0, 1);
    // Backtab puts 3 into the field and leaves the row unposted, so Escape then goes to the grid
    // and concerns the whole row, not a cell editor.
    typeInCell(QStringLiteral("3"), Qt::Key_Backtab);
    ASSERT_EQ(q.state(), data::QueryState::Edit);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(q.state(), data::QueryState::Browse);
    EXPECT_EQ(cell(0, 1), "1,5");
    // The grid uses up the Escape; it must not go on to close the form.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Grid, RebindsByNameWhenTheQueryReopensWithAnotherSelect) {
    q.open();
    EXPECT_EQ(cell(0, 0), "P01");
    q.close();
    // Price now comes first and the rows run downwards from 25. The grid still shows the name in
    // column 0, which proves that its columns are bound by field name and not by position.
    q.setSql(QStringLiteral("select usonsatfiy, uid, uad from urunler where uid > 20 order by uid desc"));
    q.open();
    EXPECT_EQ(rows(), q.recordCount());
    EXPECT_EQ(cell(0, 0), "P25");
    EXPECT_EQ(cell(0, 1), "25,5");
    EXPECT_EQ(grid->columnWidth(0), 100);   // kept across the new result
    q.close();
    q.setSql(QStringLiteral("select uid from urunler"));
    q.open();
    EXPECT_EQ(cell(0, 0), "");   // no such field in this result
    EXPECT_EQ(grid->selectedField(), nullptr);
    // Bound again in code, as screens do after opening.
    grid->setColumnField(0, QStringLiteral("uid"));
    EXPECT_EQ(cell(0, 0), "1");
}

TEST_F(Grid, DisabledControlsCatchUpWhenEnabled) {
    q.open();
    q.disableControls();
    q.moveTo(5);
    q.last();
    // While the controls are disabled the grid keeps its old row and row count, though the query
    // has fetched everything and stands on the last row.
    EXPECT_EQ(gridRow(), 0);
    EXPECT_LT(rows(), kProducts);
    q.enableControls();
    EXPECT_EQ(rows(), kProducts);
    EXPECT_EQ(gridRow(), kProducts - 1);

    // A harder case than a move: the query is closed and opened with another select while the grid
    // is not told, so enabling must take over the new result and not just a position.
    q.disableControls();
    q.close();
    q.setSql(QStringLiteral("select uid, uad, usonsatfiy from urunler where uid <= 2"));
    q.open();
    q.enableControls();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(cell(1, 0), "P02");
}

TEST_F(Grid, InsertedRowIsShownUntilCancelled) {
    q.open();
    q.last();
    q.append();
    EXPECT_EQ(rows(), kProducts + 1);
    // The appended row comes after the 25 others, at index 25. Cancelling removes it and brings
    // the grid back to index 24.
    EXPECT_EQ(gridRow(), kProducts);
    q.cancel();
    EXPECT_EQ(rows(), kProducts);
    EXPECT_EQ(gridRow(), kProducts - 1);
}

// A title the machine draws wider than its column takes the room it lacks
// from the other column, whichever font the titles get and whenever; the
// grid's columns keep their width together.
TEST_F(Grid, EveryTitleShowsWholeInTheColumnsWidthTogether) {
    // The width a title needs: its text in the header's present font, plus the style's margin on
    // both sides.
    auto titleNeed = [this](int column) {
        const int margin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
        return QFontMetrics(grid->horizontalHeader()->font())
                   .horizontalAdvance(grid->model()->headerData(column, Qt::Horizontal).toString()) +
               2 * margin;
    };
    auto expectWhole = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_GE(grid->columnWidth(1), titleNeed(1));
        EXPECT_GE(grid->columnWidth(0), titleNeed(0));
        // 160 + 50, the widths after the first setColumnWidth() below. What one column gains, the
        // other has to give.
        EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1), 210);
    };
    grid->setColumnWidth(0, 160);
    ASSERT_LT(titleNeed(1), 50);   // the fixture's titles fit as placed
    EXPECT_EQ(grid->columnWidth(1), 50);

    tk::setFont(grid, QStringLiteral("Tahoma"), 26);   // the titles inherit it
    // Makes sure that the large font really creates the shortage, since the checks would otherwise
    // pass without any shifting.
    ASSERT_GT(titleNeed(1), 50);
    expectWhole("the grid's font");
    q.open();
    expectWhole("the query opened");
    // The widths asked for add up to 210 again, but 20 is too narrow for the price title, so the
    // grid has to give that column more than was asked and take it from column 0.
    grid->setColumnWidth(1, 20);
    grid->setColumnWidth(0, 190);
    expectWhole("a width set");
    grid->setTitleFont(QStringLiteral("Tahoma"), 30);
    expectWhole("a title font");
    form.show();
    expectWhole("shown");
}

TEST(GridLifetime, QueryOrSourceMayGoFirst) {
    TestDb db;
    data::Connection conn;
    db.configure(conn);
    db.exec(QStringLiteral("insert into urunler (uid, uad) values (1, 'P01')"));
    tk::Form form(nullptr);

    // Held by a pointer so that it can be destroyed ahead of the source and the grid that show it.
    auto query = std::make_unique<data::Query>(conn);
    query->setSql(QStringLiteral("select uid, uad from urunler"));
    tk::DataSource source(*query);
    auto* grid = new tk::DBGrid(&form, source);
    grid->addColumn(QStringLiteral("uad"), QStringLiteral("Ad"), 50);
    query->open();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    query.reset();
    // The source drops its query when the query goes, and the grid empties instead of reading rows
    // that no longer exist.
    EXPECT_EQ(source.query(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);

    data::Query other(conn);
    other.setSql(QStringLiteral("select uid, uad from urunler"));
    // The opposite order: here the source goes while its query stays open with a row in it.
    auto otherSource = std::make_unique<tk::DataSource>(other);
    auto* second = new tk::DBGrid(&form, *otherSource);
    second->addColumn(QStringLiteral("uad"), QStringLiteral("Ad"), 50);
    other.open();
    ASSERT_EQ(second->model()->rowCount(), 1);
    otherSource.reset();
    EXPECT_EQ(second->model()->rowCount(), 0);
    other.close();   // no observer left to tell
    conn.disconnect();
}

TEST_F(DataControls, DataLabelShowsTheCurrentRowsField) {
    auto* text = new tk::DBText(&form, source, QStringLiteral("uad"));
    EXPECT_EQ(text->text(), "");
    q.open();
    EXPECT_EQ(text->text(), "P01");
    q.moveTo(3);
    EXPECT_EQ(text->text(), "P04");
    q.edit();
    q.fieldByName("uad").setAsString("YENİ");
    // The label shows the field's value as it is set, before any post, and goes back to the stored
    // name on cancel.
    EXPECT_EQ(text->text(), QString::fromUtf8("YENİ"));
    q.cancel();
    EXPECT_EQ(text->text(), "P04");
    q.close();
    EXPECT_EQ(text->text(), "");
}

TEST_F(DataControls, DataEditTypingEditsTheRow) {
    auto* name = new tk::DBEdit(&form, source, QStringLiteral("uad"));
    name->setUpperCase(true);
    auto* price = new tk::DBEdit(&form, source, QStringLiteral("usonsatfiy"));
    tk::place(price, 0, 30, 80, 21);
    EXPECT_TRUE(name->isReadOnly());   // nothing to edit while the query is closed
    q.open();
    q.moveTo(1);
    EXPECT_EQ(name->text(), "P02");
    EXPECT_EQ(price->text(), "2,5");
    activate(name);
    // Typing then replaces the old name instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "ekmek");
    // The typing itself put the query into the Edit state; no edit() was called, because the
    // source's autoEdit was left on.
    EXPECT_EQ(q.state(), data::QueryState::Edit);
    EXPECT_EQ(q.fieldByName("uad").asString(), "EKMEK");
    EXPECT_EQ(name->text(), "EKMEK");
    q.post();
    // Leaving the row and coming back shows that the upper-case name is in the query's row and not
    // just in the widget.
    q.moveTo(0);
    EXPECT_EQ(name->text(), "P01");
    q.moveTo(1);
    EXPECT_EQ(name->text(), "EKMEK");
}

TEST_F(DataControls, DataEditReportsABadNumberWhenLeft) {
    testsupport::DialogRecorder boxes;
    auto* price = new tk::DBEdit(&form, source, QStringLiteral("usonsatfiy"));
    auto* other = new tk::Edit(&form);
    tk::place(other, 0, 30, 80, 21);
    q.open();
    activate(price);
    price->selectAll();
    // "1" and "12" are numbers and are taken as they are typed. "12," is not complete, so the
    // field stays at 12 and no box appears while the user may still go on.
    QTest::keyClicks(price, "12,");   // half typed: quietly waits
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(q.fieldByName("usonsatfiy").asFloat(), 12.0);   // "12" was taken on the way
    // The 5 makes "12,5", which is taken as 12.5; the x spoils the text, and that is reported when
    // the focus leaves. The field keeps the last good number.
    QTest::keyClicks(price, "5x");
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(boxes.errors(), QStringList{"\"12,5x\" is not a valid float"});
    EXPECT_EQ(q.fieldByName("usonsatfiy").asFloat(), 12.5);
}

TEST_F(DataControls, DataEditWithoutAutoEditUndoesTyping) {
    source.autoEdit = false;
    auto* name = new tk::DBEdit(&form, source, QStringLiteral("uad"));
    q.open();
    activate(name);
    QTest::keyClicks(name, "x");
    // With autoEdit off a key may not start an edit, so the typed character is taken back and the
    // query stays in Browse.
    EXPECT_EQ(name->text(), "P01");
    EXPECT_EQ(q.state(), data::QueryState::Browse);
    q.edit();
    // Moves the cursor to the end without selecting, so that the x is added to P01. The edit()
    // above is what now lets the typing through.
    name->end(false);
    QTest::keyClicks(name, "x");
    EXPECT_EQ(q.fieldByName("uad").asString(), "P01x");
}

TEST_F(DataControls, DataEditShowsAnInsertedRowEmpty) {
    auto* name = new tk::DBEdit(&form, source, QStringLiteral("uad"));
    q.open();
    EXPECT_EQ(name->text(), "P01");
    q.insert();
    EXPECT_EQ(name->text(), "");
    activate(name);
    QTest::keyClicks(name, "YENI");
    // Typing into a new row keeps the Insert state; switching to Edit would lose the fact that the
    // row is new.
    EXPECT_EQ(q.state(), data::QueryState::Insert);
    EXPECT_EQ(q.fieldByName("uad").asString(), "YENI");
}

} // namespace
