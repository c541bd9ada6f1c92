/*
 * Connects widgets to a data::Query. DataSource stands between them: the query's notifications
 * reach it as an observer, and the grid, label and edit box listen to its signals and read the
 * query again. Changes go the other way, from a cell or box into a field with setAsString, after
 * edit() where the row is not yet being edited. Both directions can trigger each other, so
 * counters and flags (following_, frozen, movingCell_, writing_) mark which side started a change,
 * and they must be raised around any new code that moves the current cell or writes a field.
 */
#include "datacontrols/DataControls.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <vector>

#include "toolkit/CaptionRoom.h"
#include "toolkit/Dialogs.h"

namespace tk {

// --- DataSource -------------------------------------------------------------

DataSource::DataSource(data::Query& query, QObject* parent) : QObject(parent), query_(&query) {
    query.addObserver(this);
}

// The query is not owned. If it went first, queryDestroyed has already cleared the pointer and
// there is nothing left to unregister from.
DataSource::~DataSource() {
    if (query_)
        query_->removeObserver(this);
}

void DataSource::queryDestroyed(data::Query&) {
    // Cleared before the signal, so that controls answering closed() find no query and show
    // themselves empty.
    query_ = nullptr;
    emit closed();
}

namespace {

// Null when the source is gone, its query is gone or the query is not open, so callers need a
// single check. The pointer should be fetched again after any call that may close the query.
data::Query* activeQuery(const QPointer<DataSource>& source) {
    data::Query* q = source ? source->query() : nullptr;
    return q && q->active() ? q : nullptr;
}

// Takes null, so the result of activeQuery can be passed straight in.
bool editing(const data::Query* q) {
    return q && (q->state() == data::QueryState::Edit || q->state() == data::QueryState::Insert);
}

} // namespace

// --- DBGrid -----------------------------------------------------------------

struct GridColumn {
    QString field;
    QString title;
    // The width asked for. layOutColumns may draw the column differently but leaves this value as
    // it is.
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool editable = false;
    int index = -1;   // the field's position in the open query, -1 unbound
};

// The rows of the query as a table. The row count is what the view was last
// told; it changes only in answer to the query's notifications, so a view
// never asks for a row it has not heard of.
class DBGridModel : public QAbstractTableModel {
public:
    DBGridModel(DataSource& source, QObject* parent) : QAbstractTableModel(parent), source_(&source) {}

    data::Query* query() const { return activeQuery(source_); }
    bool autoEdit() const { return source_ && source_->autoEdit; }

    std::vector<GridColumn> columns;
    bool indicator = false;
    // Counts rather than toggles, because the scopes that raise it nest: a notification raises it,
    // and so does the followQuery it ends with.
    int frozen = 0;   // > 0: edits committed by a closing editor are dropped

    // Looks up each column's field by name, ignoring case; the first match wins. Without an open
    // query every column ends up unbound. It has to run again whenever the query opens or a
    // column's field changes, since the stored positions belong to one set of fields.
    void bind() {
        data::Query* q = query();
        for (GridColumn& c : columns) {
            c.index = -1;
            for (int i = 0; q && i < q->fieldCount(); ++i)
                if (q->field(i).fieldName().compare(c.field, Qt::CaseInsensitive) == 0) {
                    c.index = i;
                    break;
                }
        }
    }

    void reset() {
        // Bindings and row count change together between begin and end, so the view never combines
        // new columns with an old count.
        beginResetModel();
        bind();
        rows_ = liveRows();
        endResetModel();
    }

    // Fetched rows come at the end; anything else (a row inserted, deleted,
    // a refresh) is a change of count at the end plus new contents.
    void rowsUpdated() {
        // The ranges are inclusive. Going from 50 rows to 80 announces 50 to 79 as inserted; going
        // from 80 to 79 announces 79 to 79 as removed. Each time rows_ changes between the begin
        // and end calls, as Qt's model rules demand.
        const int n = liveRows();
        if (n > rows_) {
            beginInsertRows({}, rows_, n - 1);
            rows_ = n;
            endInsertRows();
        } else if (n < rows_) {
            beginRemoveRows({}, n, rows_ - 1);
            rows_ = n;
            endRemoveRows();
        }
        // A row inserted or deleted in the middle shifts the contents of those after it, so all
        // cells are announced as changed even when the count is the same.
        allChanged();
    }

