/*
 * Hands one sale to its lines screen through a single replaceable hook.
 */
#include "sales/SalesLinesOpener.h"

namespace sales {

SalesLinesOpener salesLinesStandIn;

void openSalesLines(TForm6& list, const QString& fatNo, const QString& firmaAdi, const QString& firmaId) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (salesLinesStandIn)
        salesLinesStandIn(list, fatNo, firmaAdi, firmaId);
    else
        showSalesLines(list, fatNo, firmaAdi, firmaId);
}

} // namespace sales
