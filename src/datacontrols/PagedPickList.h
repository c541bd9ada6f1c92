#pragma once

// A drop-down list's items read from the server a page at a time, as a grid
// reads its rows: the first page when the list is filled, the next ones
// when the clerk scrolls the open list to its end, or types the start of a
// name (or the program looks one up) that the pages read so far do not
// hold. No cursor stays open between pages: each page is a statement of its
// own, read to its end and closed, so that the names read stay when the
// attachment is let go and comes back, and the next page starts after them.

#include <QStandardItemModel>
#include <QString>

#include "data/Database.h"
#include "toolkit/Widgets.h"

namespace tk {

class PagedPickList : public QStandardItemModel {
    Q_OBJECT
public:
    // `select` gives the items, in the order the list shows them, in its
    // first column (a null as an empty item), and limits no rows itself.
    // The list becomes the items of `box`, which must not sort them again.
    PagedPickList(ComboBox& box, data::Connection& connection, const QString& select);

    // Forgets the items read and reads the first page; picks nothing.
    void fill();

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // What a search finds among the items read so far, else among the
    // pages read on until one holds it or none is left.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    // Items of a page: the open list's rows and as many again ahead; a
    // clerk who scrolls on gets pages as long as what came before them (up
    // to a bound), so that a far item takes few statements.
    int nextPageRows() const;
    void readPage(int rows);

    ComboBox& box_;
    data::Query query_;
    bool complete_ = true;
};

} // namespace tk
