#pragma once

// The text of the sales slip, apart from the database. The printer counts
// bytes, not letters: each UTF-8 byte prints as one character in condensed
// mode, so every width below is a width in bytes and every line is kept as
// the exact bytes that go to the printer.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace sales {

// Left alignment is marked ">" on the slip's layout sheet, right "<".
enum class Align { Left, Right };

// Fits `value` into `width` bytes: blanks and control bytes trimmed off both
// ends, padded with blanks on the side away from the alignment, and cut at
// its end when longer, whatever the alignment.
QByteArray PadColumn(const QByteArray& value, int width, Align align);
QByteArray PadColumn(const QString& value, int width, Align align);

// Every occurrence of `oldPart`, from the left, each search going on after
// the previous replacement. A `newPart` that contains `oldPart` leaves the
// text as it is.
QByteArray ReplaceAll(const QByteArray& text, const QByteArray& oldPart, const QByteArray& newPart);

// The printer's character set has no upper-case Turkish letters: Ö Ç Ş İ Ğ Ü
// become O C S I G U. Lower-case letters pass unchanged.
QByteArray replaceTurkishCapitals(const QByteArray& text);

// "01".."09", then "10", "11", ..., "100".
QByteArray lineNumber(int number);

struct SlipCustomer {
    QString firmName;   // cfirmaadi
    QString firstName;  // cadi
    QString lastName;   // csoyadi
    QString address;    // cadres
    QString phone;      // ctel
    QString mobile;     // ccep
    QString id;         // cid as text
};

struct SlipHeading {
    QStringList firmSettings;  // "firma.txt", line by line
    SlipCustomer customer;
    QString date;              // short date format
    QString time;              // long time format
    QString invoiceNo;
};

struct SlipLine {
    QString quantityText;  // sfatmiktar as text
    double quantity = 0;   // sfatmiktar
    double unitPrice = 0;  // sfattutar
    QString barcode;
    QString name;
};

// Lines 1 to 9, each already through the letter table (after fitting, so a
// replaced letter shortens its line). The first firm settings line follows the
// slip kind on line 2; each later one is a line of its own.
QList<QByteArray> headingLines(const SlipHeading& heading);

// Column heads and the rule under them.
QByteArray columnHeadLine();
QByteArray ruleLine();

// One sale line, numbered from 1.
QByteArray saleLine(int number, const SlipLine& line);

// "BU SAT.TOPLAM : " and the like with an amount text; ".-TL" is added here.
QByteArray totalLine(const QString& label, const QString& amount);

// Quantity times unit price, both at four places and multiplied exactly; the
// product is cut, not rounded, after the fourth place.
double lineAmount(double quantity, double unitPrice);

// Credit minus debit, each and the difference at two places (halves to even).
double oldBalance(double creditSum, double debitSum);
// The old balance plus the running total at two places; not rounded again.
// The running total is the text the lines screen shows (regional format).
double newBalance(double oldBalance, const QString& runningTotal);

// The bytes of the slip file: per line the condensed-print byte 15, the text,
// CR LF.
QByteArray slipFileBytes(const QList<QByteArray>& lines);

// Texts printed on the slip.
inline const char* const kSaleTotalLabel = "BU SAT.TOPLAM : ";
inline const char* const kOldBalanceLabel = "ESKI BAKIYE   : ";
inline const char* const kNewBalanceLabel = "TOPLAM BAKIYE : ";

} // namespace sales
