#pragma once

#include <QString>

#include <map>
#include <vector>

namespace storeday {

// Findings by kind, each with its rows. BENCH_KNOWN_FAULTS (texts apart by
// ';') names kinds of faults of the terminal already reported and waiting
// for their fix: they are printed all the same, marked, and do not fail the
// day, so that a day that must pass (the test suite's) still fails on
// anything new.
class Findings {
public:
    void add(const QString& kind, const QString& what) { found_[kind].push_back(what); }
    bool foundKind(const QString& part) const;
    int print() const;

private:
    std::map<QString, std::vector<QString>> found_;
};

} // namespace storeday
