#pragma once

// The product card's "Geçmiş" page: the product's last changes the terminals
// made, from the journal, newest first: the day and time, who, on which
// handheld, and what changed from what. The rows of sale and purchase lines
// are not the product's own changes and stay with their documents.
//
// The page reads only while it is shown, a packet at a time as the grid
// scrolls, and lets go of the transaction at once; turning away closes it.
// A store without the journal gets a line saying so instead of rows.

#include <QVariant>

#include <functional>

#include "data/Database.h"

namespace core {
class Terminal;
}
namespace tk {
class DBGrid;
class DBText;
class DataSource;
class Label;
class PageControl;
class TabSheet;
} // namespace tk

namespace stock {

class ProductHistory {
public:
    // Adds the page to `pages`; `product` gives the id of the product the
    // card shows, null when none.
    ProductHistory(core::Terminal& terminal, tk::PageControl& pages, std::function<QVariant()> product);
    ~ProductHistory();
    ProductHistory(const ProductHistory&) = delete;
    ProductHistory& operator=(const ProductHistory&) = delete;

    // What the page says in place of rows: no journal in the store, or none
    // for this product.
    static const QString NoJournal;
    static const QString NoChanges;

    data::Query query;
    tk::TabSheet* page;
    tk::DataSource* source;
    tk::DBGrid* grid;
    // The change of the grid's current row, whole, wrapped under the grid.
    tk::DBText* change;
    // NoJournal or NoChanges, where the change would be.
    tk::Label* notice;
    // Runs once the page shows what it read: for the card to keep its
    // barcode box ready for the next scan while the clerk reads.
    std::function<void()> onShown;

private:
    void show();
    void read();
    void hide();

    core::Terminal& terminal_;
    std::function<QVariant()> product_;
};

} // namespace stock
