/*
 * Computes the closing's discount and turns environment variables into the day's settings,
 * replacing unusable values by fallbacks or limits.
 */
#include "store/Plan.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace storeday {

// For 99.90 at 15 percent, 9990 * 15 is 149850; adding 50 and dividing by 100 gives 1499, so
// 14.99. Integer division drops the fraction towards zero, so a negative total is negated first to
// round the same way.
double discountOf(double total, int percent) {
    const qint64 c = cents(total) * percent;
    return static_cast<double>(c >= 0 ? (c + 50) / 100 : -((-c + 50) / 100)) / 100.0;
}

// Unset, unreadable and negative values give the fallback; 0 is kept, as it switches some faults
// off.
int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v >= 0 ? v : fallback;
}

std::vector<int> envList(const char* name, std::vector<int> fallback) {
    const QString text = qEnvironmentVariable(name);
    std::vector<int> out;
    // Zero, negative and non-numeric parts are skipped, so "4, x 8" gives 4 and 8.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts))
        if (const int v = part.toInt(); v > 0)
            out.push_back(v);
    return out.empty() ? fallback : out;
}

Hostility Hostility::fromEnvironment() {
    Hostility h;
    h.seed = static_cast<unsigned>(envInt("BENCH_SEED", 1));
    h.sharePercent = std::min(100, envInt("BENCH_HOSTILE_SHARE", 30));
    h.lostAnswerPercent = std::min(100, envInt("BENCH_LOST_ANSWERS", 5));
    h.freezeEveryS = envInt("BENCH_FREEZE_EVERY_S", 40);
    const QStringList freeze = qEnvironmentVariable("BENCH_FREEZE_S", QStringLiteral("2 4")).split(QLatin1Char(' '));
    h.freezeMinS = std::max(1, freeze.value(0).toInt());
    // A single "5" means 5 to 5, and "4 2" becomes 4 to 4: the range drawn from must not be
    // reversed.
    h.freezeMaxS = std::max(h.freezeMinS, freeze.value(1, freeze.value(0)).toInt());
    h.longFreezeS = envInt("BENCH_LONG_FREEZE_S", 17);
    h.dropEveryS = envInt("BENCH_DROP_EVERY_S", 60);
    return h;
}

void Hostility::print() const {
    std::printf("hostile links: seed %u; %d%% of the terminals; %d%% of their writing transactions wait at their "
                "commit for a gate opened every %d ms and lose the answer when it comes after %d ms; short "
                "freezes of %d-%d s every %d s on average; one freeze of %d s on half of them; cuts every %d s "
                "on average\n",
                seed, sharePercent, lostAnswerPercent, gateHoldMs, lostAfterMs, freezeMinS, freezeMaxS,
                freezeEveryS, longFreezeS, dropEveryS);
}

} // namespace storeday
