#pragma once

// How another screen opens the product card. On a barcode, the opener puts
// the text in the card's barcode box and runs its search; then it shows the
// card modally and destroys it when it returns. The purchase lines use it
// for a barcode or a name the store does not know yet.

#include <QString>

class QWidget;

namespace core {
class Terminal;
}

namespace stock {

void openProductCard(core::Terminal& terminal, QWidget* owner, const QString& barcode);
// The card as the menu opens it: empty, waiting for a scan in its barcode
// box. For an opener that has no barcode to hand it, such as a name that
// found no product: a name searched as a barcode would be stored as one.
void openProductCard(core::Terminal& terminal, QWidget* owner);

} // namespace stock
