/*
 * Turns numbers, amounts and dates into text and back by one program-wide set of regional
 * settings, and does the decimal rounding for money. Rounding and formatting take a double apart
 * into decimal digits, cut or round those, and build the result from them, so binary residue does
 * not decide the outcome. There are two ways into digits: 15 significant ones for display and
 * cutting, the exact expansion for roundTo(). The parsers are strict: the try forms return false
 * and leave their output untouched, the others throw ConversionError. The settings are read on
 * each call, so setRegional() belongs before the first formatting.
 */
#include "base/Regional.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "base/Errors.h"

namespace tk {

namespace {

// Until setRegional() is called these are the struct's defaults, the Turkish formats.
RegionalSettings& current() {
    static RegionalSettings settings;
    return settings;
}

// A finite double as decimal digits: value = 0.d1d2d3... x 10^exponent, no
// leading zeros in `digits` (empty for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    // Position of the point, counted from before the first digit: 123.45 is "12345" with 3, 0.05
    // is "5" with -1.
    int exponent = 0;
};

// The exponent counts from the front, so the value does not change: "1200" with exponent 4 and
// "12" with exponent 4 are both 1200.
void stripTrailingZeros(std::string& digits) {
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

// Up to `significant` digits, correctly rounded from the binary value. The
// classic formatters work from the 15-digit decimal of a double, which is
// why 2.675 formats as 2,68 although the double is a hair below it.
Decimal toDecimal(double value, int significant) {
    Decimal d;
    d.negative = std::signbit(value);
    value = std::fabs(value);
    // Zero has no digits but keeps its sign.
    if (value == 0.0)
        return d;
    char buf[64];
    // Scientific form has one digit before the point, hence one less after it. The value must be
    // finite: the text for NaN or infinity has no exponent to find below.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    std::string text(buf, res.ptr);
    auto e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    // The text reads d.ddd, Decimal reads 0.dddd, so the exponent is one higher: 123.45 is written
    // 1.2345e+02 and gets 3.
    d.exponent = std::stoi(text.substr(e + 1)) + 1;
    stripTrailingZeros(d.digits);
    return d;
}

// Every digit of the double's exact value. A double is a binary fraction, so
// its decimal expansion ends; 1100 places after the point cover the smallest
// subnormal.
Decimal exactDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    value = std::fabs(value);
    if (value == 0.0)
        return d;
    // Room for the 309 digits before the point of the largest double, the point and 1100 places.
    std::string text(1500, '\0');
    auto res = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1100);
    text.resize(static_cast<size_t>(res.ptr - text.data()));
    auto point = text.find('.');
    std::string all = text.substr(0, point) + text.substr(point + 1);
    // Dropping the point leaves the number of whole digits as exponent, and each leading zero
    // removed lowers it by one. 0.03125 gives "003125" with 1, then "3125" with -1.
    d.exponent = static_cast<int>(point);
    size_t first = all.find_first_not_of('0');
    d.digits = all.substr(first);
    d.exponent -= static_cast<int>(first);
    stripTrailingZeros(d.digits);
    return d;
}

// What happens to an exact half: formatFloat() moves it away from zero, roundTo() to the even
// neighbour.
enum class Halves { AwayFromZero, ToEven };

// Rounds to `places` digits after the point. The digits may grow by one
// ("999" -> "1000"), which raises the exponent.
void roundDecimal(Decimal& d, int places, Halves halves) {
    // How many leading digits stay: 2.675 has exponent 1, so two places keep three digits.
    int keep = d.exponent + places;
    // Nothing lies beyond the last place wanted. Zero leaves here as well when places is not
    // negative.
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // Even the first digit lies at least two places below the last one kept, too small to round
    // up: 0.0004 to two places gives -1. With 0 the first digit still decides, and 0.006 becomes
    // 0.01.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    auto k = static_cast<size_t>(keep);
    char next = d.digits[k];
    // Only a 5 with nothing but zeros after it is an exact half; any digit further on puts the
    // value above it.
    bool restZero = d.digits.find_first_not_of('0', k + 1) == std::string::npos;
    bool up;
    if (next != '5')
        up = next > '5';
    else if (!restZero || halves == Halves::AwayFromZero)
        up = true;
    else
        up = k > 0 && (d.digits[k - 1] - '0') % 2 == 1;
    d.digits.resize(k);
    if (up) {
        // The carry runs left through the nines. 9.996 to two places keeps "999", turns it into
        // "000", gets a 1 in front and the exponent 2, which reads as 10.
        size_t i = k;
        while (i > 0 && d.digits[i - 1] == '9')
            d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
    }
    stripTrailingZeros(d.digits);
    // Everything was rounded away: back to the form toDecimal() gives zero.
    if (d.digits.empty())
        d.exponent = 0;
}

