#pragma once

// What the store day is made of and how it is set: the store's size and
// names, how every written value names its writer, and the knobs read from
// the environment.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace storeday {

constexpr int ProductCount = 60;
constexpr int TopSellers = 5;          // the first products: drawn 40% of the time
constexpr int PassiveEvery = 13;       // every 13th product is passive: its lines post no stock
constexpr int CustomerBase = 100;      // customer ids: 100 + K / 2, two terminals each
constexpr int DesktopCustomer = 99;
constexpr int Supplier = 98;
// A line is named by its quantity within its sale: a terminal's own lines
// from 1, its lines on a shared sale from SharedLineQty (40 more for the
// second of the pair), a quantity changed in the grid moves up by
// EditedQtyStep, and the desktop's lines from DesktopLineQty.
constexpr int SharedLineQty = 100;
constexpr int EditedQtyStep = 500;
constexpr int DesktopLineQty = 1000;

inline int saleId(int terminal, int sale) { return 10000 + terminal * 100 + sale; }
inline int sharedSaleId(int pair) { return 30000 + pair; }
inline int purchaseId(int terminal) { return 20000 + terminal; }
inline int countNumber(int terminal) { return 5000 + terminal; }
inline int customerOf(int terminal) { return CustomerBase + terminal / 2; }
inline QString customerName(int customer) { return QStringLiteral("MÜŞTERİ %1").arg(customer - CustomerBase); }
// Every written value tells its writer: prices in cents, quantities, names.
inline double countPrice(int terminal, int k) { return 1000.0 * (terminal + 1) + k + 0.5; }
inline double purchaseSalePrice(int terminal, int k) { return 1000.0 * (terminal + 1) + 500 + k + 0.25; }
inline double cardBuyPrice(int terminal, int k) { return 1000.0 * (terminal + 1) + k + 0.75; }
inline double desktopPrice(int k) { return 100.0 + k + 0.25; }
inline int initialStockQty(int terminal, int k) { return 5000 + terminal * 20 + k; }
inline QString barcodeOf(int product) { return QStringLiteral("8690%1").arg(product + 1, 6, 10, QLatin1Char('0')); }
inline qint64 cents(double v) { return qRound64(v * 100); }
// The closing's discount: total * percent / 100 rounded to the kuruş, halves
// away from zero, worked in whole kuruş so that no binary remainder moves it.
double discountOf(double total, int percent);

int envInt(const char* name, int fallback);
std::vector<int> envList(const char* name, std::vector<int> fallback);

// How a clerk's write ended, as the screen told it: stored, not stored (the
// clerk gave up, or the screen refused it), or not knowable from the screen.
enum class Told : char { Stored = 'S', Failed = 'F', Unknown = 'U' };

// How hostile the links are.
struct Hostility {
    unsigned seed = 1;
    int sharePercent = 30;
    int lostAnswerPercent = 5;
    int gateHoldMs = 5000;     // a commit made slow waits for a gate held this long at a time
    int lostAfterMs = 2000;    // an answer slower than this never reaches a failing link's terminal
    int freezeEveryS = 40;
    int freezeMinS = 2, freezeMaxS = 4;
    int longFreezeS = 17;
    int dropEveryS = 60;

    static Hostility fromEnvironment();
    void print() const;
};

} // namespace storeday
