#include "app/Screens.h"

#include "toolkit/Dialogs.h"

namespace app {

void openScreen(Screen screen, QWidget* owner) {
    (void)owner;
    switch (screen) {
    case Screen::CurrentAccounts:
    case Screen::ProductCard:
    case Screen::ProductQuery:
    case Screen::StockCount:
    case Screen::Purchases:
    case Screen::Sales:
        break;
    }
    tk::showMessage(QStringLiteral("Bu ekran bu sürümde henüz yok."));
}

} // namespace app
