/*
 * Checks the table of currency rates and the lookup in it. One case reads the rows that
 * G_WaehrungsTabelle builds, the other passes such a table to G_WaehrungSuchen and compares the
 * two values it hands back.
 */
#include "base/currency_table.h"

#include "tests/support/test_support.h"

namespace bau {
namespace {

TEST(WaehrungsTabelle, HoldsThirteenRatesWithTheEuroAsInteger) {
    Variant t;
    G_WaehrungsTabelle(t);
    ASSERT_EQ(t.lbound(1), 1);
    ASSERT_EQ(t.ubound(1), 13);
    ASSERT_EQ(t.lbound(2), 1);
    ASSERT_EQ(t.ubound(2), 3);
    EXPECT_EQ(CStr(t.at(1, 1)), "ATS");
    EXPECT_EQ(t.at(1, 2).type(), VarType::Double);
    EXPECT_EQ(t.at(1, 2).toDouble(), 13.7603);
    EXPECT_EQ(CStr(t.at(5, 1)), "EUR");
    // The euro's rate is a whole number stored as Integer, while the ATS rate is a Double; code
    // reading column 2 must accept both types.
    EXPECT_EQ(t.at(5, 2).type(), VarType::Integer);
    EXPECT_EQ(CStr(t.at(13, 1)), "GRD");
    EXPECT_EQ(t.at(13, 2).toDouble(), 340.75);
    EXPECT_EQ(CStr(t.at(9, 3)), "0");
}

TEST(WaehrungSuchen, FindsRatesAndLeavesUnknownCodesAlone) {
    Variant t;
    G_WaehrungsTabelle(t);
    struct Fall {
        const char* code;
        double kurs;
        const char* nachkomma;
    };
    const Fall faelle[] = {
        {"ITL", 1936.27, "0"}, {"EUR", 1, "2"},       {"ATS", 13.7603, "2"},
        {"GRD", 340.75, "2"},  {"IEP", 0.787564, "2"},
        // Unknown, lower-case and blank-padded codes are not in the table.
        {"USD", -1, "?"},      {"ats", -1, "?"},      {"ATS ", -1, "?"},
        {"", -1, "?"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.code);
        // Start values that no table row contains: if they are still there afterwards, the lookup
        // left its outputs untouched.
        double kurs = -1;
        std::string nachkomma = "?";
        G_WaehrungSuchen(t, f.code, kurs, nachkomma);
        EXPECT_EQ(kurs, f.kurs);
        EXPECT_EQ(nachkomma, f.nachkomma);
    }
    // The euro needs no table.
    double kurs = 0;
    std::string nachkomma;
    // An empty Variant has no rows to search, so the euro has to be answered before the table is
    // used.
    G_WaehrungSuchen(Variant(), "EUR", kurs, nachkomma);
    EXPECT_EQ(kurs, 1);
    EXPECT_EQ(nachkomma, "2");
}

}  // namespace
}  // namespace bau
