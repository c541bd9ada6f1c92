/*
 * Sets Label6 before the lines screen shows, because that screen's FormShow loads the lines and
 * checks the header's state by that caption.
 */
#include "purchase/PurchaseLinesOpener.h"

#include <memory>

#include "purchase/PurchaseLinesForm.h"

namespace purchase {

void openPurchaseLines(core::Terminal& terminal, const QString& headerId, const QString& firmaAdi) {
    tk::showModalForm(std::make_unique<TForm7>(terminal, nullptr), [&](TForm7& form) {
        form.Label6->setCaption(headerId);
        form.setCaption(QStringLiteral("Ürün Alımı:") + firmaAdi);
    });
}

} // namespace purchase
