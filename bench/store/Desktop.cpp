/*
 * Plays a desktop clerk working on the same sales, purchases and products as the terminals. Each
 * step draws one action and runs it in a single transaction; the action leaves what it wrote in
 * pending_, and only after the commit does step() move that into the public records. A rolled-back
 * step therefore leaves no record except its counted error. At the end closeAllReopened() works
 * through the reopened sets with one transaction per document, retrying those that failed.
 */
#include "store/Desktop.h"

#include "store/StepName.h"

namespace storeday {

void Desktop::step() {
    // Each action by its share of a hundred draws, and its name for the
    // warnings the server's answers raise.
    struct Action {
        // Upper bound of the action's range, cumulative rather than a share: a draw of 37 passes
        // 30 and stops at 45, so it changes a price, which gives that action 15 draws in a
        // hundred. Draws from 90 to 99 match no row and make an idle step.
        int below;
        const char* name;
        void (Desktop::*run)();
    };
    static const Action kinds[] = {
        {30, "desktop adds a line", &Desktop::addLine},
        {45, "desktop changes a price", &Desktop::changePrice},
        {58, "desktop renames a product", &Desktop::rename},
        {68, "desktop reopens a sale", &Desktop::reopen},
        {76, "desktop closes a sale", &Desktop::closeSome},
        {88, "desktop books or reopens a purchase", &Desktop::purchaseTurn},
        {90, "desktop deletes a sale", &Desktop::deleteHeader},
    };
    const int what = std::uniform_int_distribution<int>(0, 99)(rng_);
    const Action* action = nullptr;
    // The first bound above the draw wins, so the rows must stay in ascending order; a smaller
    // bound placed after a larger one would never be chosen.
    for (const Action& a : kinds)
        if (!action && what < a.below)
            action = &a;
    const StepName step(action ? action->name : "desktop");
    try {
        if (action)
            (this->*action->run)();
        // Also reached by an idle step and by an action that returned early because its document
        // was absent or not open.
        db_.commit();
    } catch (const std::exception& e) {
        db_.rollback();
        noteError(e);
        // A commit can fail after the action has filled this in; without the reset the next
        // successful step would record a write that was rolled back.
        pending_ = {};
        return;
    }
    if (pending_.line)
        lines.push_back(*pending_.line);
    if (pending_.price)
        prices.push_back(*pending_.price);
    // A later name replaces the earlier one here, while prices and lines keep every committed
    // value.
    if (pending_.name)
        names[pending_.name->first] = pending_.name->second;
    // Ids start well above zero, so -1 can stand for nothing done.
    if (pending_.reopened >= 0) {
        reopened.insert(pending_.reopened);
        everReopened.insert(pending_.reopened);
    }
    // The sale may be one the desktop never reopened; erasing an absent id does nothing.
    if (pending_.closed >= 0) {
        reopened.erase(pending_.closed);
        closedByDesktop.insert(pending_.closed);
    }
    if (pending_.deleted >= 0)
        deleted.insert(pending_.deleted);
    if (pending_.purchaseOpened >= 0)
        purchasesReopened.insert(pending_.purchaseOpened);
    if (pending_.purchaseClosed >= 0)
        purchasesReopened.erase(pending_.purchaseClosed);
    pending_ = {};
    // Counts committed steps, the idle ones included; a step that failed has returned before this.
    ++actions;
}

void Desktop::closeAllReopened() {
    const StepName step("desktop closes what it reopened");
    // Three rounds at most, so a document that failed, on a lock conflict for example, gets
    // another try after the others. One that fails each time stays in its set.
    for (int round = 0; round < 3 && (!reopened.empty() || !purchasesReopened.empty()); ++round) {
        // Walks a copy, because erasing the current id from the set being iterated would
        // invalidate the loop's iterator.
        for (int id : std::set<int>(reopened))
            if (attempt([&] { closeSale(id); }))
                reopened.erase(id);
        for (int id : std::set<int>(purchasesReopened))
            if (attempt([&] { closePurchase(id); }))
                purchasesReopened.erase(id);
    }
}

// Errors are counted under their kind and the first 120 characters of the one-line text, so
// messages that differ only further on share a count.
void Desktop::noteError(const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    ++errors[errorKind(text) + QStringLiteral(": ") + oneLine(text).left(120)];
}

// Gives the work a transaction of its own: true means committed, false means rolled back and
// counted. It leaves pending_ alone, so the caller must update the records itself.
bool Desktop::attempt(const std::function<void()>& work) {
    try {
        work();
        db_.commit();
        return true;
    } catch (const std::exception& e) {
        db_.rollback();
        noteError(e);
        return false;
    }
}

int Desktop::randomSale(bool shared) {
    // One draw in five picks a shared sale. Pairs run from 0 to terminals_ / 2 - 1, so five
    // terminals have pairs 0 and 1; with a single terminal the upper bound would be -1, which the
    // distribution does not accept, hence the check for more than one.
    if (shared && terminals_ > 1 && std::uniform_int_distribution<int>(0, 4)(rng_) == 0)
        return sharedSaleId(std::uniform_int_distribution<int>(0, terminals_ / 2 - 1)(rng_));
    return saleId(std::uniform_int_distribution<int>(0, terminals_ - 1)(rng_),
                  std::uniform_int_distribution<int>(0, salesEach_ - 1)(rng_));
}

void Desktop::addLine() {
    const int id = randomSale();
    const auto st = db_.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
    if (st.empty() || st[0][0] != QStringLiteral("A"))
        return;
    int product = 0;
    // Draws again on a passive product: 13, 26, 39 and 52 of the 60.
    do
        product = std::uniform_int_distribution<int>(1, ProductCount)(rng_);
    while (product % PassiveEvery == 0);
    // The quantity is the line's name, 1000 for the first and 1001 for the next. The counter moves
    // on even if the insert is rolled back, so no two attempts share a number.
    const int qty = DesktopLineQty + nextQty_++;
    // Name, barcode, price and active flag are copied from the product row as the insert reads it,
    // so a later rename or price change leaves the line as it was.
    db_.exec(QStringLiteral("insert into sfatdetay (sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, "
                            "sfatmiktar, sfatbirim, sfattutar, sfataratoplam, sfattoplam, sfatak) "
                            "select :b, cast(uid as varchar(10)), ukod, ubarkod, uad, :q, ubirim, usonsatfiy, "
                            ":q2 * usonsatfiy, :q3 * cast(usonsatfiy as numeric(10,2)), uakpas from urunler "
                            "where uid = :u"),
             {id, qty, qty, qty, product});
    pending_.line = std::make_pair(id, qty);
}

void Desktop::changePrice() {
    const int product = screenProduct();
    const double price = desktopPrice(nextPrice_++);
    db_.exec(QStringLiteral("update urunler set usonsatfiy = :p where uid = :u"), {price, product});
    // Kept as whole cents in text, so 100.25 is recorded as "10025" and can be compared without
    // binary remainders.
    pending_.price = std::make_pair(QString::number(product), QString::number(cents(price)));
}

void Desktop::rename() {
    const int product = screenProduct();
    const QString name = QStringLiteral("ÜRÜN %1 D%2").arg(product).arg(nextName_++);
    db_.exec(QStringLiteral("update urunler set uad = :a where uid = :u"), {name, product});
    pending_.name = std::make_pair(QString::number(product), name);
}

void Desktop::reopen() {
    // Picks from all closed sales in the table, so unlike closeSome() it can also take a pair's
    // shared sale.
    const auto closed = db_.rows(QStringLiteral("select first 1 satid from sbaslik where satak = 'K' "
                                                "order by rand()"));
    if (closed.empty())
        return;
    const int id = closed[0][0].toInt();
    db_.exec(QStringLiteral("update sbaslik set satak = 'A' where satid = :i and satak = 'K'"), {id});
    // Stock rows carry the sale's id as text in both columns, hence the conversion; the type keeps
    // the delete to sale movements.
    db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'satış'"),
             {QString::number(id), QString::number(id)});
    db_.exec(QStringLiteral("delete from carikart where ckasfid = :i and ckodtip = 'Alacak' and cktip = 'Satış'"),
             {QString::number(id)});
    pending_.reopened = id;
}

