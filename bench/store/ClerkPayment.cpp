#include "store/Clerk.h"

#include "Screens.h"
#include "data/QueryTools.h"
#include "toolkit/Dialogs.h"

#include "accounts/AccountsForm.h"

#include <stdexcept>

namespace storeday {

// A payment of the terminal's customer on the current accounts screen. Each
// attempt carries its own note, so that what the clerk was told of each one
// can be held against what is stored; after an error the clerk tries again.
void TerminalDay::playPayment(core::Terminal& terminal) {
    const int customer = customerOf(k_);
    const auto form = openScreen<TForm9>(QStringLiteral("accounts: open"), terminal);
    if (!form)
        return;
    TForm9& f = *form;
    auto onCustomer = [&] {
        f.Edit1->setText(customerName(customer));
        f.Button1Click();
        if (!data::locate(f.ib1, QStringLiteral("CID"), customer))
            throw std::runtime_error("customer not found");
        f.PageControl1->setActivePage(f.TabSheet2);
        f.Button5Click();
    };
    pause();
    if (!act(QStringLiteral("accounts: statement"), onCustomer).clean()) {
        settle(QStringLiteral("searched again"));
        pause();
        if (!act(QStringLiteral("accounts: statement"), onCustomer).clean()) {
            settle(QStringLiteral("left the screen"));
            act(QStringLiteral("accounts: close"), [&] { f.Button3Click(); }, false);
            return;
        }
    }
    const double amount = 10.0 + k_ + payments_ * 0.01;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString note = QStringLiteral("K%1-P%2").arg(k_).arg(payments_++);
        f.PageControl1->setActivePage(f.TabSheet3);
        f.medit1Enter();
        f.Edit2->setText(tk::floatToStr(amount));
        f.cb2->setItemIndex(0);
        f.Edit3->setText(note);
        pause();
        const Outcome o = act(QStringLiteral("payment"), [&] { f.Button7Click(); });
        const bool stored = o.said(QStringLiteral("Ödeme İşlendi."));
        out_ << "Y\t" << note << '\t' << customer << '\t' << cents(amount) << '\t'
             << static_cast<char>(stored ? Told::Stored : Told::Failed) << '\n';
        if (stored)
            break;
        settle(QStringLiteral("tried again"));
    }
    act(QStringLiteral("accounts: close"), [&] { f.Button3Click(); }, false);
}

} // namespace storeday
