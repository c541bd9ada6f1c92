/*
 * Enters a delivery of three to eight lines on one purchase invoice and records what became of
 * each. A line is known by its quantity, taken from a running counter, so it can be looked up in
 * the grid after an error. Every line begun ends in one L verdict, and each sale price typed along
 * the way gets a Q record of its own.
 */
#include "store/Clerk.h"

#include "Screens.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

#include "purchase/PurchaseLinesForm.h"

namespace storeday {

// A delivery line by line on this terminal's purchase invoice, now and then
// with a new sale price that the clerk agrees to store.
void TerminalDay::playPurchase(core::Terminal& terminal) {
    const auto form = openScreen<TForm7>(QStringLiteral("purchase: open"), terminal, [&](TForm7& f) {
        f.Label6->setCaption(QString::number(purchaseId(k_)));
        f.setCaption(QStringLiteral("Ürün Alımı:BENCH TOPTAN"));
    });
    if (!form)
        return;
    TForm7& f = *form;
    const int lines = std::uniform_int_distribution<int>(3, 8)(rng_);
    for (int i = 0; i < lines && f.Button1->isEnabled(); ++i) {
        const int qty = ++delivered_;  // names the line within the invoice
        const QString line = QStringLiteral("%1\t%2").arg(purchaseId(k_)).arg(qty);
        Told told = Told::Failed;
        for (int attempt = 0; attempt < 3 && f.Button1->isEnabled(); ++attempt) {
            // Picked anew on each attempt, so a retry may bring another product; the quantity
            // stays and still names the line.
            const int product = pickProduct();
            pause();
            act(QStringLiteral("purchase: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
            if (!f.ib1.active() || f.ib1.isEmpty()) {
                settle(QStringLiteral("scanned again"));
                continue;
            }
            const QString uid = f.ib1.fieldByName(QStringLiteral("uid")).asString();
            // Set before the button is pressed, since it decides both whether a price is typed and
            // how the clerk answers.
            answers_.changeSalePrice = chance(0.3);
            const double salePrice = purchaseSalePrice(k_, priceChanges_++);
            pause();
            const Outcome o = act(QStringLiteral("purchase: +"), [&] {
                f.Edit2->setText(QString::number(qty));
                f.Edit4->setText(QStringLiteral("7,5"));
                if (answers_.changeSalePrice)
                    f.Edit5->setText(tk::floatToStr(salePrice));
                f.Button1Click();
            });
            // The price is committed before the line: whatever the line's
            // fate, it may be stored.
            if (answers_.changeSalePrice)
                out_ << "Q\t" << uid << '\t' << cents(salePrice) << '\t' << static_cast<char>(Told::Unknown) << '\n';
            if (o.clean()) {
                told = Told::Stored;
                break;
            }
            // After an error the line may be stored all the same. Only a grid that is back without
            // this quantity lets the clerk add it again; otherwise the line could be entered
            // twice.
            const Seen seen = lookForLine(f.ib2, "alfmiktar", qty);
            if (seen == Seen::Present) {
                settle(QStringLiteral("saw the line stored"));
                told = Told::Stored;
                break;
            }
            if (seen == Seen::NotShown) {
                settle(QStringLiteral("left the invoice: its lines never came back"));
                told = Told::Unknown;
                break;
            }
            settle(QStringLiteral("scanned again"));
        }
        // Still Failed if, say, all three scans found nothing.
        verdict('L', line, told);
    }
    act(QStringLiteral("purchase: close"), [&] { f.close(); }, false);
}

} // namespace storeday
