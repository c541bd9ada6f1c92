#pragma once

// How the purchase invoice list hands one header over to the purchase lines
// screen: the opener creates the lines screen (TForm7, owned by the
// application), puts the header id into its hidden Label6, captions it
// "Ürün Alımı:" and the supplier's name, shows it modally and destroys it
// when it returns. Nothing else of the list is used by the lines screen.

#include <QString>

namespace core {
class Terminal;
}

namespace purchase {

void openPurchaseLines(core::Terminal& terminal, const QString& headerId, const QString& firmaAdi);

} // namespace purchase
