/*
 * Pins the text Format produces for numbers and dates, mostly through tables of value, pattern and
 * expected output. Patterns are written with "." for decimals and "," for groups whatever the
 * locale, and the current LocaleProfile supplies the characters that get printed. The fixture
 * starts each test in a fresh de-AT apartment, so a profile set by one test does not reach the
 * next. Dates are plain doubles built with DateSerial and TimeSerial, and the pattern alone
 * decides whether a value is read as one.
 */
#include "base/date_value.h"
#include "base/format.h"
#include "platform/locale/locale.h"
#include "tests/support/test_support.h"

namespace bau {
namespace {

using test::raisedError;

class FormatTest : public test::ApartmentTest {};

struct Case {
    double value;
    const char* pattern;
    const char* expected;
};

TEST_F(FormatTest, NumberPatternsInDeAt) {
    // "0" forces a digit and "#" prints one only where the number has it: 0 with "####" gives
    // nothing, 0.25 with "#.00" gives ",25". A short pattern never cuts the integer part, so 123
    // with "00" stays "123". Optional decimals stop at the last digit used: 12.34567 with four
    // forced and two optional places prints five.
    const Case cases[] = {
        {7, "000", "007"},
        {7, "0", "7"},
        {12, "00", "12"},
        {123, "00", "123"},
        {1, "00", "01"},
        {42, "0000", "0042"},
        {3, "####", "3"},
        {0, "####", ""},
        {1234.5, "#,##0.00", "1.234,50"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {0.5, "#,##0.00", "0,50"},
        {1234.5, "#,0.00", "1.234,50"},
        {999.999, "#,0.00", "1.000,00"},
        {1234567, "#,##0", "1.234.567"},
        {1234567, "#,0", "1.234.567"},
        {3.14159, "0.00", "3,14"},
        {3.14159, "0.000", "3,142"},
        {3.14159, "#0.00", "3,14"},
        {0.25, "#0.00", "0,25"},
        {0.25, "#.00", ",25"},
        {12.5, ".00", "12,50"},
        {5, "#,0.", "5,"},                  // the point prints without decimals
        {1.5, "#0.0#######", "1,5"},
        {1.123456789, "#0.0#######", "1,12345679"},
        {2, "#0.0#######", "2,0"},
        {12.34567, "#,0.0000##", "12,34567"},
        {12.3, "#,0.0000##", "12,3000"},
        {0.5, "0%", "50%"},
        {1234567, "#,##0,", "1.235"},      // a trailing comma divides by 1000
        {7, "\"Nr. \"000", "Nr. 007"},
        {7, "0 \\Stk", "7 Stk"},
        {-7, "0 m", "-7 m"},
        {1e20, "#,##0", "100.000.000.000.000.000.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST_F(FormatTest, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    // Adding a half to the binary value is not enough: 1.005 is stored slightly below itself and
    // would give 1,00. The decimal digits have to be rounded, which yields 1,01.
    const Case cases[] = {
        {2.345, "0.00", "2,35"},  // stored as 2.34499999...
        {-2.345, "0.00", "-2,35"},
        {0.5, "0", "1"},
        {1.5, "0", "2"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1,01"},
        {0.285, "0.00", "0,29"},
        {9.995, "0.00", "10,00"},
        {99999.995, "#,##0.00", "100.000,00"},
        {0.1 + 0.2, "0.0000000000000000", "0,3000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST_F(FormatTest, SectionsForNegativeAndZero) {
    // Sections stand for positive, negative and zero. In the zero section the backslash makes the
    // blank a literal, and the lone backslash at the end prints nothing, so zero shows as one
    // blank.
    const char* blankZero = "#,##0.00;-#,##0.00;\\ \\";
    // A negative section of its own receives the magnitude and adds no minus: -5 with "(0.00)"
    // prints "(5,00)".
    const Case cases[] = {
        {0, blankZero, " "},
        {-3, blankZero, "-3,00"},
        {1234.5, blankZero, "1.234,50"},
        {0, "#,0.00;;\\ \\", " "},
        {-1234.5, "#,0.00;;\\ \\", "-1.234,50"},  // empty negative: positive with minus
        {0, "#,0;;\\ \\", " "},
        {5, "0000;;\\ \\", "0005"},
        {0, "0000;;\\ \\", " "},
        {-5, "0.00;(0.00)", "(5,00)"},
        {0, "0.00;(0.00)", "0,00"},
        {0, "0.00;;", "0,00"},                    // empty zero section: positive
        {0, "0;-0;\"null\"", "null"},
        {5, "0;\"a;b\"0", "5"},                     // ";" inside quotes does not split
        {-5, "0;\"a;b\"0", "a;b5"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST_F(FormatTest, AValueRoundedToZeroPrintsAsZero) {
    EXPECT_EQ(Format(-0.001, "0.00"), "0,00");
    // The section is chosen after rounding: 0.001 becomes 0.00 at two decimals and so takes the
    // zero section.
    EXPECT_EQ(Format(0.001, "#,0.00;;\\ \\"), " ");
    EXPECT_EQ(Format(-0.001, "#,0.00;-#,0.00;\\ \\"), " ");
    EXPECT_EQ(Format(-0.4, "0"), "0");
}

TEST_F(FormatTest, OutputUsesTheLocaleCharacters) {
    LocaleProfile ch;
    ch.decimalSep = '.';
    ch.thousandsSep = '\'';
    setCurrentLocale(ch);
    EXPECT_EQ(Format(1234.5, "#,##0.00"), "1'234.50");
    EXPECT_EQ(Format(0.5), "0.5");
}

TEST_F(FormatTest, EmptyPatternAndNamedNumberFormats) {
    // Without a pattern the text matches CStr, including its switch to an exponent for 1e-5.
    EXPECT_EQ(Format(1234.5), "1234,5");
    EXPECT_EQ(Format(1e-5, ""), "1E-05");
    EXPECT_EQ(Format(1234.5, "Standard"), "1.234,50");
    EXPECT_EQ(Format(1234.5, "fixed"), "1234,50");
    EXPECT_EQ(Format(0.125, "Percent"), "12,50%");
    EXPECT_EQ(Format(1234.5, "General Number"), "1234,5");
}

TEST_F(FormatTest, DatePatterns) {
    // The whole part counts days and the fraction is the time of day.
    const double d = DateSerial(2024, 3, 5) + TimeSerial(7, 8, 9);
    // "mm" means the month, but minutes after an hour; "nn" is minutes in either case. General
    // Date drops a midnight time, and drops the date when the day is 0. Adding 0.9 seconds to
    // 23:59:59 rounds up to the next second and carries through midnight into March. DateSerial
    // carries too: month 13 is January of the next year, day 0 the last day of the month before.
    const Case cases[] = {
        {d, "dd.mm.yyyy", "05.03.2024"},
        {d, "dd.mm.yy", "05.03.24"},
        {d, "d.m.yyyy", "5.3.2024"},
        {d, "hh:mm", "07:08"},
        {d, "hh:mm:ss", "07:08:09"},
        {d, "HH:nn", "07:08"},
        {d, "dd/mm/yyyy", "05.03.2024"},  // "/" is the locale's date separator
        {d, "Short Date", "05.03.2024"},
        {d, "Short Time", "07:08"},
        {d, "Long Time", "07:08:09"},
        {d, "General Date", "05.03.2024 07:08:09"},
        {DateSerial(2024, 3, 5), "General Date", "05.03.2024"},
        {TimeSerial(23, 59, 59), "General Date", "23:59:59"},
        {0, "dd.mm.yyyy hh:mm", "30.12.1899 00:00"},
        {-1.25, "dd.mm.yyyy hh:mm", "29.12.1899 06:00"},  // the fraction counts forward
        {DateSerial(2024, 2, 29) + TimeSerial(23, 59, 59) + 0.9 / 86400, "dd.mm.yyyy hh:mm:ss", "01.03.2024 00:00:00"},
        {DateSerial(1980, 1, 1), "dd.mm.yyyy", "01.01.1980"},
        {DateSerial(2000, 13, 1), "dd.mm.yyyy", "01.01.2001"},
        {DateSerial(2000, 3, 0), "dd.mm.yyyy", "29.02.2000"},
        {DateSerial(1900, 3, 1), "dd.mm.yyyy", "01.03.1900"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    EXPECT_DOUBLE_EQ(DateSerial(1900, 1, 1), 2.0);
    // 3e6 days lie beyond the year 9999 and -700000 before the year 1, so both raise overflow.
    EXPECT_EQ(raisedError([] { Format(3e6, "dd.mm.yyyy"); }), 6);
    EXPECT_EQ(raisedError([] { Format(-700000, "dd.mm.yyyy"); }), 6);
}

TEST_F(FormatTest, ShortTimeFollowsTheLocalePattern) {
    LocaleProfile us;
    us.timeSep = '.';
    us.shortTime = "H:mm";
    setCurrentLocale(us);
    // The ":" of the pattern prints as timeSep, and the single "H" gives 7 without a leading zero.
    EXPECT_EQ(Format(TimeSerial(7, 5, 0), "Short Time"), "7.05");
}

}  // namespace
}  // namespace bau
