/*
 * Shows the account screen modally, with a callback that replaces the firms' query by one bound to
 * a single cid, so the first page stands on that firm.
 */
#include "accounts/StatementOpener.h"

#include <memory>

#include "accounts/AccountsForm.h"

namespace accounts {

void openFirmAccount(core::Terminal& terminal, QWidget* owner, const QString& firmId) {
    tk::showModalForm(std::make_unique<TForm9>(terminal, owner), [&](TForm9& form) {
        form.ib1.close();
        form.ib1.clearSql();
        form.ib1.setSql(QStringLiteral("select * from cari where cid = :CID"));
        form.ib1.paramByName(QStringLiteral("CID")).setAsString(firmId);
        form.ib1.open();
    });
}

} // namespace accounts
