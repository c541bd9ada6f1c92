/*
 * Shows one product's purchase rows in a grid, with one table supplying the titles and widths
 * beforehand and the field bindings once the query is open.
 */
#include "stock/PurchasePrices.h"

#include <iterator>

#include "data/Database.h"
#include "datacontrols/DataControls.h"

namespace {

struct GridColumn {
    const char* field;
    QString title;
    int width;
};

// An entry's place is its grid column index, and its field must be a name the select below
// returns, such as the alias utarih2.
const GridColumn PurchaseColumns[] = {
    {"ufirma", QStringLiteral("Al.Firma"), 100},
    {"utarih2", QStringLiteral("Al.Tar"), 65},
    {"ualfiy", QStringLiteral("Al.Fy"), 35},
};

} // namespace

namespace stock {

void addPurchasePriceColumns(tk::DBGrid& grid) {
    for (const GridColumn& c : PurchaseColumns)
        grid.addColumn(QString(), c.title, c.width);
}

// The grid must already have its columns from addPurchasePriceColumns, since they are set by index
// here.
void showPurchasePrices(data::Query& query, tk::DBGrid& grid, qint64 uid) {
    query.close();
    query.setSql(QStringLiteral("select uid, ufirma, ualfiy, ukdvdahilmi, cast(utarih as varchar(10)) as utarih2 "
                                "from ufiydeg where uid = :UID"));
    query.param("UID").setAsInteger(uid);
    query.open();
    for (int i = 0; i < int(std::size(PurchaseColumns)); ++i) {
        const GridColumn& c = PurchaseColumns[i];
        grid.setColumnField(i, query.field(c.field).fieldName());
        grid.setColumnTitle(i, c.title);
        grid.setColumnWidth(i, c.width);
    }
}

} // namespace stock
