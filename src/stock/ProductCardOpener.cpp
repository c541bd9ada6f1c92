#include "stock/ProductCardOpener.h"

#include "toolkit/Dialogs.h"

namespace stock {

// Stands in until the product card is built.
void openProductCard(app::Terminal&, QWidget*, const QString&) {
    tk::showMessage(QStringLiteral("Bu ekran bu sürümde henüz yok."));
}

} // namespace stock
