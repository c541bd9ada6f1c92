#pragma once

// Data-aware controls: a grid, a data label and a data edit box that show a
// query's rows through a DataSource and move and edit the query as the user
// works in them. They learn about the query only through data::QueryObserver.

#include <QLabel>
#include <QPointer>
#include <QTableView>

#include <functional>

#include "data/Database.h"
#include "toolkit/Widgets.h"

namespace tk {

// Joins one query to the controls that show it. Either side may be destroyed
// first; controls of a source whose query is gone show nothing.
class DataSource : public QObject, public data::QueryObserver {
    Q_OBJECT
public:
    explicit DataSource(data::Query& query, QObject* parent = nullptr);
    ~DataSource() override;

    data::Query* query() const { return query_; }
    // Typing into a bound control puts the current row into editing. Off,
    // the controls only edit a row that the program put into editing.
    bool autoEdit = true;

signals:
    void opened();
    void closed();
    void rowsUpdated();
    void rowUpdated(int row);
    void currentMoved(int row);
    void stateUpdated();
    void controlsReenabled();

private:
    void queryOpened(data::Query&) override { emit opened(); }
    void queryClosed(data::Query&) override { emit closed(); }
    void rowsChanged(data::Query&) override { emit rowsUpdated(); }
    void rowDataChanged(data::Query&, int row) override { emit rowUpdated(row); }
    void currentRowChanged(data::Query&, int row) override { emit currentMoved(row); }
    void stateChanged(data::Query&) override { emit stateUpdated(); }
    void controlsEnabled(data::Query&) override { emit controlsReenabled(); }
    void queryDestroyed(data::Query&) override;

    data::Query* query_;
};

class DBGridModel;

// The data grid. Columns are added in code and bound to the query's fields
// by name each time the query opens; the grid shows the rows fetched so far
// and fetches the next packet when the user reaches the end. Its current row
// is the query's current row, both ways. Read only unless a column is made
// editable; an edited row is posted when the current row changes or on Enter.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    DBGrid(QWidget* parent, DataSource& source);
    ~DBGrid() override;

    // Returns the new column's index. `width` in pixels.
    int addColumn(const QString& fieldName, const QString& title, int width,
                  Qt::Alignment alignment = Qt::AlignLeft);
    // Binds a column to another field (at once when the query is open).
    void setColumnField(int column, const QString& fieldName);
    void setColumnTitle(int column, const QString& title);
    void setColumnWidth(int column, int width);
    void setColumnEditable(int column, bool editable);
    int columnCount() const;
    QString columnField(int column) const;

    // Whole-row selection (the row stays marked when the grid has no focus).
    void setRowSelect(bool on);
    void setDefaultRowHeight(int pixels);
    void setTitleFont(const QString& family, int pixelSize, bool bold = false);
    // A narrow left column that marks the current row.
    void setRowIndicator(bool on);

    // The column of the current cell, and the field it shows (nullptr when
    // the column is unbound or the query closed).
    int selectedIndex() const;
    data::Field* selectedField() const;

    std::function<void()> onCellClick;
    std::function<void()> onDblClick;
    std::function<void()> onColEnter;
    std::function<void()> onColExit;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void followQuery();        // put the grid's current cell on the query's row
    void modelReset();
    void layOutColumns();      // the screen's widths, each column as wide as its title
    void postRow();

    DBGridModel* model_;
    int following_ = 0;        // > 0 while the grid moves because the query did
    bool movingCell_ = false;  // inside the view's own change of cell
};

// A label showing one field of the current row.
class DBText : public QLabel {
    Q_OBJECT
public:
    DBText(QWidget* parent, DataSource& source, const QString& fieldName);
    void setFieldName(const QString& fieldName);
    QString fieldName() const { return field_; }

private:
    void showField();
    QPointer<DataSource> source_;
    QString field_;
};

// An edit box bound to one field of the current row. Typing puts the row into
// editing and writes the field; a text the field cannot take is reported when
// the user leaves the box (or presses Enter).
class DBEdit : public Edit {
    Q_OBJECT
public:
    DBEdit(QWidget* parent, DataSource& source, const QString& fieldName);
    void setFieldName(const QString& fieldName);
    QString fieldName() const { return field_; }

private:
    void showField();
    void userTyped();
    void writeField();
    data::Field* field() const;

    QPointer<DataSource> source_;
    QString field_;
    bool pending_ = false;     // typed text not yet accepted by the field
    int writing_ = 0;
};

} // namespace tk
