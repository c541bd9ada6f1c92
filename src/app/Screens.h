#pragma once

// The work screens the main menu opens. Each is created with the main form
// as its owner, shown modally and destroyed when it returns; a screen is
// added here, not in the login form.

class QWidget;

namespace core {
class Terminal;
}

namespace app {

enum class Screen { CurrentAccounts, ProductCard, ProductQuery, StockCount, Purchases, Sales };

void openScreen(Screen screen, core::Terminal& terminal, QWidget* owner);

} // namespace app
