// Number and date conversions under the Turkish settings the test main sets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "base/Errors.h"
#include "base/Regional.h"

namespace {

// Checks number and date conversions in both directions, mainly by running tables of inputs with
// their expected results and naming the failing case. The conversions read separators and date
// order from settings shared by the whole process, so a test that calls setRegional puts Turkish
// or saved settings back at its end; without that, later tests would run under the wrong ones.
// Refused input is tried through both forms of a parser: the try form must return false and leave
// its output alone, the other must throw ConversionError with the exact message.
struct FloatText {
    double value;
    const char* text;
};

// The text carries at most 15 significant digits, with trailing zeros dropped. Exponent form
// starts at 1e15 upwards and is also used for 0.00001, while 0.0001 is still written out. The last
// case is already 10 as a double, because the literal is closer to 10 than to the next double
// below it.
TEST(FloatToStr, ShortestGeneralForm) {
    const FloatText cases[] = {
        {0.1 + 0.2, "0,3"},       // the binary noise past 15 digits is gone
        {150.5, "150,5"},
        {-0.5, "-0,5"},
        {0.0, "0"},
        {-0.0, "0"},
        {200.0, "200"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},           // 16 digits before the point: exponent form
        {1e20, "1E20"},
        {-1.5e20, "-1,5E20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.25e-7, "1,25E-7"},
        {1234.5678, "1234,5678"}, // never grouped
        {9.9999999999999999, "10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tk::floatToStr(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(FloatToStr, FollowsTheDeviceSeparator) {
    tk::RegionalSettings english;
    english.decimalSeparator = QLatin1Char('.');
    english.thousandSeparator = QLatin1Char(',');
    tk::setRegional(english);
    EXPECT_EQ(tk::floatToStr(150.5), "150.5");
    // The comma and point in a pattern are placeholders, not literal characters: this same pattern
    // gives "1.234,50" under the Turkish settings.
    EXPECT_EQ(tk::formatFloat("#,##0.00", 1234.5), "1,234.50");
    EXPECT_DOUBLE_EQ(tk::strToFloat("1.5"), 1.5);
    // The comma is the thousands separator here, yet it is still refused: strToFloat accepts no
    // grouping.
    EXPECT_THROW(tk::strToFloat("1,5"), tk::ConversionError);
    tk::setRegional(tk::RegionalSettings::turkish());
}

// Rounding works on the 15-digit decimal and sends halves away from zero, unlike roundTo below:
// 2.675 becomes 2,68 here but 2.67 there. The two rules must not be merged.
TEST(FormatFloat, PatternsGroupingAndHalvesAwayFromZero) {
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    // Rounding comes before grouping and before the sign is chosen. So 999.995 first becomes
    // 1000.00 and then gains its separator, and -0.004 becomes zero and loses its minus.
    const Case cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,##0.00", 0.0, "0,00"},
        {"#,##0.00", 999.995, "1.000,00"},  // the carry reaches a new group
        {"#,##0.00", 100.0, "100,00"},
        {"0.00", 2.675, "2,68"},            // 15-digit decimal is 2.675, a half
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.125, "-0,13"},
        {"0.00", 0.005, "0,01"},
        {"0.00", 0.004, "0,00"},
        {"0.00", -0.004, "0,00"},           // no minus on a zero
        {"0.00", 1e20, "100000000000000000000,00"},
        {"#,##0", 1234567.5, "1.234.568"},
        {"#,##0", 999.0, "999"},
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", 1.49, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tk::formatFloat(c.pattern, c.value), QString::fromUtf8(c.text)) << c.pattern << " " << c.text;
}

// The value judged is the one the double really holds, not its short decimal form. Only a true
// half, such as 0.125, goes to the even digit; 0.135 is stored slightly above the half and so goes
// up to 0.14.
TEST(RoundTo, HalvesToEvenOnTheExactDecimalValue) {
    struct Case {
        double value;
        int places;
        double expected;
    };
    const Case cases[] = {
        {2.675, 2, 2.67},    // the double is 2.67499999999999982236431605997495353221893310546875
        {0.125, 2, 0.12},    // exactly a half: to the even neighbour
        {0.375, 2, 0.38},
        {0.135, 2, 0.14},    // the double is 0.13500000000000000888, above the half
        {-0.125, 2, -0.12},
        {-2.675, 2, -2.67},
        {1.005, 2, 1.0},     // 1.00499999999999989...
        {2.5, 0, 2.0},
        {3.5, 0, 4.0},
        {-2.5, 0, -2.0},
        {0.99999, 4, 1.0},   // the carry runs through every digit
        {1.23456789, 4, 1.2346},
        {12.34565, 4, 12.3456},  // 12.3456499999...
        {0.00005, 4, 0.0001},    // 5.00000000000000023960868e-05
        {0.00004, 4, 0.0},
        {123.0, 2, 123.0},
        {1e20, 2, 1e20},
    };
    // The comparison is exact, so the result must be the very double that the expected literal
    // denotes, with no tolerance.
    for (const auto& c : cases)
        EXPECT_EQ(tk::roundTo(c.value, c.places), c.expected) << c.value << " to " << c.places;
    EXPECT_EQ(tk::roundTo2(2.675), 2.67);
    // Going to the even digit would give 0.1234; the stored value is just above the half, so it
    // rounds up.
    EXPECT_EQ(tk::roundTo4(0.12345), 0.1235);  // 0.123450000000000004174
    // Currency values keep four places and follow the same rule on the stored value, which is why
    // these two similar inputs go opposite ways.
    EXPECT_EQ(tk::toCurrency(2.00005), 2.0);    // 2.00004999999999988347
    EXPECT_EQ(tk::toCurrency(1.00005), 1.0001); // 1.00005000000000010551
    // NaN passes through instead of raising an error. It needs isnan, since NaN never compares
    // equal, not even to itself.
    EXPECT_TRUE(std::isnan(tk::roundTo(std::nan(""), 2)));
}

TEST(TruncTo, CutsTheDecimalTheUserSees) {
    // The double for 1.15 is slightly below 1.15, so cutting its exact value would give 1.14. The
    // cut is made on the short decimal form instead.
    EXPECT_EQ(tk::truncTo(1.15, 2), 1.15);
    EXPECT_EQ(tk::truncTo(2.679, 2), 2.67);
    // The cut goes towards zero, so a negative amount becomes smaller in size: -2.67, not -2.68.
    EXPECT_EQ(tk::truncTo(-2.679, 2), -2.67);
    EXPECT_EQ(tk::truncTo(0.009, 2), 0.0);
    EXPECT_EQ(tk::truncTo(1234.5, 0), 1234.0);
}

TEST(StrToFloat, AcceptsTheDeviceSeparatorOnly) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks around the number are ignored, and digits may be missing on one side of the
    // separator, but not on both: a lone "," is among the bad texts.
    const Case good[] = {
        {"1,5", 1.5}, {"  1,5  ", 1.5}, {"-0,25", -0.25}, {"+3", 3.0}, {"150", 150.0},
        {",5", 0.5},  {"5,", 5.0},      {"1,5E3", 1500.0}, {"1e-2", 0.01}, {"2E+2", 200.0},
        {"0", 0.0},   {"0,1", 0.1},
    };
    for (const auto& c : good) {
        EXPECT_EQ(tk::strToFloat(QString::fromUtf8(c.text)), c.value) << c.text;
        // No good case has the value -1, so a call that returns true without storing its result is
        // noticed.
        double out = -1;
        EXPECT_TRUE(tk::tryStrToFloat(QString::fromUtf8(c.text), out)) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    // Under these settings "1.5" is refused rather than read as 15 or 1.5. "1e400" has a valid
    // form but exceeds the range of a double, and is an error rather than infinity.
    const char* bad[] = {"1.5", "1.234,5", "", "   ", "abc", "1,5x", "1 5", "--1", "-", ",", "1,2,3",
                         "1E", "E5", "1e5,5", "1e400"};
    for (const char* text : bad) {
        double out = 7;
        EXPECT_FALSE(tk::tryStrToFloat(QString::fromUtf8(text), out)) << text;
        // A failed parse must leave the caller's earlier value in place.
        EXPECT_EQ(out, 7) << text;
        try {
            tk::strToFloat(QString::fromUtf8(text));
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << "no error for " << text;
        } catch (const tk::ConversionError& e) {
            EXPECT_EQ(e.message(), QString("\"%1\" is not a valid floating point value").arg(text));
        }
    }
}

// Typed amounts take "," or "." as their one decimal separator, and refuse
// what could be a thousands group, under the settings of either kind.
TEST(StrToAmount, EitherSeparatorButNeverAThousandsGroup) {
    struct Case {
        const char* text;
        double value;  // NAN: refused
    };
    // A point followed by exactly three digits could mean thousands, so "1.500" is refused, while
    // "1.50" and "1.5000" cannot be groups and pass. The comma is the decimal separator here, so
    // "1,500" is plainly 1.5.
    const Case turkish[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {" 1,500 ", 1.5}, {"1.5000", 1.5}, {"1.50", 1.5}, {"1500", 1500},
        {",5", 0.5},    {"1.500", NAN}, {".500", NAN},    {"1.500,5", NAN}, {"1,2,3", NAN}, {"1..5", NAN},
        {"", NAN},      {"  ", NAN},    {"1,5x", NAN},
    };
    tk::RegionalSettings english;
    english.decimalSeparator = QLatin1Char('.');
    english.thousandSeparator = QLatin1Char(',');
    // The doubt changes sides with the settings: now "1.500" is 1.5 and "1,500" is refused.
    const Case englishCases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"1.500", 1.5}, {"1,500", NAN}, {"1,500.5", NAN},
    };
    const tk::RegionalSettings saved = tk::regional();
    auto check = [](const Case& c) {
        SCOPED_TRACE(c.text);
        double out = 7;
        const QString text = QString::fromUtf8(c.text);
        // The marker for a refusal has to be found with isnan, because comparing with NAN is false
        // for every value.
        if (std::isnan(c.value)) {
            EXPECT_FALSE(tk::tryStrToAmount(text, out));
            try {
                tk::strToAmount(text);
                ADD_FAILURE() << "no error";
            } catch (const tk::ConversionError& e) {
                // This wording differs from the message of strToFloat, which says "floating point
                // value".
                EXPECT_EQ(e.message(), QString("\"%1\" is not a valid float").arg(text));
            }
        } else {
            EXPECT_TRUE(tk::tryStrToAmount(text, out));
            EXPECT_EQ(out, c.value);
        }
    };
    for (const Case& c : turkish)
        check(c);
    tk::setRegional(english);
    for (const Case& c : englishCases)
        check(c);
    tk::setRegional(saved);
}

// A line total is exact in ten-thousandths, or refused: a barcode scanned
// into a price box makes no total that would be stored as another number.
TEST(LineTotal, ExactOrRefused) {
    EXPECT_EQ(tk::lineTotal(3, 2.5), 7.5);
    EXPECT_EQ(tk::lineTotal(-2, 0.1), -0.2);
    // In ten-thousandths this total is about 1.0e15, below 2^53 (about 9.0e15), up to which a
    // double holds every whole number.
    EXPECT_EQ(tk::lineTotal(1000, 99999999.99), 99999999990.0);
    // A price of 8.69e12 is 8.69e16 ten-thousandths, already past 2^53 with a quantity of one.
    // With 107 pieces the count reaches about 9.3e18 and also exceeds a signed 64-bit integer.
    for (auto [quantity, price] : {std::pair<qint64, double>{1, 8.69e12}, {107, 8.69e12}, {2147483647, 99999999.99},
                                   {1, std::numeric_limits<double>::infinity()}}) {
        SCOPED_TRACE(quantity);
        EXPECT_THROW(tk::lineTotal(quantity, price), tk::ConversionError);
    }
}

TEST(StrToInt, DigitsWithSignAndBlanks) {
    struct Case {
        const char* text;
        qint64 value;
    };
    // Leading zeros do not make a number octal. The largest 64-bit value is accepted, and the bad
    // list holds the number one above it, which must be refused and not wrap round.
    const Case good[] = {{"42", 42}, {" -7 ", -7}, {"+3", 3}, {"007", 7}, {"9223372036854775807", INT64_MAX}};
    for (const auto& c : good)
        EXPECT_EQ(tk::strToInt(QString::fromUtf8(c.text)), c.value) << c.text;
    const char* bad[] = {"", "1,5", "1.000", "12a", "- 1", "9223372036854775808", "0x10"};
    for (const char* text : bad) {
        qint64 out = 5;
        EXPECT_FALSE(tk::tryStrToInt(QString::fromUtf8(text), out)) << text;
        EXPECT_EQ(out, 5);
        try {
            tk::strToInt(QString::fromUtf8(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const tk::ConversionError& e) {
            EXPECT_EQ(e.message(), QString("\"%1\" is not a valid integer").arg(text));
        }
    }
}

TEST(Dates, ShortFormatBothWays) {
    EXPECT_EQ(tk::strToDate("21.03.2015"), QDate(2015, 3, 21));
    EXPECT_EQ(tk::strToDate("1.3.2015"), QDate(2015, 3, 1));
    // A two-digit year is read into this century: 15 means 2015.
    EXPECT_EQ(tk::strToDate("01.03.15"), QDate(2015, 3, 1));
    EXPECT_EQ(tk::dateToStr(QDate(2015, 3, 1)), "01.03.2015");
    EXPECT_EQ(tk::timeToStr(QTime(9, 5, 7)), "09:05:07");
    // "31.02.2015" has the right form but names no real day; it is refused, not moved on into
    // March.
    for (const char* text : {"2015-03-21", "31.02.2015", "", "1.2", "aa.bb.cccc"}) {
        try {
            tk::strToDate(QString::fromUtf8(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const tk::ConversionError& e) {
            EXPECT_EQ(e.message(), QString("\"%1\" is not a valid date").arg(text));
        }
    }
}

// Dates turned into text with a locale's settings and read back come back
// the same, whatever the locale (a month name or a two-digit year would
// not), and fit the payment date box's mask of two, two and four digits.
TEST(Dates, RoundTripUnderEveryLocale) {
    struct Case {
        const char* name;
        QLocale locale;
        const char* shortDate;  // how 4 March 2026 is written
    } cases[] = {
        {"C.UTF-8", QLocale::c(), "04.03.2026"},
        {"en_US", QLocale(QStringLiteral("en_US")), "03/04/2026"},
        {"de_DE", QLocale(QStringLiteral("de_DE")), "04.03.2026"},
        {"tr_TR", QLocale(QStringLiteral("tr_TR")), "04.03.2026"},
        {"sv_SE", QLocale(QStringLiteral("sv_SE")), "04-03-2026"},
    };
    const tk::RegionalSettings saved = tk::regional();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The locale supplies the separator and whether the month leads, but the widths are fixed.
        // Swedish keeps its dash yet is written day first, since a leading year would not fit the
        // mask.
        tk::setRegional(tk::RegionalSettings::fromLocale(c.locale));
        EXPECT_EQ(tk::dateToStr(QDate(2026, 3, 4)), QString::fromLatin1(c.shortDate));
        // The years 1999 and 2150 would come back in the wrong century if only two digits were
        // written.
        for (const QDate& d : {QDate(2026, 3, 4), QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(2150, 11, 30)}) {
            const QString text = tk::dateToStr(d);
            // Two, two and four digits with two separators make ten characters.
            EXPECT_EQ(text.size(), 10) << text.toStdString();
            EXPECT_EQ(tk::strToDate(text), d) << text.toStdString();
        }
    }
    tk::setRegional(saved);
}

} // namespace
