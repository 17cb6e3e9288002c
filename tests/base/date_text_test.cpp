#include "base/date_text.h"

#include "tests/support/test_support.h"

#include <ctime>
#include <regex>

namespace bau {
namespace {

TEST(DatumText, DayNumbersToText) {
    struct Fall {
        int32_t tag;
        const char* text;
    };
    const std::string leer10(10, ' ');
    const Fall faelle[] = {
        {0, ""},
        {-29219, leer10.c_str()},  // read from text, but not shown
        {-20000, leer10.c_str()},
        {-19999, "31.03.1925"},
        {-27700, leer10.c_str()},
        {1, "02.01.1980"},
        {7364, "29.02.2000"},
        {20000, "04.10.2034"},
        {30999, "14.11.2064"},
        // Beyond the former limit of 31000, up to the end of the 16-bit field.
        {31000, "15.11.2064"},
        {32201, "29.02.2068"},
        {32767, "17.09.2069"},
        {32768, leer10.c_str()},
        {-40000, leer10.c_str()},
    };
    for (const auto& f : faelle) EXPECT_EQ(Dat_NumZuText(f.tag), f.text) << f.tag;
}

TEST(DatumText, TextToDayNumbers) {
    struct Fall {
        Variant text;
        int32_t tag;
    };
    const Fall faelle[] = {
        {"01.01.1900", -29219},
        {"31.12.1899", 0},  // below the read range
        {"01.01.1980", 0},  // day 0 is no date
        {"02.01.1980", 1},
        {"29.02.1904", -27700},
        {"29.02.2000", 7364},
        {"04.10.2034", 20000},
        // Dates after 4 October 2034 keep working up to the 16-bit end.
        {"05.10.2034", 20001},
        {"29.02.2068", 32201},
        {"17.09.2069", 32767},
        {"18.09.2069", 0},
        {"29.02.1900", 0},  // no leap day in 1900
        {"29.02.2100", 0},
        {"31.04.2020", 0},
        {"kein Datum", 0},
        {"", 0},
        {Variant(), 0},
    };
    for (const auto& f : faelle) EXPECT_EQ(Dat_TextZuNum(f.text), f.tag) << CStr(f.text);
}

TEST(DatumText, RoundTripOverTheShownRange) {
    for (int32_t tag = -19999; tag <= 32767; tag += 97) {
        if (tag == 0) continue;
        std::string text = Dat_NumZuText(tag);
        EXPECT_EQ(Dat_TextZuNum(text), tag) << text;
    }
}

TEST(DatumText, TodayIsDayMonthYearWithDashes) {
    std::string heute = Dat_HeuteText();
    ASSERT_TRUE(std::regex_match(heute, std::regex(R"(\d\d-\d\d-\d\d\d\d)"))) << heute;
    std::time_t jetzt = std::time(nullptr);
    std::tm t{};
    localtime_r(&jetzt, &t);
    EXPECT_EQ(std::stoi(heute.substr(6)), t.tm_year + 1900);
    EXPECT_EQ(std::stoi(heute.substr(3, 2)), t.tm_mon + 1);
}

}  // namespace
}  // namespace bau
