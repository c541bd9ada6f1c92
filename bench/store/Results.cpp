/*
 * Collects what the terminals recorded and prints it as the run's report. readResults() is called
 * per terminal and adds that terminal's tab-separated lines to one shared Results, sorting them by
 * the tag in the first field. printTable() then reads the finished totals together with the
 * desktop's and the link faults' counters, and percentile() supplies the timing columns.
 */
#include "store/Results.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "store/Boxes.h"
#include "store/Desktop.h"
#include "store/Links.h"

namespace storeday {

namespace {

// An empty field gives '?', which matches none of the Told letters.
char firstChar(const QString& s) { return s.isEmpty() ? '?' : s.at(0).toLatin1(); }

} // namespace

void readResults(int terminal, bool failingLink, const QString& file, Results& r) {
    QFile f(file);
    // A file that cannot be opened counts as a terminal without results, and its id is kept as
    // silent.
    if (!f.open(QIODevice::ReadOnly)) {
        ++r.missing;
        r.silent.insert(terminal);
        return;
    }
    // Set only by the closing D line. A terminal that stopped before writing it counts as missing,
    // although the lines it did write stay in the totals.
    bool done = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = line.split(QLatin1Char('\t'));
        const QString& tag = c[0];
        // Tags that report how a write ended carry that letter in their last field, whatever the
        // number of fields; for other tags the value is computed but not used.
        const char told = firstChar(c.value(c.size() - 1));
        // Two fields joined by a tab serve as one key. value() returns an empty text for an absent
        // field, so a short line does not go out of range here.
        const QString pair = c.value(1) + QLatin1Char('\t') + c.value(2);
        if (tag == QLatin1String("T") && c.size() >= 3) {
            r.times[c[1]].push_back(c[2].toDouble());
            // Kept a second time for links without faults, so the table can show waits the
            // terminal's own link did not cause.
            if (!failingLink)
                r.soundTimes[c[1]].push_back(c[2].toDouble());
        }
        else if (tag == QLatin1String("E") && c.size() >= 6) {
            // Grouped by the fourth field, then counted by a text built from the others, so the
            // same box with the same reaction adds up to one entry.
            ++r.errors[c[3]][c[1] + QStringLiteral(": ") + c[2] + QStringLiteral(": ") + c[4] +
                             QStringLiteral(" -> ") + c[5]];
            // A sale the clerk no longer finds in the list is the clerk's
            // own finding, not a box of the terminal.
            if (!readsAsTurkish(c[4]) && !c[4].contains(QLatin1String("is not listed")))
                ++r.notTurkish[c[1] + QStringLiteral(": ") + c[4]];
        }
        else if (tag == QLatin1String("C"))
            r.closedSales.insert(c.value(1).toInt());
        else if (tag == QLatin1String("G"))
            r.deleted.insert(c.value(1).toInt());
        else if (tag == QLatin1String("X") && c.size() >= 5)
            r.races.push_back({c[1], c[2], c[3], firstChar(c[4])});
        else if (tag == QLatin1String("V") && c.size() >= 5)
            r.verdicts[firstChar(c[1])][c[2] + QLatin1Char('\t') + c[3]] = firstChar(c[4]);
        else if (tag == QLatin1String("P"))
            r.prices.push_back({pair, told});
        else if (tag == QLatin1String("Q"))
            r.purchasePrices.push_back({pair, told});
        else if (tag == QLatin1String("B"))
            r.buyPrices.push_back({pair, told});
        else if (tag == QLatin1String("I"))
            r.initialStocks.push_back({pair, told});
        else if (tag == QLatin1String("Y") && c.size() >= 5)
            r.payments.push_back({c[1], c[2].toInt(), c[3].toLongLong(), told});
        else if (tag == QLatin1String("S"))
            r.slips.push_back({c.value(1).toInt(), c.value(2), c.value(3)});
        else if (tag == QLatin1String("D")) {
            // The action count is added only with this line, so a terminal that broke off
            // contributes none.
            r.actions += c.value(2).toLong();
            done = true;
        }
    }
    if (done) {
        ++r.finished;
    } else {
        ++r.missing;
        r.silent.insert(terminal);
    }
}

