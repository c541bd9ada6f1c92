#include "store/Clerk.h"

#include "Screens.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

#include "stock/ProductCardForm.h"

namespace storeday {

// The product card: a purchase price changed and saved; now and then an
// initial stock. A save refused because another writer changed the card is
// given up, as the message says; an error is tried once more.
void TerminalDay::playCard(core::Terminal& terminal) {
    const auto form = openScreen<TForm3>(QStringLiteral("card: open"), terminal);
    if (!form)
        return;
    TForm3& f = *form;
    const int product = pickProduct();
    auto search = [&] {
        pause();
        act(QStringLiteral("card: search"), [&] {
            f.Edit1->setText(barcodeOf(product));
            f.Button2Click();
        });
        return f.Label9->caption() == QStringLiteral("Ürün Bulundu");
    };
    // Drawn once, before the loop, so a second attempt saves the same price. An error followed by
    // a success leaves two B records with that price, first Unknown, then Stored.
    const double buy = cardBuyPrice(k_, cardSaves_++);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!search()) {
            settle(QStringLiteral("searched again"));
            continue;
        }
        const QString uid = f.Label8->caption();
        f.Edit2->setText(tk::floatToStr(buy));
        pause();
        const Outcome o = act(QStringLiteral("card save"), [&] { f.Button1Click(); });
        const bool saved = o.said(QStringLiteral("Ürün Kaydedildi"));
        const bool refused = o.said(data::RowChangedElsewhere::text());
        out_ << "B\t" << uid << '\t' << cents(buy) << '\t'
             << static_cast<char>(saved ? Told::Stored : refused ? Told::Failed : Told::Unknown) << '\n';
        if (saved || refused) {
            settle(refused ? QStringLiteral("left the card as stored") : QStringLiteral("went on"));
            break;
        }
        settle(QStringLiteral("saved again"));
    }
    if (chance(0.4)) {
        const int qty = initialStockQty(k_, initialStocks_++);
        Told told = Told::Failed;
        QString uid;
        for (int attempt = 0; attempt < 2 && told != Told::Stored; ++attempt) {
            if (!search()) {
                settle(QStringLiteral("searched again"));
                continue;
            }
            uid = f.Label8->caption();
            f.Edit6->setText(QString::number(qty));
            pause();
            const Outcome o = act(QStringLiteral("initial stock"), [&] { f.Button3Click(); });
            // The search has just left "Ürün Bulundu" in this same label, so the stock text can
            // only have come after it.
            if (o.clean() && f.Label9->caption() == QStringLiteral("Stok Eklendi"))
                told = Told::Stored;
            else
                settle(QStringLiteral("booked again"));
        }
        // The uid stays empty when neither search found the product; nothing was booked then, so
        // nothing is recorded.
        if (!uid.isEmpty())
            out_ << "I\t" << uid << '\t' << qty << '\t' << static_cast<char>(told) << '\n';
    }
    act(QStringLiteral("card: close"), [&] { f.SpeedButton1Click(); }, false);
}

} // namespace storeday
