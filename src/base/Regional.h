#pragma once

// The device's regional settings and the number and date helpers that every
// screen formats and parses with. Qt Core only: the data layer converts field
// values with the same rules.

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

namespace tk {

struct RegionalSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy"); // Qt date pattern
    QString longTimeFormat = QStringLiteral("HH:mm:ss");    // Qt time pattern

    static RegionalSettings turkish();
    // From a locale. The short date keeps the locale's order of day and
    // month and its separator, but always as two digits each and a
    // four-digit year at the end: dates turned into text and back must come
    // back the same (a two-digit year or a month name would not), and the
    // payment date box's mask takes that shape.
    static RegionalSettings fromLocale(const QLocale& locale);
    // From the system locale (LC_NUMERIC / LC_TIME through QLocale::system()).
    static RegionalSettings fromSystem();
};

// The settings in force for the whole program.
const RegionalSettings& regional();
void setRegional(const RegionalSettings& settings);

// Shortest general form: up to 15 significant digits, no grouping, no
// trailing zeros, the device's decimal separator (0.1+0.2 -> "0,3").
QString floatToStr(double value);

// "#,##0.00"-style patterns: grouping when the pattern has ',', as many
// decimals as '0's after the '.', halves away from zero as the classic
// formatter does. Supported: "#,##0.00", "0.00", "#,##0", "0".
QString formatFloat(const QString& pattern, double value);

// Round to `places` decimals, an exact half going to the even neighbour.
// Works on the decimal value the double stands for (2.675 is 2.67499.. and
// rounds down; 0.125 rounds to 0.12).
double roundTo(double value, int places);
double roundTo2(double value);
double roundTo4(double value);
// Cut (not round) after `places` decimals.
double truncTo(double value, int places);
// The value as a currency amount: rounded to 4 decimals, halves to even.
double toCurrency(double value);

// An invoice line's total: quantity times unit price in four-place fixed
// point, so no binary residue reaches the stored amount (3 x 2,5 is 7,5).
// A total too large to keep exactly raises ConversionError.
double lineTotal(qint64 quantity, double unitPrice);
// One more amount on a running invoice total, added in four-place fixed
// point so that 0,1 + 0,2 comes to exactly 0,3.
double addAmount(double total, double amount);

// Text to number with the device's separator; surrounding blanks are ignored.
// Errors carry the classic texts:
//   "\"%s\" is not a valid integer"
//   "\"%s\" is not a valid floating point value"
qint64 strToInt(const QString& text);
double strToFloat(const QString& text);
bool tryStrToFloat(const QString& text, double& out);
bool tryStrToInt(const QString& text, qint64& out);
// An amount as a clerk types it on a keypad that may have only ".": one
// decimal separator, "," or ".", whatever the device's is. A text whose one
// separator is the device's thousands separator followed by exactly three
// digits ("1.500" under Turkish settings) could mean a thousand and five
// hundred, and a text with more than one separator is no amount: both are
// refused, "\"%s\" is not a valid float", rather than read as something
// else.
bool tryStrToAmount(const QString& text, double& out);
double strToAmount(const QString& text);
// Short date format; "\"%s\" is not a valid date".
QDate strToDate(const QString& text);
QString dateToStr(const QDate& date);
QString timeToStr(const QTime& time);

} // namespace tk
