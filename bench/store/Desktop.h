#pragma once

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "store/Boxes.h"
#include "store/Db.h"
#include "store/Plan.h"

namespace storeday {

// The store's desktop program, as far as the terminals meet it: it does not
// follow the terminals' protocol.
class Desktop {
public:
    Desktop(Db& db, int terminals, int salesEach, unsigned seed)
        : db_(db), terminals_(terminals), salesEach_(salesEach), rng_(seed) {}

    void step();

    // Every sale and purchase the desktop reopened is closed again before
    // the check, as the desktop's clerk would before the day ends.
    void closeAllReopened();

    std::vector<std::pair<int, int>> lines;           // (sale, quantity)
    std::vector<std::pair<QString, QString>> prices;  // (uid, price in cents)
    std::map<QString, QString> names;                 // uid -> the last name it gave
    std::set<int> reopened, everReopened, closedByDesktop, deleted, purchasesReopened;
    std::map<QString, int> errors;
    long actions = 0;

private:
    void noteError(const std::exception& e);
    bool attempt(const std::function<void()>& work);
    // A terminal's sale; with `shared`, now and then the sale of a pair. The
    // desktop leaves the pairs' sales to the pairs to close, so that two
    // terminals do meet on them.
    int randomSale(bool shared = true);
    // The products the terminals have on screen most often.
    int screenProduct() { return std::uniform_int_distribution<int>(1, TopSellers + 5)(rng_); }

    // A line added to an open sale as the desktop adds it: a plain insert
    // under a header it read as open, without the terminals' header lock.
    // Only active products, so that its stock movement tells whether a
    // closing counted it.
    void addLine();
    // A new sale price, or a new name, for a product on the terminals' screens.
    void changePrice();
    void rename();

    // The desktop's reopening: the sale open again without its movements.
    void reopen();

    // Closes a sale it reopened, or one a terminal may be working on.
    void closeSome();

    // The desktop's closing: totals from the stored lines with the discount
    // rounded to the kuruş as the terminals' closing does, movements
    // replaced, all in one transaction.
    void closeSale(int id);

    // A terminal's purchase invoice booked (closed, its goods into stock) or
    // opened again (its movements taken back).
    void purchaseTurn();
    void closePurchase(int id);

    // Now and then a sale still open is deleted with its lines, the header
    // first: a terminal's line write then waits for it and finds the sale
    // gone. Lines deleted first would let a line committed between the two
    // deletes outlive its header, an orphan of the desktop's own making that
    // the check could not tell from a terminal's.
    void deleteHeader();

    struct Pending {
        std::optional<std::pair<int, int>> line;
        std::optional<std::pair<QString, QString>> price;
        std::optional<std::pair<QString, QString>> name;
        int reopened = -1, closed = -1, deleted = -1, purchaseOpened = -1, purchaseClosed = -1;
    };
    Db& db_;
    int terminals_;
    int salesEach_;
    std::mt19937 rng_;
    int nextQty_ = 0;
    int nextPrice_ = 0;
    int nextName_ = 0;
    Pending pending_;
};

} // namespace storeday
