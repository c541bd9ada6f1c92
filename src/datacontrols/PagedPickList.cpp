#include "datacontrols/PagedPickList.h"

#include <QAbstractItemView>

#include <algorithm>

#include "data/SqlText.h"
#include "toolkit/Dialogs.h"

namespace tk {

namespace {
constexpr int LargestPage = 500;
const QString Skip = QStringLiteral("PICK_SKIP");
const QString Rows = QStringLiteral("PICK_ROWS");
} // namespace

PagedPickList::PagedPickList(ComboBox& box, data::Connection& connection, const QString& select)
    : QStandardItemModel(&box), box_(box), query_(connection) {
    query_.readOnly = true;
    query_.setSql(select + data::sql::pageClause(QLatin1Char(':') + Skip, QLatin1Char(':') + Rows));
    box_.setModel(this);
}

void PagedPickList::fill() {
    box_.clear();
    complete_ = false;
    readPage(nextPageRows());
}

// Only an open list reads on: under Debian 13's Qt 6.8 the combo's hidden
// list asked for more as soon as the first page was in, and every opening
// read a second page.
bool PagedPickList::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_ && box_.view()->isVisible();
}

void PagedPickList::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        runGuarded([this] { readPage(nextPageRows()); });
}

int PagedPickList::nextPageRows() const {
    return std::max(2 * box_.maxVisibleItems(), std::min(rowCount(), LargestPage));
}

void PagedPickList::readPage(int rows) {
    query_.close();
    query_.packetSize = rows;
    query_.paramByName(Skip).setValue(static_cast<qint64>(rowCount()));
    query_.paramByName(Rows).setValue(static_cast<qint64>(rows));
    query_.open();
    int got = 0;
    for (query_.first(); !query_.eof(); query_.next()) {
        box_.addItem(query_.field(0).asString());
        ++got;
    }
    query_.close();
    complete_ = got < rows;
}

QModelIndexList PagedPickList::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const {
    auto enough = [hits](const QModelIndexList& found) { return hits > 0 && found.size() >= hits; };
    QModelIndexList found = QStandardItemModel::match(start, role, value, hits, flags & ~Qt::MatchWrap);
    while (!enough(found) && !complete_) {
        auto* self = const_cast<PagedPickList*>(this);
        const int before = rowCount();
        runGuarded([self] { self->readPage(self->nextPageRows()); });
        if (rowCount() == before)
            break;  // the server did not answer: what was read is all there is to search
        found = QStandardItemModel::match(start, role, value, hits, flags & ~Qt::MatchWrap);
    }
    if (!enough(found) && (flags & Qt::MatchWrap))
        found = QStandardItemModel::match(start, role, value, hits, flags);
    return found;
}

} // namespace tk
