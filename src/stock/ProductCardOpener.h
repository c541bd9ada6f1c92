#pragma once

// How another screen opens the product card on a barcode: the opener puts
// the text in the card's barcode box, runs its search, then shows the card
// modally and destroys it when it returns. The purchase lines use it for a
// barcode the store does not know yet.

#include <QString>

class QWidget;

namespace app {
class Terminal;
}

namespace stock {

void openProductCard(app::Terminal& terminal, QWidget* owner, const QString& barcode);

} // namespace stock