void Desktop::closeSome() {
    int id = -1;
    // The coin is tossed only when something is reopened; otherwise the step goes straight to a
    // random sale.
    if (!reopened.empty() && std::uniform_int_distribution<int>(0, 1)(rng_) == 0) {
        // The lowest id, taken without reading its status: a terminal may have closed it since,
        // and closing it again replaces its movements instead of doubling them.
        id = *reopened.begin();
    } else {
        id = randomSale(false);
        const auto st = db_.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
        if (st.empty() || st[0][0] != QStringLiteral("A"))
            return;
    }
    closeSale(id);
    pending_.closed = id;
}

void Desktop::closeSale(int id) {
    const QString no = QString::number(id);
    // Changes no value but takes the header's write lock before the lines are summed. A writer
    // that locks the header too must wait for this commit; with the sum first, its line could land
    // between the sum and the closing.
    db_.exec(QStringLiteral("update sbaslik set satak = satak where satid = :i"), {id});
    // A sale without lines sums to 0 and an empty discount percentage counts as 0.
    const auto sum = db_.rows(QStringLiteral("select coalesce(sum(cast(sfattoplam as numeric(18,2))), 0), "
                                             "(select coalesce(satekiskyuzde, 0) from sbaslik where satid = :i) "
                                             "from sfatdetay where sfatbasid = :b"),
                              {id, id});
    const double total = sum[0][0].toDouble();
    const double discount = discountOf(total, sum[0][1].toInt());
    db_.exec(QStringLiteral("update sbaslik set sattoplam = :t, satekiskonto = :d, satisktoplam = :d2, "
                            "sataratoplam = :a, satgeneltop = :g, satak = 'K' where satid = :i"),
             {total, discount, discount, total - discount, total - discount, id});
    // Old movements go before new ones are written, so a repeated closing leaves one set.
    db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'satış'"), {no, no});
    // Goods leave stock, so a line of 3 posts -3. Passive lines are skipped here although the sum
    // above included them.
    db_.exec(QStringLiteral("insert into stok (stasfno, stuid, stuad, stasid, stbarkod, sttip, stadet) "
                            "select :n, sfatuid, sfaturunad, :i, sfaturunbarkod, 'satış', -coalesce(sfatmiktar, 0) "
                            "from sfatdetay where sfatbasid = :b and sfatak = 'A'"),
             {no, no, id});
    db_.exec(QStringLiteral("delete from carikart where ckasfid = :i and ckodtip = 'Alacak' and cktip = 'Satış'"), {no});
    // Reads the grand total back from the header, so it has to follow the update that stored it.
    db_.exec(QStringLiteral("insert into carikart (chmfid, ckasfid, ckmfad, ckodtip, cktarih, cktip, cktutar) "
                            "select cast(satfirmaid as integer), :a, satfirmaadi, 'Alacak', current_date, 'Satış', "
                            "satgeneltop from sbaslik where satid = :i"),
             {no, id});
}