// Goes through text so that from_chars picks the double nearest to the decimal, whatever the C
// locale. Decimal's form is written down directly: "2675" with exponent 1 becomes "0.2675e1".
double toDouble(const Decimal& d) {
    if (d.digits.empty())
        return d.negative ? -0.0 : 0.0;
    std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

QString digitsOf(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Takes bare digits without a sign. A separator goes in wherever a multiple of three digits is
// still to come: "1234567" gets one before the 2 and one before the 5.
QString withGrouping(const QString& integer, QChar separator) {
    QString out;
    const auto n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += integer[i];
    }
    return out;
}

// Only 0 to 9 pass, as from_chars knows no other digits. An empty text passes too, so callers that
// need a digit test for that themselves.
bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Checks the text piece by piece and rewrites it in the plain form from_chars reads. Thousands
// separators are not accepted: under Turkish settings "1.500,5" is refused.
bool parseFloat(const QString& text, double& out) {
    const QString s = text.trimmed();
    const QChar sep = regional().decimalSeparator;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    qsizetype mantissaStart = i;
    qsizetype e = s.indexOf(QLatin1Char('e'), i, Qt::CaseInsensitive);
    QStringView mantissa = QStringView(s).mid(mantissaStart, (e < 0 ? s.size() : e) - mantissaStart);
    qsizetype point = mantissa.indexOf(sep);
    QStringView whole = point < 0 ? mantissa : mantissa.left(point);
    QStringView fraction = point < 0 ? QStringView() : mantissa.mid(point + 1);
    // One side of the separator may be empty, as in ",5" or "5,", but not both.
    if (whole.size() + fraction.size() == 0 || !allDigits(whole) || !allDigits(fraction))
        return false;
    // A leading plus is left out because from_chars does not take one. The added zero keeps the
    // fraction from being empty: "12," becomes "12.0".
    std::string c = (s.startsWith(QLatin1Char('-')) ? "-" : "") + whole.toString().toStdString() + "." +
                    fraction.toString().toStdString() + "0";
    if (e >= 0) {
        QStringView exponent = QStringView(s).mid(e + 1);
        if (!exponent.empty() && (exponent[0] == QLatin1Char('+') || exponent[0] == QLatin1Char('-'))) {
            c += exponent[0] == QLatin1Char('-') ? "e-" : "e";
            exponent = exponent.mid(1);
        } else {
            c += "e";
        }
        if (exponent.empty() || !allDigits(exponent))
            return false;
        c += exponent.toString().toStdString();
    }
    double v = 0;
    auto res = std::from_chars(c.data(), c.data() + c.size(), v);
    // Refuses what a double cannot hold, such as "1e999". The output is assigned only after this
    // test.
    if (res.ec != std::errc() || res.ptr != c.data() + c.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// "dd", "MM" and "yyyy" in the order of day and month of a Qt date pattern,
// the year last, with the pattern's first separator that is neither a
// letter nor a blank ("d MMM yyyy" becomes "dd.MM.yyyy", "M/d/yy"
// "MM/dd/yyyy", "yyyy-MM-dd" "dd-MM-yyyy").
QString numericDateFormat(const QString& pattern) {
    // Stays when the pattern has no separator of its own. A quote does not count, since in a Qt
    // pattern it only encloses literal text.
    QChar separator = QLatin1Char('.');
    for (const QChar c : pattern)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    const qsizetype day = pattern.indexOf(QLatin1Char('d'));
    const qsizetype month = pattern.indexOf(QLatin1Char('M'));
    const qsizetype year = pattern.indexOf(QLatin1Char('y'));
    // Month before day only where the locale writes it so with the year
    // last; a year-first locale reads day and month as most do.
    const bool monthFirst = month >= 0 && day >= 0 && month < day && !(year >= 0 && year < month);
    const QString first = monthFirst ? QStringLiteral("MM") : QStringLiteral("dd");
    const QString second = monthFirst ? QStringLiteral("dd") : QStringLiteral("MM");
    return first + separator + second + separator + QStringLiteral("yyyy");
}

[[noreturn]] void conversionError(const char* pattern, const QString& text) {
    throw ConversionError(QString::fromLatin1(pattern).arg(text));
}

} // namespace

// The member defaults in the struct are the Turkish settings; changing them changes this too.
RegionalSettings RegionalSettings::turkish() { return RegionalSettings{}; }

RegionalSettings RegionalSettings::fromSystem() { return fromLocale(QLocale::system()); }

RegionalSettings RegionalSettings::fromLocale(const QLocale& locale) {
    RegionalSettings s;
    // A setting holds a single QChar, so a separator of any other length is ignored and the
    // struct's default stays. The same goes for the thousands separator.
    if (const QString p = locale.decimalPoint(); p.size() == 1)
        s.decimalSeparator = p[0];
    if (const QString g = locale.groupSeparator(); g.size() == 1)
        s.thousandSeparator = g[0];
    s.shortDateFormat = numericDateFormat(locale.dateFormat(QLocale::ShortFormat));
    // Qt's long format ends in the time zone, which the device's clock format
    // never shows.
    s.longTimeFormat = locale.timeFormat(QLocale::LongFormat)
                           .remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")))
                           .trimmed();
    return s;
}

const RegionalSettings& regional() { return current(); }
// Assigns into the one shared object, so a reference obtained earlier from regional() shows the
// new values.
void setRegional(const RegionalSettings& settings) { current() = settings; }

QString floatToStr(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Fifteen digits hide the binary residue: 0.1 + 0.2 comes out as "3" with exponent 0.
    const Decimal d = toDecimal(value, 15);
    // Catches negative zero as well, which would otherwise get a minus sign.
    if (d.digits.empty())
        return QStringLiteral("0");
    const QString digits = digitsOf(d.digits);
    const QChar sep = regional().decimalSeparator;
    QString out = d.negative ? QStringLiteral("-") : QString();
    // Plain notation covers up to 15 whole digits and goes down to 0.0001. 1e15 has exponent 16
    // and becomes "1E15", 0.00001 has -4 and becomes "1E-5".
    if (d.exponent > 15 || d.exponent < -3) {
        // Scientific: one digit before the separator, "E", the bare exponent.
        out += digits[0];
        if (digits.size() > 1)
            out += sep + digits.mid(1);
        return out + QLatin1Char('E') + QString::number(d.exponent - 1);
    }
    // Below one, the zeros after the separator come from the exponent: 0.05 has -1 and gets one
    // zero before the 5.
    if (d.exponent <= 0)
        return out + QLatin1Char('0') + sep + QString(-d.exponent, QLatin1Char('0')) + digits;
    // A whole number whose trailing zeros were stripped gets them back: "12" with exponent 4 is
    // 1200.
    if (digits.size() <= d.exponent)
        return out + digits + QString(d.exponent - digits.size(), QLatin1Char('0'));
    return out + digits.left(d.exponent) + sep + digits.mid(d.exponent);
}

// Only two things are read from the pattern: a comma before the point turns grouping on, and the
// zeros after the point set the number of decimals. The separators written come from the settings,
// so 1234.5 with "#,##0.00" gives "1.234,50" under Turkish ones.
QString formatFloat(const QString& pattern, double value) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const bool grouping = pattern.left(point < 0 ? pattern.size() : point).contains(QLatin1Char(','));
    const int decimals = point < 0 ? 0 : static_cast<int>(pattern.mid(point + 1).count(QLatin1Char('0')));

    Decimal d = toDecimal(value, 15);
    // Must come before the split below, since a carry can add a whole digit: 9.996 becomes 10,00.
    roundDecimal(d, decimals, Halves::AwayFromZero);

    QString integer, fraction;
    const QString digits = digitsOf(d.digits);
    if (d.exponent > 0) {
        integer = digits.left(d.exponent);
        // Restores zeros stripped from the end of a whole part, such as the last two of 1200.
        integer += QString(d.exponent - integer.size(), QLatin1Char('0'));
        fraction = digits.mid(d.exponent);
    } else {
        integer = QStringLiteral("0");
        fraction = QString(-d.exponent, QLatin1Char('0')) + digits;
    }
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'), true);

    const RegionalSettings& r = regional();
    // A value that rounds to nothing loses its minus: -0.001 with "0.00" is "0,00".
    QString out = d.negative && !d.digits.empty() ? QStringLiteral("-") : QString();
    out += grouping ? withGrouping(integer, r.thousandSeparator) : integer;
    if (decimals > 0)
        out += r.decimalSeparator + fraction;
    return out;
}

double roundTo(double value, int places) {
    if (!std::isfinite(value))
        return value;
    // The exact digits are needed here: in the 15-digit form 2.675 would look like a half and go
    // up to 2.68, though the double lies below it.
    Decimal d = exactDecimal(value);
    roundDecimal(d, places, Halves::ToEven);
    return toDouble(d);
}

double roundTo2(double value) { return roundTo(value, 2); }
double roundTo4(double value) { return roundTo(value, 4); }

double truncTo(double value, int places) {
    if (!std::isfinite(value))
        return value;
    // Cut the 15-digit decimal, not the binary value: 1.15 must stay 1.15 and
    // not become 1.14 because the double is 1.149999...
    Decimal d = toDecimal(value, 15);
    const int keep = d.exponent + places;
    // No digit is left before the cut, as with 0.004 at two places. The result is zero with the
    // sign kept.
    if (keep <= 0)
        return d.negative ? -0.0 : 0.0;
    if (keep < static_cast<int>(d.digits.size()))
        d.digits.resize(static_cast<size_t>(keep));
    return toDouble(d);
}

double toCurrency(double value) { return roundTo4(value); }

double lineTotal(qint64 quantity, double unitPrice) {
    // Amounts are counted in ten-thousandths, which a double holds exactly
    // up to 2^53; a total past that (a barcode taken as a price, say) would
    // be stored and charged as some other number.
    constexpr double exactUnits = 9007199254740992.0;  // 2^53
    // The unit price in whole ten-thousandths: 2.5 becomes 25000, and three of them 75000, which
    // is 7.5 again after the division.
    const double price = roundTo4(unitPrice) * 10000.0;
    qint64 units = 0;
    // The order of the tests matters: llround() has no defined result for NaN, infinity or a
    // number beyond 64 bits, so these must drop out first. Then the product is checked for 64-bit
    // overflow, and last against the exact range.
    if (!std::isfinite(price) || std::fabs(price) >= exactUnits ||
        __builtin_mul_overflow(quantity, std::llround(price), &units) || std::fabs(static_cast<double>(units)) >= exactUnits)
        throw ConversionError(QStringLiteral("\"%1 x %2\" is not a valid float").arg(quantity).arg(floatToStr(unitPrice)));
    return static_cast<double>(units) / 10000.0;
}

double addAmount(double total, double amount) {
    // Both sides become whole ten-thousandths before they are added: 0.1 and 0.2 are 1000 and
    // 2000, and 3000 divided by 10000 is the double closest to 0.3.
    const qint64 units = std::llround(roundTo4(total) * 10000.0) + std::llround(roundTo4(amount) * 10000.0);
    return static_cast<double>(units) / 10000.0;
}

// Takes blanks around the number, one sign and digits, but no thousands separators.
bool tryStrToInt(const QString& text, qint64& out) {
    const QString s = text.trimmed();
    QStringView digits(s);
    bool negative = false;
    if (!digits.empty() && (digits[0] == QLatin1Char('+') || digits[0] == QLatin1Char('-'))) {
        negative = digits[0] == QLatin1Char('-');
        digits = digits.mid(1);
    }
    if (digits.empty() || !allDigits(digits))
        return false;
    // The minus goes into the conversion with the digits so that the lowest 64-bit value can be
    // read, whose positive counterpart does not fit. A plus is dropped, as from_chars refuses it.
    const std::string c = (negative ? "-" : "") + digits.toString().toStdString();
    qint64 v = 0;
    auto res = std::from_chars(c.data(), c.data() + c.size(), v);
    // A number beyond 64 bits ends here and leaves the output as it was.
    if (res.ec != std::errc() || res.ptr != c.data() + c.size())
        return false;
    out = v;
    return true;
}

qint64 strToInt(const QString& text) {
    qint64 v = 0;
    if (!tryStrToInt(text, v))
        conversionError("\"%1\" is not a valid integer", text);
    return v;
}

bool tryStrToFloat(const QString& text, double& out) { return parseFloat(text, out); }

double strToFloat(const QString& text) {
    double v = 0;
    if (!parseFloat(text, v))
        conversionError("\"%1\" is not a valid floating point value", text);
    return v;
}

bool tryStrToAmount(const QString& text, double& out) {
    const QChar point = QLatin1Char('.'), comma = QLatin1Char(',');
    const QString s = text.trimmed();
    // A separator that does not occur gives -1, so the larger index is the one present, or -1 for
    // none. That holds once the next test has ruled out a second separator.
    const qsizetype at = std::max(s.indexOf(point), s.indexOf(comma));
    if (s.count(point) + s.count(comma) > 1)
        return false;
    // Under Turkish settings "1.500" is refused as ambiguous, while "1.50" is read as one and a
    // half and "1,500" too, the comma being the decimal separator there.
    if (at >= 0 && s[at] == regional().thousandSeparator && s.size() - at - 1 == 3 &&
        allDigits(QStringView(s).mid(at + 1)))
        return false;
    QString normal = s;
    // parseFloat() knows only the device's decimal separator, so the typed one is swapped for it,
    // after the thousands test that needs the original.
    if (at >= 0)
        normal[at] = regional().decimalSeparator;
    return parseFloat(normal, out);
}

double strToAmount(const QString& text) {
    double v = 0;
    if (!tryStrToAmount(text, v))
        conversionError("\"%1\" is not a valid float", text);
    return v;
}

QDate strToDate(const QString& text) {
    // Day, month and year in the order of the short date format, separated by
    // its separator; one or two digits for day and month are both accepted.
    const QString format = regional().shortDateFormat;
    QChar sep = QLatin1Char('.');
    QString order;
    // Reduces the pattern to the order of its parts and its separator: "dd.MM.yyyy" gives "dmy"
    // and a dot. Repeated letters count once.
    for (QChar c : format) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) {
            if (!order.contains(l))
                order += l;
        } else {
            sep = c;
        }
    }
    const QStringList parts = text.trimmed().split(sep);
    QDate date;
    if (parts.size() == 3 && order.size() == 3) {
        int day = 0, month = 0, year = 0;
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            const QString& p = parts[i];
            // Up to two digits for day and month and four for the year, with no signs or blanks
            // inside. A year of one or two digits counts from 2000: "5.3.24" is 5 March 2024.
            ok = !p.isEmpty() && p.size() <= (order[i] == QLatin1Char('y') ? 4 : 2) && allDigits(p);
            const int n = p.toInt();
            if (order[i] == QLatin1Char('d'))
                day = n;
            else if (order[i] == QLatin1Char('m'))
                month = n;
            else
                year = p.size() <= 2 ? 2000 + n : n;
        }
        if (ok)
            date = QDate(year, month, day);
    }
    // One test for every failure: wrong number of parts or bad digits leave the date null, and a
    // day the calendar lacks, such as 30 February, makes QDate invalid.
    if (!date.isValid())
        conversionError("\"%1\" is not a valid date", text);
    return date;
}

// An invalid date gives an empty text, which strToDate() does not read back. An invalid time below
// is empty as well.
QString dateToStr(const QDate& date) { return date.toString(regional().shortDateFormat); }
QString timeToStr(const QTime& time) { return time.toString(regional().longTimeFormat); }

} // namespace tk
