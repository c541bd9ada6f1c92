/*
 * Tells whether a kind of finding turned up, and prints all kinds with a sample of their rows,
 * returning the number of rows that count against the day.
 */
#include "store/Findings.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace storeday {

bool Findings::foundKind(const QString& part) const {
    // A case-sensitive match on part of the kind's text.
    return std::any_of(found_.begin(), found_.end(), [&](const auto& k) { return k.first.contains(part); });
}

int Findings::print() const {
    // Empty pieces are dropped, since every text contains the empty text and a stray ';' would
    // mark all kinds as known.
    const QStringList known =
        qEnvironmentVariable("BENCH_KNOWN_FAULTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    int total = 0;
    for (const auto& [kind, list] : found_) {
        const bool isKnown =
            std::any_of(known.begin(), known.end(), [&](const QString& k) { return kind.contains(k.trimmed()); });
        std::printf("  %s: %zu%s\n", kind.toUtf8().constData(), list.size(),
                    isKnown ? " (a known fault of the terminal, not counted: BENCH_KNOWN_FAULTS)" : "");
        // Only the printing stops at ten: 14 rows show ten and "4 more", yet all 14 enter the
        // total.
        for (std::size_t i = 0; i < list.size() && i < 10; ++i)
            std::printf("      %s\n", list[i].toUtf8().constData());
        if (list.size() > 10)
            std::printf("      ... and %zu more\n", list.size() - 10);
        if (!isKnown)
            total += static_cast<int>(list.size());
    }
    if (found_.empty())
        std::printf("  no inconsistencies\n");
    return total;
}

} // namespace storeday
