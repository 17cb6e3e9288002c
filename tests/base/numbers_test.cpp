/*
 * Pins the numeric conversions and their error codes: 6 for overflow, 11 for division by zero, 13
 * for text that is no number. Two ways of reading text are kept apart: Val has a fixed notation
 * and takes whatever number leads the text, while CDbl, CInt, CLng and IsNumeric follow the
 * current LocaleProfile and want the whole text to be numeric. CStr writes with the same profile.
 * Currency is a 64-bit count of ten-thousandths, so its sums are exact. The fixture gives each
 * test a fresh de-AT apartment.
 */
#include "base/numbers.h"
#include "platform/locale/locale.h"
#include "core/automation_error.h"
#include "tests/support/test_support.h"

#include <cmath>
#include <limits>

namespace bau {
namespace {

using test::raisedError;

class Numbers : public test::ApartmentTest {};

TEST_F(Numbers, WholeNumberConversionsRoundHalvesToEven) {
    const struct {
        double x;
        int32_t expected;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},   {-0.5, 0},      {-1.5, -2},   {-2.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {-32768.5, -32768}, {32766.5, 32766}, {-0.4, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(c.x), c.expected) << c.x;
        EXPECT_EQ(CLng(c.x), c.expected) << c.x;
    }
    // The range check has to follow the rounding: this value lies below INT32_MIN but its half
    // rounds to the even -2147483648, which fits.
    EXPECT_EQ(CLng(-2147483648.5), INT32_MIN);
    EXPECT_EQ(CLng(2147483646.5), 2147483646);
}

TEST_F(Numbers, ConversionsRaiseOverflowBeyondTheirType) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 32767.5 rounds to the even 32768, one above the Integer range, while 32767.49 rounds down to
    // 32767 and raises nothing.
    EXPECT_EQ(raisedError([] { CInt(32767.5); }), 6);
    EXPECT_EQ(raisedError([] { CInt(-32768.51); }), 6);
    EXPECT_EQ(raisedError([] { CInt(32767.49); }), 0);
    EXPECT_EQ(raisedError([] { CLng(2147483647.5); }), 6);
    EXPECT_EQ(raisedError([] { CLng(-2147483649.0); }), 6);
    // NaN compares false with both limits, so a check for "below minimum or above maximum" alone
    // would let it through.
    EXPECT_EQ(raisedError([&] { CLng(nan); }), 6);
    EXPECT_EQ(raisedError([] { CSng(1e39); }), 6);
    // The largest Currency is 922337203685477.5807.
    EXPECT_EQ(raisedError([] { CCur(922337203685477.6); }), 6);
    EXPECT_EQ(raisedError([] { CCur(-922337203685478.0); }), 6);
    try {
        CInt(40000.0);
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.description(), "Überlauf");
    }
}

TEST_F(Numbers, IntFloorsAndFixTruncates) {
    EXPECT_EQ(Int(-2.5), -3.0);
    EXPECT_EQ(Fix(-2.5), -2.0);
    EXPECT_EQ(Int(-2.0), -2.0);
    EXPECT_EQ(Int(2.9), 2.0);
    EXPECT_EQ(Fix(2.9), 2.0);
}

TEST_F(Numbers, IntegerDivisionAndModRoundTheirOperandsFirst) {
    EXPECT_EQ(IntDiv(7, 2), 3);
    EXPECT_EQ(IntDiv(-7, 2), -3);
    EXPECT_EQ(IntDiv(7.5, 2.5), 4);  // 8 \ 2
    EXPECT_EQ(IntDiv(6.5, 1.5), 3);  // 6 \ 2
    // The remainder takes the sign of the dividend, not of the divisor.
    EXPECT_EQ(Mod(-7, 3), -1);
    EXPECT_EQ(Mod(7, -3), 1);
    EXPECT_EQ(Mod(10.5, 3), 1);      // 10 Mod 3
    // INT32_MIN % -1 is undefined in C++ because the quotient does not fit, so this pair must not
    // reach the plain operator. Mod has a valid answer, 0; IntDiv has none and raises overflow
    // below.
    EXPECT_EQ(Mod(INT32_MIN, -1), 0);
    EXPECT_EQ(raisedError([] { IntDiv(5, 0.4); }), 11);  // 0.4 rounds to 0
    EXPECT_EQ(raisedError([] { Mod(5, 0); }), 11);
    EXPECT_EQ(raisedError([] { IntDiv(INT32_MIN, -1); }), 6);
}

