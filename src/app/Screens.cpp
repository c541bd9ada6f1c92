#include "app/Screens.h"

#include "accounts/AccountsForm.h"
#include "sales/SalesListForm.h"
#include "stock/ProductQueryForm.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Widgets.h"

namespace app {

void openScreen(Screen screen, QWidget* owner) {
    (void)owner;
    switch (screen) {
    case Screen::CurrentAccounts:
        tk::showModalForm<TForm9>(owner, Form9);
        return;
    case Screen::ProductCard:
        break;
    case Screen::ProductQuery:
        tk::showModalForm<TForm4>(owner, Form4);
        return;
    case Screen::StockCount:
        break;
    case Screen::Purchases:
        break;
    case Screen::Sales:
        tk::showModalForm<TForm6>(owner, Form6);
        return;
    }
    // Screens not in this build yet.
    tk::showMessage(QStringLiteral("Bu ekran bu sürümde henüz yok."));
}

} // namespace app