// Takes a copy because it sorts, leaving the caller's order alone.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, made zero-based: for ten values p = 0.95 gives ceil(9.5) = 10 and index 9, the
    // largest, and p = 0.5 gives index 4, the fifth. At p = 0 nothing is subtracted, as the
    // unsigned index would wrap around.
    const std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - (p > 0 ? 1 : 0);
    return v[std::min(i, v.size() - 1)];
}

void printTable(int n, double seconds, const Results& r, const Desktop& desk, const LinkFaults& faults,
                int hostileLinks) {
    std::printf("\n=== N = %d terminals: %d finished, %d without results; %.1f s; %ld terminal actions, "
                "%.2f actions/s; desktop %ld actions; %d failing links: %d short freezes, %d long, %d cuts\n",
                n, r.finished, r.missing, seconds, r.actions, seconds > 0 ? static_cast<double>(r.actions) / seconds : 0.0,
                desk.actions, hostileLinks, faults.shortFreezes.load(), faults.longFreezes.load(), faults.cuts.load());
    std::printf("%-20s %7s %9s %9s %9s\n", "step", "times", "p50 ms", "p95 ms", "max ms");
    // Fixes both order and selection: a step recorded under a name not listed here gets no row, so
    // a new step must be added to appear.
    const char* order[] = {"scan", "+", "-", "grid edit", "hesapla", "closing", "reprint", "discount",
                           "payment", "accounts: statement", "count: scan", "count: reading", "price change",
                           "card: search", "card save", "initial stock", "purchase: scan", "purchase: +"};
    // Needs at least one value, since the maximum is read through an iterator. The lists looked up
    // here satisfy that: reading creates an entry only as it adds a time to it.
    auto row = [](const QString& name, const std::vector<double>& v) {
        std::printf("%-20s %7zu %9.1f %9.1f %9.1f\n", name.toUtf8().constData(), v.size(), percentile(v, 0.5),
                    percentile(v, 0.95), *std::max_element(v.begin(), v.end()));
    };
    for (const char* name : order) {
        const auto it = r.times.find(QString::fromUtf8(name));
        if (it != r.times.end())
            row(it->first, it->second);
    }
    // The load alone, without the waits of a failing link of one's own.
    if (hostileLinks > 0)
        for (const char* name : {"scan", "+"})
            if (const auto it = r.soundTimes.find(QString::fromUtf8(name)); it != r.soundTimes.end())
                row(it->first + QStringLiteral(", sound links"), it->second);
    // Sums the terminals' boxes only; the desktop's errors are printed below under their own
    // heading and stay out of this number.
    int total = 0;
    for (const auto& [kind, texts] : r.errors)
        for (const auto& [text, count] : texts)
            total += count;
    std::printf("boxes shown to the clerks (error boxes and refusals), and what the clerk did next: %d\n", total);
    for (const auto& [kind, texts] : r.errors) {
        int count = 0;
        for (const auto& t : texts)
            count += t.second;
        std::printf("  %s: %d\n", kind.toUtf8().constData(), count);
        // Counts are stored negated so that an ascending sort puts the most frequent first: 3 and
        // 7 become -3 and -7, and -7 leads. Equal counts fall back to text order, which keeps the
        // output stable.
        std::vector<std::pair<int, QString>> sorted;
        for (const auto& [text, c] : texts)
            sorted.push_back({-c, text});
        std::sort(sorted.begin(), sorted.end());
        // Only twelve texts per kind are shown, each cut to 220 characters; the remainder line
        // counts different texts, not boxes.
        for (std::size_t i = 0; i < sorted.size() && i < 12; ++i)
            std::printf("    %4d x %s\n", -sorted[i].first, sorted[i].second.left(220).toUtf8().constData());
        if (sorted.size() > 12)
            std::printf("    ... and %zu kinds more\n", sorted.size() - 12);
    }
    for (const auto& [kind, count] : desk.errors)
        std::printf("  desktop stand-in, %s: %d\n", kind.toUtf8().constData(), count);
    int unreadable = 0;
    for (const auto& [text, count] : r.notTurkish)
        unreadable += count;
    std::printf("boxes whose text is not Turkish: %d\n", unreadable);
    // Unlike the boxes above, these are listed without a limit.
    for (const auto& [text, count] : r.notTurkish)
        std::printf("    %4d x %s\n", count, text.left(220).toUtf8().constData());
}

} // namespace storeday
