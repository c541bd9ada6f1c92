#include "store/Clerk.h"

#include "Screens.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

namespace storeday {

// Readings of a count, and a price and shelf change, on products the sales
// sell too. A reading the screen did not confirm is read again (the same
// quantity: the reading names itself by it).
void TerminalDay::playCount(core::Terminal& terminal) {
    const auto form = openScreen<TForm2>(QStringLiteral("count: open"), terminal);
    if (!form)
        return;
    TForm2& f = *form;
    f.Edit4->setText(QString::number(countNumber(k_)));
    auto scan = [&](int product) {
        pause();
        act(QStringLiteral("count: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
        return f.Edit3->isEnabled();
    };
    for (int r = 0; r < 3; ++r) {
        const int product = pickProduct();
        const int qty = ++readings_;
        Told told = Told::Failed;
        for (int attempt = 0; attempt < 3 && told != Told::Stored; ++attempt) {
            if (!scan(product)) {
                settle(QStringLiteral("scanned again"));
                continue;
            }
            pause();
            const Outcome o = act(QStringLiteral("count: reading"), [&] {
                f.Edit2->setText(QString::number(qty));
                f.Button1Click();
            });
            if (o.clean() && f.Label7->caption() == QStringLiteral("Stok Eklendi.."))
                told = Told::Stored;
            else
                settle(QStringLiteral("read again"));
        }
        verdict('R', QStringLiteral("%1\t%2").arg(countNumber(k_)).arg(qty), told);
    }
    const int product = pickProduct();
    const double price = countPrice(k_, priceChanges_++);
    Told told = Told::Failed;
    for (int attempt = 0; attempt < 2 && told != Told::Stored; ++attempt) {
        if (!scan(product)) {
            settle(QStringLiteral("scanned again"));
            continue;
        }
        const QString uid = f.Edit5->text();
        f.Edit3->setText(tk::floatToStr(price));
        f.ComboBox1->setItemIndex(std::uniform_int_distribution<int>(0, f.ComboBox1->count() - 1)(rng_));
        pause();
        const Outcome o = act(QStringLiteral("price change"), [&] { f.Button2Click(); });
        told = o.clean() && f.Label7->caption() == QStringLiteral("Fiyat&Reyon Güncellendi") ? Told::Stored
                                                                                               : Told::Unknown;
        out_ << "P\t" << uid << '\t' << cents(price) << '\t' << static_cast<char>(told) << '\n';
        if (told != Told::Stored)
            settle(QStringLiteral("changed the price again"));
    }
    if (chance(0.5))
        priceBetweenScanAndGir(f, pickProduct());
    act(QStringLiteral("count: close"), [&] { f.SpeedButton1Click(); }, false);
}

// The desktop stores a price between this clerk's scan and "Gir" on the
// same product: the clerk's price may not be written over it. Told the
// record changed, the clerk leaves it (what the check holds: the clerk's
// price of such a play is never stored).
void TerminalDay::priceBetweenScanAndGir(TForm2& f, int product) {
    pause();
    act(QStringLiteral("count: scan"), [&] { bench::scanInto(f, barcodeOf(product)); });
    if (!f.Edit3->isEnabled()) {
        settle(QStringLiteral("left it"));
        return;
    }
    const QString uid = f.Edit5->text();
    const double deskPrice = 600 + k_ + races_ * 0.01 + 0.5;  // below a terminal's
    const double price = countPrice(k_, 900 + races_++);
    try {
        desktop().executeImmediate(QStringLiteral("update urunler set usonsatfiy = ? where uid = ?"),
                                   {deskPrice, uid.toLongLong()});
        desktop().transaction().commit();
    } catch (const std::exception&) {
        try {
            desktop().transaction().rollback();
        } catch (const std::exception&) {
        }
        return;
    }
    f.Edit3->setText(tk::floatToStr(price));
    pause();
    const Outcome o = act(QStringLiteral("price change, desktop between"), [&] { f.Button2Click(); });
    const Told told = o.clean() && f.Label7->caption() == QStringLiteral("Fiyat&Reyon Güncellendi") ? Told::Stored
                      : o.said(data::RowChangedElsewhere::text())                                   ? Told::Failed
                                                                                                    : Told::Unknown;
    out_ << "X\t" << uid << '\t' << cents(deskPrice) << '\t' << cents(price) << '\t' << static_cast<char>(told)
         << '\n';
    settle(QStringLiteral("left it"));
}

} // namespace storeday
