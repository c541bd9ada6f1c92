#pragma once

// Printing the slip of one sale from the sales lines screen, both by its print
// button and at the end of closing the sale. With a printer named in
// "prntr.txt" the terminal only leaves a print request in PRNTR for the
// desktop program; otherwise it composes the slip and writes it to the slip
// output path (a file or a printer port).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "data/Database.h"

namespace sales {

inline constexpr const char* kPrinterSettingsFile = "prntr.txt";
inline constexpr const char* kFirmSettingsFile = "firma.txt";

// Reads a slip settings file line by line. One that cannot be read shows the
// error box and counts as empty, so the screen opens all the same (and empty
// printer settings mean the local slip).
QStringList loadSlipSettings(const QString& bareName);

// What the lines screen knows of the sale when it prints.
struct SlipInput {
    QString invoiceNo;            // Label6: the sale's invoice number
    QString saleId;               // the header's satid, which its closing's account movement carries
    QString customerId;           // Edit3: the header's customer id, may be empty
    QString userName;             // the logged-in user, for a print request
    QString runningTotal;         // Label5 as it stands
    QString slipPath;             // the fifth connection setting
    QStringList printerSettings;  // "prntr.txt"
    QStringList firmSettings;     // "firma.txt"
    QDateTime printedAt;          // invalid: now
};

enum class SlipOutcome {
    RequestWritten,  // a PRNTR row, nothing else
    NotPrinted,      // the lines query was closed
    SlipWritten,     // the slip file was written and reported
};

// The slip's own queries (the balance query `ckhes` and the print request
// query `ibp`) live here; the lines screen keeps one SalesSlip for as long as
// it is open and hands over its lines query and the sales list's customer
// query at each print.
class SalesSlip {
public:
    explicit SalesSlip(data::Connection& connection);

    // `lines` is the lines query of the screen: moved to its last row for the
    // count, then walked from its first and left past its end. `customer` is the
    // sales list's customer query: it is left open on the customer's row.
    // Database and file errors propagate as tk::AppError and end the print;
    // the slip file is only touched once everything it needs has been read.
    SlipOutcome print(const SlipInput& input, data::Query& lines, data::Query& customer);

    data::Query& balanceQuery() { return ckhes_; }
    data::Query& requestQuery() { return ibp_; }

    // "Satış Yazdırıldı..:" and the path.
    static QString printedText(const QString& slipPath);

private:
    void writeRequest(const SlipInput& input);
    // Whether print request `request` (its PRNID) is stored.
    bool requestStored(const QVariant& request);
    double accountSum(const QVariant& accountId, const QString& saleId, const QString& kind,
                      const QString& column);

    data::Connection& conn_;
    data::Query ckhes_;
    data::Query ibp_;
};

} // namespace sales