// Flips one terminal's purchase: an open one is booked, one in another state goes through the
// reopening.
void Desktop::purchaseTurn() {
    const int id = purchaseId(std::uniform_int_distribution<int>(0, terminals_ - 1)(rng_));
    const auto st = db_.rows(QStringLiteral("select alfatak from alfatbaslik where alid = :i"), {id});
    if (st.empty())
        return;
    if (st[0][0] == QStringLiteral("A")) {
        closePurchase(id);
        pending_.purchaseClosed = id;
    } else {
        db_.exec(QStringLiteral("update alfatbaslik set alfatak = 'A' where alid = :i and alfatak = 'K'"), {id});
        db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'alış'"),
                 {QString::number(id), QString::number(id)});
        pending_.purchaseOpened = id;
    }
}

// Sets the status whatever it was and replaces the stock rows, so repeating it is harmless.
// Quantities go in positive, and unlike a sale's closing it posts every line without looking at an
// active flag.
void Desktop::closePurchase(int id) {
    const QString no = QString::number(id);
    db_.exec(QStringLiteral("update alfatbaslik set alfatak = 'K' where alid = :i"), {id});
    db_.exec(QStringLiteral("delete from stok where stasid = :i and stasfno = :n and sttip = 'alış'"), {no, no});
    db_.exec(QStringLiteral("insert into stok (stasfno, stuid, stuad, stasid, stbarkod, sttip, stadet) "
                            "select :n, alfatuid, alfurunad, :i, alfurunbarkod, 'alış', coalesce(alfmiktar, 0) "
                            "from alfatdetay where alfbasid = :b"),
             {no, no, id});
}

void Desktop::deleteHeader() {
    const int id = randomSale(false);
    // A sale deleted earlier returns no row, and the step ends without a change.
    const auto st = db_.rows(QStringLiteral("select satak from sbaslik where satid = :i"), {id});
    if (st.empty() || st[0][0] != QStringLiteral("A"))
        return;
    db_.exec(QStringLiteral("delete from sbaslik where satid = :i and satak = 'A'"), {id});
    db_.exec(QStringLiteral("delete from sfatdetay where sfatbasid = :b"), {id});
    pending_.deleted = id;
}

} // namespace storeday