TEST_F(Numbers, ValReadsTheLeadingNumberInFixedNotation) {
    // Blanks, tabs and line feeds are skipped even inside a number, so "1 . 5 E 1" is 15. Reading
    // stops at the first character that does not fit, and an exponent without digits is dropped.
    // Hex and octal values that fit 16 bits are taken as signed 16-bit numbers: &hffff is -1,
    // while &H10000 is 65536.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},           {"abc", 0},           {"12abc", 12},       {"  1 2 3", 123},
        {"1\t2\n3", 123},  {"-1.5", -1.5},       {"+.5", 0.5},        {"1,5", 1},
        {"1.2.3", 1.2},    {"1E3", 1000},        {"2D-2", 0.02},      {"1e", 1},
        {"1e+x", 1},       {"&H1F", 31},         {"&hffff", -1},      {"&H10000", 65536},
        {"&O17", 15},      {"&O177777", -1},     {"&HFFFFFFFF", -1},  {"&Z1", 0},
        {"--5", 0},        {"1 . 5 E 1", 15},    {"0001", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
    // Too large raises overflow, but too small quietly becomes 0.
    EXPECT_EQ(raisedError([] { Val("1E400"); }), 6);
    EXPECT_EQ(Val("1E-400"), 0.0);
}

TEST_F(Numbers, ValIgnoresTheLocale) {
    LocaleProfile en;
    en.decimalSep = '.';
    en.thousandsSep = ',';
    setCurrentLocale(en);
    // The comma ends the number even where the profile uses it for grouping.
    EXPECT_DOUBLE_EQ(Val("1,234.5"), 1.0);
    EXPECT_DOUBLE_EQ(Val("1.5"), 1.5);
}

TEST_F(Numbers, LocaleTextIsNumericInTheUsersNotation) {
    // Group separators are dropped without a check of their position, which is why "1.5" reads as
    // 15. A decimal comma may appear once, and no group separator may follow it.
    const struct {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"1.234,5", true, 1234.5}, {" -12 ", true, -12},     {"+ 3", true, 3},
        {",5", true, 0.5},         {"1,5E3", true, 1500},     {"1.5", true, 15},  // "." groups in de-AT
        {"&H10", true, 16},        {"1e", false, 0},          {"", false, 0},
        {"   ", false, 0},         {"-", false, 0},           {"1,2,3", false, 0},
        {".5", false, 0},          {"12a", false, 0},         {"1 2", false, 0},
        {"€ 5", false, 0},         {"1.234,5.6", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
        // IsNumeric and CDbl have to agree: text that one rejects makes the other raise 13.
        if (c.numeric) EXPECT_DOUBLE_EQ(CDbl(c.text), c.value) << '"' << c.text << '"';
        else EXPECT_EQ(raisedError([&] { CDbl(c.text); }), 13) << '"' << c.text << '"';
    }
    // The exception is well-formed text beyond a double: IsNumeric says no, yet CDbl raises
    // overflow instead of 13.
    EXPECT_FALSE(IsNumeric("1E999"));
    EXPECT_EQ(raisedError([] { CDbl("1E999"); }), 6);
    EXPECT_EQ(CInt("2,5"), 2);
    EXPECT_EQ(CLng("1.000.000"), 1000000);
    EXPECT_EQ(raisedError([] { CInt("40.000"); }), 6);
}

TEST_F(Numbers, LocaleTextFollowsAChangedProfile) {
    LocaleProfile en;
    en.decimalSep = '.';
    en.thousandsSep = ',';
    setCurrentLocale(en);
    EXPECT_DOUBLE_EQ(CDbl("1,234.5"), 1234.5);
    EXPECT_EQ(CStr(0.5), "0.5");
    test::ApartmentTest::SetUp();  // a fresh apartment is de-AT again
    // The same call gave "0.5" a moment ago, so the separators must be looked up at each call, not
    // cached.
    EXPECT_EQ(CStr(0.5), "0,5");
}

TEST_F(Numbers, CStrOfDoubleUsesFifteenDigitsAndTheDecimalComma) {
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0,3. From 1e15 on the
    // integer part would need a sixteenth digit, and the exponent form takes over; at the small
    // end 0.0001 is still written out and 0.00001 is not. Negative zero loses its sign.
    const struct {
        double x;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0,5"},
        {-0.5, "-0,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {1234.5, "1234,5"},
        {0.0001, "0,0001"},
        {0.00001, "1E-05"},
        {0.000012345, "1,2345E-05"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {1.5e20, "1,5E+20"},
        {123456789012345678.0, "1,23456789012346E+17"},
        {-1e-100, "-1E-100"},
        {1e100, "1E+100"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.x), c.expected) << c.x;
}

TEST_F(Numbers, CStrOfOtherTypes) {
    EXPECT_EQ(CStr(0.1f), "0,1");
    EXPECT_EQ(CStr(1234567.0f), "1234567");
    // A float gets seven digits, so this eight-digit value is rounded and takes an exponent.
    EXPECT_EQ(CStr(12345678.0f), "1,234568E+07");
    EXPECT_EQ(CStr(int16_t{-32768}), "-32768");
    EXPECT_EQ(CStr(int32_t{2147483647}), "2147483647");
    EXPECT_EQ(CStr(true), "Wahr");
    EXPECT_EQ(CStr(false), "Falsch");
    EXPECT_EQ(CStr(Currency::fromCount(-15000)), "-1,5");
    // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot come from simply
    // negating the count.
    EXPECT_EQ(CStr(Currency::fromCount(INT64_MIN)), "-922337203685477,5808");
    EXPECT_EQ(CStr(Currency::fromCount(30000)), "3");
}

TEST_F(Numbers, CurrencyKeepsFourExactDecimals) {
    EXPECT_EQ(CCur(0.03125).count(), 312);  // 312.5 ten-thousandths: halves to even
    EXPECT_EQ(CCur(0.09375).count(), 938);
    EXPECT_EQ(CCur(-2.5).count(), -25000);
    const Currency a = CCur(0.1), b = CCur(0.2);
    // Exact because 1000 + 2000 = 3000 counts; the same sum in doubles misses 0.3.
    EXPECT_EQ(a + b, CCur(0.3));
    EXPECT_EQ((CCur(1.5) * CCur(1.5)).count(), 22500);
    // The product of two counts is scaled back by 10000: 5 * 5000 / 10000 = 2.5, which halves to
    // the even 2.
    EXPECT_EQ((Currency::fromCount(5) * Currency::fromCount(5000)).count(), 2);  // 0.00025 -> 0.0002
    EXPECT_EQ((Currency::fromCount(15) * Currency::fromCount(5000)).count(), 8);  // 0.00075 -> 0.0008
    EXPECT_DOUBLE_EQ(CCur(1) / CCur(4), 0.25);
    const Currency max = Currency::fromCount(INT64_MAX);
    EXPECT_EQ(raisedError([&] { (void)(max + Currency::fromCount(1)); }), 6);
    EXPECT_EQ(raisedError([&] { (void)(max * CCur(2)); }), 6);
    EXPECT_EQ(raisedError([] { (void)-Currency::fromCount(INT64_MIN); }), 6);
    EXPECT_EQ(raisedError([] { (void)(CCur(1) / CCur(0)); }), 11);
}

}  // namespace
}  // namespace bau
