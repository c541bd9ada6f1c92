#pragma once

// What the terminals wrote of their day, gathered, and the table of it.

#include <QString>

#include <map>
#include <set>
#include <vector>

namespace storeday {

class Desktop;
class LinkFaults;

struct Results {
    std::map<QString, std::vector<double>> times;                 // step -> ms
    std::map<QString, std::vector<double>> soundTimes;            // the same, of the terminals whose links do not fail
    std::map<QString, std::map<QString, int>> errors;             // kind -> "step: box: text -> then" -> count
    std::set<int> closedSales;
    std::set<int> deleted;  // sales a terminal's desktop play deleted under its closing
    struct Race {
        QString uid;
        QString deskCents;
        QString cents;
        char told;
    };
    std::vector<Race> races;  // the desktop's price between a scan and "Gir"
    // What the clerks were told, the last word on each: tag ('A' sale
    // line, 'R' reading, 'L' purchase line) -> "what" -> told.
    std::map<char, std::map<QString, char>> verdicts;
    std::vector<std::pair<QString, char>> prices;                 // ("uid\tcents", told): count price changes
    std::vector<std::pair<QString, char>> purchasePrices;         // ("uid\tcents", told): the purchase's question
    std::vector<std::pair<QString, char>> buyPrices;              // ("uid\tcents", told): card saves
    std::vector<std::pair<QString, char>> initialStocks;          // ("uid\tqty", told)
    struct Payment {
        QString note;
        int customer;
        qint64 cents;
        char told;
    };
    std::vector<Payment> payments;
    struct Slip {
        int sale;
        QString total;  // as printed
        QString how;
    };
    std::vector<Slip> slips;
    long actions = 0;
    int finished = 0;
    int missing = 0;     // terminals that left no results
    std::map<QString, int> notTurkish;  // "step: text" of boxes a clerk could not read -> count
    std::set<int> silent;  // and which: what they stored is nobody's report
};

void readResults(int terminal, bool failingLink, const QString& file, Results& r);
double percentile(std::vector<double> v, double p);
void printTable(int n, double seconds, const Results& r, const Desktop& desk, const LinkFaults& faults,
                int hostileLinks);

} // namespace storeday