    void rowUpdated(int row) {
        // A row the view has not been told of yet is ignored; it is read when rowsUpdated
        // announces it.
        if (row >= 0 && row < rows_ && !columns.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    void allChanged() {
        if (rows_ > 0 && !columns.empty())
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        if (indicator && rows_ > 0)
            emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        data::Query* q = query();
        if (!q || !index.isValid())
            return {};
        const GridColumn& c = columns[static_cast<size_t>(index.column())];
        // An unbound column shows as empty text instead of failing.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return c.index < 0 ? QString() : q->rowText(index.row(), c.index);
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(c.alignment | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return section < columnCount() ? columns[static_cast<size_t>(section)].title : QString();
        data::Query* q = query();
        // The arrow marks the query's own row, not the view's current cell, so followQuery has the
        // header redrawn when the row moves.
        return q && q->recNo() == section ? QStringLiteral("\u25B6") : QString();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        data::Query* q = query();
        // A cell can be edited when the query is open and not read-only, and the column is both
        // marked editable and bound. The autoEdit setting is not looked at here; setData applies
        // it.
        if (index.isValid() && q && !q->readOnly) {
            const GridColumn& c = columns[static_cast<size_t>(index.column())];
            if (c.editable && c.index >= 0)
                f |= Qt::ItemIsEditable;
        }
        return f;
    }

    // A cell's new text goes into the field; the row stays in editing until
    // it is posted. An unchanged text leaves the row alone.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Comparing with the row's present text keeps an editor that was opened and closed
        // unchanged from putting the row into editing. False is returned for that, for a frozen
        // model and for a write that did not come about.
        data::Query* q = query();
        if (frozen > 0 || role != Qt::EditRole || !q || !index.isValid())
            return false;
        const GridColumn& c = columns[static_cast<size_t>(index.column())];
        const QString text = value.toString();
        if (c.index < 0 || text == q->rowText(index.row(), c.index))
            return false;
        bool written = false;
        runGuarded([&] {
            // The field accessors work on the query's current row, so the query has to stand on
            // the cell's row before anything is written.
            if (q->recNo() != index.row())
                q->moveTo(index.row());
            // Remembers whether editing began here. After a failed write only such an edit is
            // cancelled; a row that was already being edited keeps the changes made in its other
            // cells.
            bool started = false;
            if (!editing(q)) {
                if (!autoEdit())
                    return;
                q->edit();
                started = true;
            }
            try {
                q->field(c.index).setAsString(text);
            } catch (...) {
                if (started)   // nothing was written: the row is not being edited after all
                    q->cancel();
                throw;
            }
            written = true;
        });
        return written;
    }

    bool canFetchMore(const QModelIndex& parent) const override {
        data::Query* q = query();
        // Packets are fetched in Browse state alone: while a row is being inserted or edited,
        // scrolling to the end brings in no more rows.
        return !parent.isValid() && q && q->state() == data::QueryState::Browse && !q->allFetched() &&
               !q->controlsDisabled();
    }

    void fetchMore(const QModelIndex& parent) override {
        // The new rows are not added here. They reach the view when the query's notification leads
        // to rowsUpdated.
        if (data::Query* q = query(); q && canFetchMore(parent))
            runGuarded([q] { q->fetchPacket(); });
    }

private:
    int liveRows() const {
        data::Query* q = query();
        if (!q)
            return 0;
        // An inserted row is not counted as a record until it is posted.
        return q->recordCount() + (q->state() == data::QueryState::Insert ? 1 : 0);
    }

    QPointer<DataSource> source_;
    int rows_ = 0;
};

DBGrid::DBGrid(QWidget* parent, DataSource& source) : QTableView(parent), model_(new DBGridModel(source, this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // The current row stays marked while another control has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);

    // Wraps the answer to a notification. While f runs, following_ tells currentChanged that the
    // move is not the user's, and frozen keeps an editor closed by the change from writing its
    // text. followQuery runs after following_ is lowered but still inside the freeze, and puts the
    // current cell on the query's row.
    auto update = [this](auto&& f) {
        return [this, f] {
            QScopedValueRollback freeze(model_->frozen, model_->frozen + 1);
            ++following_;
            f();
            --following_;
            followQuery();
        };
    };
    connect(&source, &DataSource::opened, this, update([this] { modelReset(); }));
    connect(&source, &DataSource::closed, this, update([this] { modelReset(); }));
    connect(&source, &DataSource::controlsReenabled, this, update([this] { modelReset(); }));
    // Qt clears the QPointers to an object before it emits destroyed, so this reset already finds
    // no query and empties the grid.
    connect(&source, &DataSource::destroyed, this, update([this] { modelReset(); }));
    connect(&source, &DataSource::rowsUpdated, this, update([this] { model_->rowsUpdated(); }));
    // A change of state can change the count too: entering Insert adds one row to liveRows, and
    // leaving it takes that row away again.
    connect(&source, &DataSource::stateUpdated, this, update([this] { model_->rowsUpdated(); }));
    // The model has nothing to update; the wrapper's followQuery does the whole move.
    connect(&source, &DataSource::currentMoved, this, update([] {}));
    // Not wrapped, since new contents in one row move no cell and change no count.
    connect(&source, &DataSource::rowUpdated, this, [this](int row) { model_->rowUpdated(row); });
    connect(this, &QAbstractItemView::clicked, this, [this] { runGuarded(onCellClick); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { runGuarded(onDblClick); });
    // The query may have been open before the grid existed, in which case no opened signal will
    // come.
    ++following_;
    modelReset();
    --following_;
    followQuery();
}

DBGrid::~DBGrid() = default;

int DBGrid::addColumn(const QString& fieldName, const QString& title, int width, Qt::Alignment alignment) {
    // Taken before the column is added, so it is the new column's own index.
    const int column = columnCount();
    GridColumn c;
    c.field = fieldName;
    c.title = title;
    c.width = width;
    c.alignment = alignment;
    model_->columns.push_back(c);
    ++following_;
    modelReset();
    --following_;
    followQuery();
    return column;
}

// A column outside the range makes at() throw. The reset binds the new name at once if the query
// is open.
void DBGrid::setColumnField(int column, const QString& fieldName) {
    model_->columns.at(static_cast<size_t>(column)).field = fieldName;
    ++following_;
    modelReset();
    --following_;
    followQuery();
}

void DBGrid::setColumnTitle(int column, const QString& title) {
    model_->columns.at(static_cast<size_t>(column)).title = title;
    emit model_->headerDataChanged(Qt::Horizontal, column, column);
    // The title's width is part of what a column needs, so a new title can shift the widths of
    // other columns as well.
    layOutColumns();
}

void DBGrid::setColumnWidth(int column, int width) {
    model_->columns.at(static_cast<size_t>(column)).width = width;
    layOutColumns();
}

void DBGrid::setColumnEditable(int column, bool editable) {
    model_->columns.at(static_cast<size_t>(column)).editable = editable;
}

int DBGrid::columnCount() const { return static_cast<int>(model_->columns.size()); }

QString DBGrid::columnField(int column) const { return model_->columns.at(static_cast<size_t>(column)).field; }

void DBGrid::setRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (currentIndex().isValid()) {
        // Setting the same cell again selects it under the new behaviour, a whole row or one cell.
        // following_ keeps this from being handled as a user's move.
        ++following_;
        setCurrentIndex(currentIndex());
        --following_;
    }
}

void DBGrid::setDefaultRowHeight(int pixels) {
    // The header's minimum is lowered first when pixels is below it: with a minimum of 20 and a
    // height of 14 it becomes 14. A larger height leaves the minimum alone.
    verticalHeader()->setMinimumSectionSize(std::min(pixels, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(pixels);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void DBGrid::setTitleFont(const QString& family, int pixelSize, bool bold) {
    QFont f = horizontalHeader()->font();
    f.setFamily(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    horizontalHeader()->setFont(f);
    layOutColumns();
}

void DBGrid::setRowIndicator(bool on) {
    model_->indicator = on;
    verticalHeader()->setVisible(on);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(on ? 12 : 0);
}

// Without a current cell this is 0, so selectedField then answers for the first column.
int DBGrid::selectedIndex() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

// Null without an open query, without columns, or when the column is unbound. The field belongs to
// the query, so the pointer should not be kept.
data::Field* DBGrid::selectedField() const {
    data::Query* q = model_->query();
    const int column = selectedIndex();
    if (!q || column >= columnCount())
        return nullptr;
    const int index = model_->columns[static_cast<size_t>(column)].index;
    return index < 0 ? nullptr : &q->field(index);
}

void DBGrid::modelReset() {
    model_->reset();
    // A reset model gives the header default section sizes.
    layOutColumns();
}

// A title drawn wider than the handheld draws it (another font standing in
// for the screen's) takes its room from the columns with room to spare, so
// it shows whole and the grid keeps its width.
void DBGrid::layOutColumns() {
    const QHeaderView* header = horizontalHeader();
    const QFontMetrics titles(header->font());
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    std::vector<int> widths;
    std::vector<int> needs;
    for (const GridColumn& c : model_->columns) {
        widths.push_back(c.width);
        // A column with an empty title needs nothing and can give up its room. A title 40 pixels
        // wide with a margin of 4 needs 48.
        needs.push_back(c.title.isEmpty() ? 0 : titles.horizontalAdvance(c.title) + 2 * margin);
    }
    const std::vector<int> fitted = tk::widthsFittingNeeds(widths, needs);
    // The base class is named on purpose: DBGrid's own setColumnWidth would overwrite the width
    // asked for and call this method again without end.
    for (int i = 0; i < columnCount(); ++i)
        QTableView::setColumnWidth(i, fitted[static_cast<size_t>(i)]);
}

// The titles inherit the grid's font unless given their own.
void DBGrid::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        layOutColumns();
}

void DBGrid::followQuery() {
    // During a user's move the query may notify before it has reached the new row; following it
    // then would pull the cell back. currentChanged calls this again when the move is over.
    if (movingCell_)
        return;
    QScopedValueRollback freeze(model_->frozen, model_->frozen + 1);
    ++following_;
    data::Query* q = model_->query();
    const int row = q ? q->recNo() : -1;
    if (row >= 0 && row < model_->rowCount() && columnCount() > 0) {
        // Only the row follows the query; the user's column is kept.
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex target = model_->index(row, column);
        if (target != currentIndex())
            setCurrentIndex(target);
        scrollTo(target);
    } else if (currentIndex().isValid()) {
        // The query has no row to show, so the current cell and the selection go too.
        selectionModel()->clear();
    }
    if (model_->indicator && model_->rowCount() > 0)
        emit model_->headerDataChanged(Qt::Vertical, 0, model_->rowCount() - 1);
    --following_;
}

// The user moved to another cell. An open editor has already written its
// text into the field; then the column is left, the query follows the row
// (posting the row being edited on the way), and the new column is entered.
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (following_ > 0) {
        QTableView::currentChanged(current, previous);
        return;
    }
    {
        // Set for the whole move: it holds back followQuery, and it keeps closeEditor from posting
        // a row that moveTo is about to post.
        QScopedValueRollback moving(movingCell_, true);
        QTableView::currentChanged(current, previous);
        const bool columnChanged = previous.isValid() && current.isValid() && previous.column() != current.column();
        if (columnChanged)
            runGuarded(onColExit);
        // The column handler may have refreshed or closed the query.
        data::Query* q = model_->query();
        // Moving from row 3, column 1 to row 5, column 2 runs onColExit, then moveTo(5), then
        // onColEnter. If the post fails and the query stays on row 3, the followQuery below goes
        // back to row 3 but stays in column 2. It has to come after the inner scope, because
        // movingCell_ would stop it there.
        if (q && current.isValid() && current.row() < model_->rowCount() && current.row() != q->recNo())
            runGuarded([q, row = current.row()] { q->moveTo(row); });
        if (columnChanged)
            runGuarded(onColEnter);
    }
    // Back to the query's row if it could not move (a post that failed).
    followQuery();
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Qt's delegate commits the text before it closes the editor, so the field already holds the
    // new value when the row is posted below.
    QTableView::closeEditor(editor, hint);
    // Enter in a cell ends the row; a change of row posts through the move.
    if (hint == QAbstractItemDelegate::SubmitModelCache && !movingCell_ && following_ == 0)
        postRow();
}

void DBGrid::keyPressEvent(QKeyEvent* e) {
    // While a cell editor is open, Enter and Escape belong to it and fall through to the base
    // class.
    if (state() != QAbstractItemView::EditingState) {
        data::Query* q = model_->query();
        // Enter is taken even when there is nothing to post. Escape is taken only while the row is
        // being edited, and otherwise goes on to the base class.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            postRow();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Escape && editing(q)) {
            runGuarded([q] { q->cancel(); });
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

// Does nothing when no row is being edited, so callers need not check.
void DBGrid::postRow() {
    data::Query* q = model_->query();
    if (editing(q))
        runGuarded([q] { q->post(); });
}

// --- DBText -----------------------------------------------------------------

DBText::DBText(QWidget* parent, DataSource& source, const QString& fieldName)
    : QLabel(parent), source_(&source), field_(fieldName) {
    // The braces accept member pointers of one type only; rowUpdated carries a row number and so
    // needs a connect of its own.
    for (auto signal : {&DataSource::opened, &DataSource::closed, &DataSource::rowsUpdated,
                        &DataSource::stateUpdated, &DataSource::controlsReenabled})
        connect(&source, signal, this, &DBText::showField);
    connect(&source, &DataSource::rowUpdated, this, &DBText::showField);
    connect(&source, &DataSource::currentMoved, this, &DBText::showField);
    connect(&source, &DataSource::destroyed, this, &DBText::showField);
    showField();
}

void DBText::setFieldName(const QString& fieldName) {
    field_ = fieldName;
    showField();
}

void DBText::showField() {
    data::Query* q = activeQuery(source_);
    // No open query or no such field leaves the label empty.
    data::Field* f = q ? q->findField(field_) : nullptr;
    setText(f ? f->asString() : QString());
}

// --- DBEdit -----------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent, DataSource& source, const QString& fieldName)
    : Edit(parent), source_(&source), field_(fieldName) {
    for (auto signal : {&DataSource::opened, &DataSource::closed, &DataSource::rowsUpdated,
                        &DataSource::stateUpdated, &DataSource::controlsReenabled})
        connect(&source, signal, this, &DBEdit::showField);
    connect(&source, &DataSource::rowUpdated, this, &DBEdit::showField);
    connect(&source, &DataSource::currentMoved, this, &DBEdit::showField);
    connect(&source, &DataSource::destroyed, this, &DBEdit::showField);
    // Qt emits textEdited for the user's typing but not for setText, so showField does not set off
    // userTyped.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userTyped);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::writeField);
    showField();
}

void DBEdit::setFieldName(const QString& fieldName) {
    field_ = fieldName;
    showField();
}

data::Field* DBEdit::field() const {
    data::Query* q = activeQuery(source_);
    return q ? q->findField(field_) : nullptr;
}

void DBEdit::showField() {
    // A write from this box makes the query notify, which leads back here. Setting the text then
    // would move the cursor and could replace what is being typed.
    if (writing_ > 0)
        return;
    data::Field* f = field();
    setText(f ? f->asString() : QString());
    // Without a field there is nowhere to write, so the box takes no typing.
    setReadOnly(f == nullptr);
    pending_ = false;
}

void DBEdit::userTyped() {
    data::Query* q = activeQuery(source_);
    if (!q || !field())
        return;
    if (!editing(q)) {
        bool started = false;
        if (source_->autoEdit) {
            // edit() announces the new state; unless writing_ is raised, showField would answer
            // with the old value and the first keystroke would be lost.
            QScopedValueRollback busy(writing_, writing_ + 1);
            runGuarded([&] {
                q->edit();
                started = true;
            });
        }
        // By now writing_ is back at its old value, so showField does restore the field's text.
        if (!started) {   // the row cannot be edited: the typing is undone
            showField();
            return;
        }
    }
    QScopedValueRollback busy(writing_, writing_ + 1);
    // Set before the attempt and cleared only on success. Typing "-5" into a number field fails at
    // "-", which stays pending, and is written at "-5", which clears it.
    pending_ = true;
    // Each keystroke that makes a value the field takes is written at once;
    // a half-typed number ("-", "12,") waits until the box is left.
    runGuarded([&] {
        try {
            field()->setAsString(text());
            pending_ = false;
        } catch (const ConversionError&) {
        }
    });
}

void DBEdit::writeField() {
    data::Field* f = field();
    // With nothing pending, leaving the box writes nothing and the row is not touched. The
    // writing_ check turns away an editingFinished that arrives during another write.
    if (!pending_ || writing_ > 0 || !f)
        return;
    QScopedValueRollback busy(writing_, writing_ + 1);
    runGuarded([&] {
        // Unlike in userTyped, a ConversionError is not swallowed here but passes to runGuarded.
        // pending_ then stays set, so the next time the box is left the text is tried again.
        f->setAsString(text());
        pending_ = false;
    });
}

} // namespace tk
