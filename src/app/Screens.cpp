/*
 * Maps a menu choice to its form class and shows that form modally, passing on the shared terminal
 * and the owner window. Each call builds a fresh form, so nothing held in a form's own fields
 * carries over to the next opening.
 */
#include "app/Screens.h"

#include <memory>

#include "accounts/AccountsForm.h"
#include "purchase/PurchaseListForm.h"
#include "sales/SalesListForm.h"
#include "stock/ProductCardForm.h"
#include "stock/ProductQueryForm.h"
#include "stock/StockCountForm.h"
#include "toolkit/Widgets.h"

namespace app {

void openScreen(Screen screen, core::Terminal& terminal, QWidget* owner) {
    // There is no default case: a value not listed here opens nothing.
    switch (screen) {
    case Screen::CurrentAccounts:
        tk::showModalForm(std::make_unique<TForm9>(terminal, owner));
        return;
    case Screen::ProductCard:
        tk::showModalForm(std::make_unique<TForm3>(terminal, owner));
        return;
    case Screen::ProductQuery:
        tk::showModalForm(std::make_unique<TForm4>(terminal, owner));
        return;
    case Screen::StockCount:
        tk::showModalForm(std::make_unique<TForm2>(terminal, owner));
        return;
    case Screen::Purchases:
        tk::showModalForm(std::make_unique<TForm5>(terminal, owner));
        return;
    case Screen::Sales:
        tk::showModalForm(std::make_unique<TForm6>(terminal, owner));
        return;
    }
}

} // namespace app
