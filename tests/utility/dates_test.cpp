/*
 * Checks the conversions between calendar dates, day numbers and date texts, and between times of
 * day and seconds. Day 0 is 1 January 1980, and earlier days are negative. Date texts come in two
 * orders, day first (EDate2Num, ENum2Date) and month first (Date2Num, Num2Date). Input that is no
 * date or time gives a marker value, and a number out of range gives an empty text.
 */
#include "platform/utility/dates.h"

#include <gtest/gtest.h>

namespace bau::util {
namespace {

// The callers accept date texts from -29219 to 20000 only; the invalid
// marker must fall outside.
static_assert(kInvalidDate < -29219);

TEST(DayNumbers, KnownDaysBothWays) {
    struct Case {
        int32_t n;
        Ymd date;
    };
    // 7364 can be followed by hand: 20 years of 365 days and 5 leap days make 7305 for 1 January
    // 2000, and 59 more days reach 29 February.
    const Case cases[] = {
        {-29219, {1900, 1, 1}}, {-29161, {1900, 2, 28}}, {0, {1980, 1, 1}},    {-1, {1979, 12, 31}},
        {7364, {2000, 2, 29}},  {7365, {2000, 3, 1}},    {16130, {2024, 2, 29}}, {20000, {2034, 10, 4}},
        {32767, {2069, 9, 17}}, {-32767, {1890, 4, 15}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayNumberFromYmd(c.date.year, c.date.month, c.date.day), c.n) << c.n;
        EXPECT_EQ(ymdFromDayNumber(c.n), c.date) << c.n;
    }
}

TEST(DayNumbers, LeapDaysAndInvalidDates) {
    EXPECT_TRUE(isValidDate(2000, 2, 29));
    EXPECT_TRUE(isValidDate(2024, 2, 29));
    // 1900 divides by 100 but not by 400, so it has no leap day, while 2000 has one.
    EXPECT_FALSE(isValidDate(1900, 2, 29));
    EXPECT_FALSE(isValidDate(2023, 2, 29));
    EXPECT_FALSE(isValidDate(2024, 4, 31));
    EXPECT_FALSE(isValidDate(2024, 13, 1));
    EXPECT_FALSE(isValidDate(2024, 0, 1));
    EXPECT_FALSE(isValidDate(2024, 1, 0));
    EXPECT_EQ(dayNumberFromYmd(1900, 2, 29), kInvalidDate);
}

TEST(DateTexts, EveryDayOfTheRangeRoundTrips) {
    // ASSERT ends the test at the first wrong day; EXPECT could report tens of thousands.
    for (int32_t n = kFirstTextDay; n <= kLastTextDay; ++n) {
        ASSERT_EQ(EDate2Num(ENum2Date(n)), n) << ENum2Date(n);
        ASSERT_EQ(Date2Num(Num2Date(n)), n) << Num2Date(n);
    }
    EXPECT_EQ(ENum2Date(20000), "04-10-2034");
    EXPECT_EQ(Num2Date(20000), "10-04-2034");
    EXPECT_EQ(ENum2Date(-29219), "01-01-1900");
    EXPECT_EQ(ENum2Date(kInvalidDate), "");
    EXPECT_EQ(ENum2Date(40000), "");
    EXPECT_EQ(Num2Date(-40000), "");
}

TEST(DateTexts, AcceptedForms) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        int32_t n;
    };
    // Two-digit years fall in both centuries: 99 is read as 1999 and 00 as 2000, one day apart
    // here. An empty or blank text gives 0, the same number as 1 January 1980.
    const Case dayFirst[] = {
        {"04.10.2034", 20000}, {"4-10-2034", 20000}, {"04/10/2034", 20000}, {" 04.10.2034 \0"sv, 20000},
        {"04.10.34", 20000},   {"31.12.99", 7304},   {"01.01.00", 7305},    {"29.02.2000", 7364},
        {"", 0},               {"   ", 0},
    };
    for (const Case& c : dayFirst) EXPECT_EQ(EDate2Num(c.text), c.n) << c.text;
    EXPECT_EQ(Date2Num("10-04-2034"), 20000);
    EXPECT_EQ(Date2Num("10/4/2034"), 20000);
    EXPECT_EQ(Date2Num("02-29-2024"), 16130);
}

TEST(DateTexts, WhatIsNoDateGivesTheInvalidMarker) {
    // 14.04.1890 and 18.09.2069 are real dates, but each lies one day outside the numbers -32767
    // to 32767. Mixed separators and a three-digit year are refused too.
    const char* bad[] = {"29.02.1900", "31.04.2024", "32.01.2024", "00.01.2024", "01.13.2024",
                         "04.10.2034x", "04.10-2034", "04.10.203",  "4.10",       "abc",
                         "123.10.2034", "14.04.1890", "18.09.2069", "04 10 2034"};
    for (const char* t : bad) EXPECT_EQ(EDate2Num(t), kInvalidDate) << t;
    EXPECT_EQ(Date2Num("04.31.2024"), kInvalidDate);
    EXPECT_EQ(Date2Num("29-02-2024"), kInvalidDate);  // month first: month 29
}

TEST(TimeNumbers, TextsAndNumbers) {
    struct Case {
        const char* text;
        int32_t n;
    };
    // Without separators only an even count of digits is split: 0830 is 8 * 3600 + 30 * 60 =
    // 30600, while 830 is refused. 24:00 counts as the end of the day, but nothing later does.
    const Case cases[] = {
        {"00:00:00", 0},      {"12:30", 45000},  {"12:30:15", 45015}, {"8", 28800},
        {"0830", 30600},      {"083015", 30615}, {"8.05", 29100},     {"23:59:59", 86399},
        {"24:00", 86400},     {"", 0},           {" 7:5 ", 25500},
        {"24:01", kInvalidTime}, {"12:60", kInvalidTime}, {"25", kInvalidTime}, {"830", kInvalidTime},
        {"12:", kInvalidTime},   {"ab", kInvalidTime},    {"1:2:3:4", kInvalidTime}, {"12:345", kInvalidTime},
    };
    for (const Case& c : cases) EXPECT_EQ(Time2Num(c.text), c.n) << c.text;

    EXPECT_EQ(Num2Time(45015), "12:30:15");
    EXPECT_EQ(Num2Time(0), "00:00:00");
    EXPECT_EQ(Num2Time(86400), "24:00:00");
    EXPECT_EQ(Num2Time(kInvalidTime), "");
    EXPECT_EQ(Num2Time(86401), "");
    for (int32_t s = 0; s <= kSecondsPerDay; ++s) ASSERT_EQ(Time2Num(Num2Time(s)), s);
}

}  // namespace
}  // namespace bau::util
