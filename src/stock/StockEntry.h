#pragma once

// The stock movements the product card books by hand: an initial stock
// ("Stok Ekle") and the correction after a count on its stock page. Each is
// one row of `stok`, inserted through the card's movement query, which is
// opened empty first so that it receives only the new movement. The
// caller commits.

#include <QString>
#include <functional>

#include "data/Database.h"

namespace stock {

extern const QString InitialStockDocument;  // "ILK STOK"
extern const QString CorrectionDocument;    // "STKDZN"

// The product a movement is for, as the card found it.
struct MovedProduct {
    QString id;
    QString name;
    QString barcode;
};

class StockEntry {
public:
    // `movements` is the card's movement query (its ibstok).
    explicit StockEntry(data::Query& movements);

    // Empties the movement query, so that opening it reads no rows.
    void prepare();

    // Inserts and sends one movement of `product`: `direction` is
    // stock::StockIn or stock::StockOut, `setQuantity` sets its quantity
    // (a typed text converts as the column takes it, or is refused before
    // anything is sent). Returns the movement's id and its quantity as
    // stored.
    struct Booked {
        QVariant id;
        QString quantity;
    };
    Booked book(const QString& document, const QString& direction, const MovedProduct& product,
                const std::function<void(data::Field& quantity)>& setQuantity);

    // Books the correction that brings `product`'s stock to `counted`. The
    // difference is worked out by the insert itself from the stock the
    // database holds as it runs, so a sale closed after the page read the
    // stock is counted in; when the stock already is `counted`, nothing is
    // inserted and the id comes back null.
    Booked correct(const MovedProduct& product, qint64 counted);

    // Runs `commit` for the movement booked with `id`; a commit whose answer
    // was lost is read back by its operation key in the journal (by that
    // id when the store keeps no journal), so that the clerk is not offered to
    // book it again when it was kept.
    void keep(const QVariant& id, const std::function<void()>& commit);

private:
    data::Query& movements_;
    QString key_;  // the operation key of the movement booked last
};

} // namespace stock
