/*
 * Pins G_Runden, G_RundungsAusgleich and G_Quotient. G_Runden takes its decimals from a text: a
 * number, "D" for decimals that depend on the size of the value, or empty for the project's
 * WaehRu. G_RundungsAusgleich scales and rounds four shares, then corrects one so that they add up
 * to the rounded total. WaehRu is shared state of the apartment, so each test that needs decimals
 * sets it first.
 */
#include "base/rounding.h"

#include "base/project_basics.h"
#include "tests/support/test_support.h"

#include <cmath>

namespace bau {
namespace {

using Runden = test::ApartmentTest;

TEST_F(Runden, TableOfValuesAndDecimals) {
    projektBasis().WaehRu = 2;
    struct Fall {
        double x;
        const char* nachkomma;
        double erwartet;
    };
    // "D" gets coarser as the value grows: 1.99 keeps two decimals, 149.94 one, 150.5 becomes a
    // whole number, 1234.5 goes to tens and 123456 to thousands. Negative decimals in the text
    // round left of the point, so "-1" turns 1234 into 1230.
    const Fall faelle[] = {
        // The project's decimals; a half of a negative value goes up.
        {2.345, "", 2.35}, {-2.345, "", -2.34}, {-2.346, "", -2.35}, {1.005, "", 1.01},
        {0.125, "", 0.13}, {-0.125, "", -0.12},
        {2.5, "0", 3}, {-2.5, "0", -2},
        // Dynamic decimals, each step and its upper edge.
        {1.99, "D", 1.99}, {1.995, "D", 2}, {2.04, "D", 2}, {150, "D", 150}, {150.04, "D", 150},
        {149.94, "D", 149.9}, {150.06, "D", 150}, {150.5, "D", 151}, {1000, "D", 1000}, {1000.5, "D", 1000},
        {1234.5, "D", 1230}, {-1234.5, "D", -1230}, {10000, "D", 10000}, {10001, "D", 10000},
        {99999, "D", 100000}, {100000, "D", 100000}, {100001, "D", 100000}, {123456, "D", 123000},
        // The decimals text is read as a number: blanks skipped, halves to even.
        {1234, "-1", 1230}, {1.23456, " 3", 1.235}, {1.23456, "2.6", 1.235}, {1.23456, "2.5", 1.23},
        {1.6, "x", 2}, {12345678.9, "-3", 12346000}, {0.123456789, "8", 0.12345679},
        // Decimals without a fixed factor.
        {1.0000000000005, "12", 1.000000000001}, {1.5, "16", 1.5}, {123456.0, "-5", 100000},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::to_string(f.x) + " / \"" + f.nachkomma + "\"");
        EXPECT_DOUBLE_EQ(G_Runden(f.x, f.nachkomma), f.erwartet);
    }
}

TEST_F(Runden, ProjectDecimalsAreZeroBeforeAProjectIsOpened) {
    EXPECT_DOUBLE_EQ(G_Runden(2.5, ""), 3);
}

TEST_F(Runden, DecimalsBeyondTheRangeOfADoubleDoNotFail) {
    // A power of ten that overflows must leave the value as it is: 10^400 is infinite, and so is
    // 1e300 * 10^20. At -400 the power shrinks to nothing and the result is 0.
    EXPECT_DOUBLE_EQ(G_Runden(1.25, "400"), 1.25);
    EXPECT_DOUBLE_EQ(G_Runden(1e300, "20"), 1e300);
    EXPECT_DOUBLE_EQ(G_Runden(12345.0, "-400"), 0);
    EXPECT_EQ(test::raisedError([] { G_Runden(1, "40000"); }), 6);  // no Integer
}

// Collects the outputs of one call: the unscaled sum, the rounded total and the four corrected
// shares.
struct Ausgleich {
    double roh, gesamt, r[4];
};

Ausgleich ausgleich(double faktor, double k1, double k2, double k3, double k4) {
    Ausgleich a{};
    G_RundungsAusgleich(faktor, k1, k2, k3, k4, a.roh, a.r[0], a.r[1], a.r[2], a.r[3], a.gesamt);
    return a;
}

TEST_F(Runden, AusgleichGivesTheDifferenceToTheFirstLargestShare) {
    projektBasis().WaehRu = 2;
    // Each of the first three shares rounds to 0.33, together 0.99, so 0.01 is missing from 1. The
    // largest is sought among the rounded shares; by raw value the third, 0.334, would win instead
    // of the first.
    Ausgleich a = ausgleich(1, 0.333, 0.333, 0.334, 0);
    EXPECT_DOUBLE_EQ(a.roh, 1);
    EXPECT_DOUBLE_EQ(a.gesamt, 1);
    EXPECT_DOUBLE_EQ(a.r[0], 0.34);
    EXPECT_DOUBLE_EQ(a.r[1], 0.33);
    EXPECT_DOUBLE_EQ(a.r[2], 0.33);
    EXPECT_DOUBLE_EQ(a.r[3], 0);

    // The largest need not be the first share.
    a = ausgleich(1, 0.1, 0.333, 0.333, 0.234);
    EXPECT_DOUBLE_EQ(a.r[0], 0.1);
    EXPECT_DOUBLE_EQ(a.r[1], 0.34);
    EXPECT_DOUBLE_EQ(a.r[2], 0.33);

    // Largest by sign, not by magnitude: with factor -1 the zero share wins.
    a = ausgleich(-1, 0.333, 0.333, 0.334, 0);
    EXPECT_DOUBLE_EQ(a.roh, 1);  // unscaled
    EXPECT_DOUBLE_EQ(a.gesamt, -1);
    EXPECT_DOUBLE_EQ(a.r[0], -0.33);
    EXPECT_NEAR(a.r[3], -0.01, 1e-12);
    EXPECT_NEAR(a.r[0] + a.r[1] + a.r[2] + a.r[3], a.gesamt, 1e-12);
}

TEST_F(Runden, AusgleichInPlaceLeavesTheTotalInASharedSumVariable) {
    projektBasis().WaehRu = 2;
    double s0 = 0, s1 = 0.333, s2 = 0.333, s3 = 0.334, s4 = 0;
    // The inputs are also the outputs, so they must be read before a result is written. s0
    // receives both the raw sum 1 and the total 2, and the total has to be written last.
    G_RundungsAusgleich(2, s1, s2, s3, s4, s0, s1, s2, s3, s4, s0);
    EXPECT_DOUBLE_EQ(s0, 2);
    // 0.666, 0.666, 0.668 round to 0.67 each; the first one gives 0.01 back.
    EXPECT_DOUBLE_EQ(s1, 0.66);
    EXPECT_DOUBLE_EQ(s2, 0.67);
    EXPECT_DOUBLE_EQ(s3, 0.67);
    EXPECT_DOUBLE_EQ(s4, 0);
}

TEST(Quotient, GuardsSmallDivisors) {
    struct Fall {
        Variant a, b;
        Variant erwartet;
    };
    const Fall faelle[] = {
        {Variant(int16_t{5}), Variant(0.00001), Variant(int16_t{0})},
        {Variant(int16_t{5}), Variant(-0.00001), Variant(int16_t{0})},
        {Variant(int16_t{5}), Variant(), Variant(int16_t{0})},
        {Variant(int16_t{3}), Variant(int16_t{2}), Variant(1.5)},
        {Variant(1.0), Variant(0.00002), Variant(50000.0)},
    };
    for (const auto& f : faelle) {
        Variant q = G_Quotient(f.a, f.b);
        EXPECT_EQ(q.type(), f.erwartet.type());
        EXPECT_DOUBLE_EQ(q.toDouble(), f.erwartet.toDouble());
    }
}

}  // namespace
}  // namespace bau
