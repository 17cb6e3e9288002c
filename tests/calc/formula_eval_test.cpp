// The evaluator on the cases that define it: precedence and signs, rounding
// of partial results, every status code and the quirks of reading operands
// from the text.

#include "calc/formula_eval.h"

#include "core/automation_error.h"
#include "tests/calc/formula_reference.h"
#include "tests/support/test_support.h"

#include <cmath>

namespace bau {
namespace {

using test::ApartmentTest;

class FormelRechnenTest : public ApartmentTest {};

constexpr double kUnberuehrt = 7.25;  // what "result unchanged" leaves

struct Fall {
    const char* text;
    double wert;
    int16_t status;
};

TEST_F(FormelRechnenTest, ValuesAndStatuses) {
    const Fall faelle[] = {
        // precedence, left to right within a level
        {"2+3*4", 14, 0}, {"2-3-4", -5, 0}, {"8/2*4", 16, 0}, {"(2+3)*(4-1)", 15, 0}, {"2*(3+(4*5))", 46, 0},
        {"2^3^2", 64, 0}, {"2**3", 8, 0}, {" 2 * 3 ", 6, 0}, {"", 0, 0},
        // a sign belongs to the number behind it and binds tighter than "^"
        {"-2^2", 4, 0}, {"3*-2^2", 12, 0}, {"-8^2", 64, 0}, {"2^-1", 0.5, 0},
        {"5--1", 6, 0}, {"5+-1", 4, 0}, {"-5+3", -2, 0}, {"-(2+1)", -3, 0},
        // signs are folded before powers: "--" turns into "+"
        {"2--3^2", 11, 0}, {"2-(0-3)^2", 11, 0}, {"2-3^2", -7, 0},
        // every partial result keeps 15 significant digits
        {"1/3", 0.333333333333333, 0}, {"1/3*3", 0.999999999999999, 0}, {"0.00002+0", 0.00002, 0},
        {"SIN(30*AG)", 0.500000012472239, 0},
        // functions and constants
        {"LG(1000)", 3, 0}, {"W(16)", 4, 0}, {"ABS(-5)", 5, 0}, {"EXP(1)", 2.71828182845905, 0},
        {"ARCCOT(1)", 0.785398163397448, 0}, {"ARCCOS(1)", 0, 0}, {"ARCCOS(-1)", 0, 0},
        {"ARCSIN(0.5)*AR", 29.9999999983861, 0},
        // ARCSIN at 1 and -1 gives the right angle
        {"ARCSIN(1)", 1.5707963267949, 0}, {"ARCSIN(-1)", -1.5707963267949, 0},
        // faults that end with 0
        {"5/(2-2)", 0, 15}, {"(-8)^(1/3)", 0, 13}, {"LN(0)", 0, 12}, {"LG(-1)", 0, 12}, {"W(-4)", 0, 13},
        {"ARCSIN(2)", 0, 18}, {"COT(0)", 0, 18},
        {"2(3)", 0, 16}, {"(2)3", 0, 16}, {"(2)+3(4)", 0, 16}, {"TAN(1", 0, 11}, {"2*()", 0, 11},
        {"^2", 0, 14}, {"*3", 0, 14},
        // a fault inside brackets stays set; the outer level goes on with 0
        {"(5/0)+2", 2, 15},
        // a function without "(" is computed all the same
        {"SIN1", 0.841470984807897, 22},
        // an exponent letter is read in a right operand only
        {"2*1.5E3", 3000, 0},
        // a partial result of 1E15 or more has no number text: a fault that ends with 0
        {"10^15", 0, 23}, {"10^15+1", 0, 23}, {"(10^15)+1", 1, 23}, {"EXP(40)", 0, 23},
        {"1000000000000000", 1e15, 0},
    };
    for (const Fall& f : faelle) {
        double wert = kUnberuehrt;
        int16_t status = 0;
        FormelRechnen(f.text, wert, status);
        EXPECT_EQ(wert, f.wert) << f.text;
        EXPECT_EQ(status, f.status) << f.text;
    }
}

TEST_F(FormelRechnenTest, NamesLeaveTheResultAlone) {
    const Fall faelle[] = {
        {"X*2", kUnberuehrt, 2},
        {"1.5E3*2", kUnberuehrt, 2},
        {"2<3", kUnberuehrt, 3},
        {"2&3", kUnberuehrt, 3},
        // a name right of an operator is a fault as left of it
        {"2*X", kUnberuehrt, 2},
        {"2+X", kUnberuehrt, 2},
    };
    for (const Fall& f : faelle) {
        double wert = kUnberuehrt;
        int16_t status = 0;
        FormelRechnen(f.text, wert, status);
        EXPECT_EQ(wert, f.wert) << f.text;
        EXPECT_EQ(status, f.status) << f.text;
    }
}

TEST_F(FormelRechnenTest, StatusIsOnlyEverSet) {
    double wert = 0;
    int16_t status = -1;
    FormelRechnen("2*3", wert, status);
    EXPECT_EQ(wert, 6);
    EXPECT_EQ(status, -1);
}

TEST_F(FormelRechnenTest, OutOfRangeRaisesOverflow) {
    EXPECT_EQ(test::raisedError([] {
                  double w = 0;
                  int16_t s = 0;
                  FormelRechnen("EXP(1000)", w, s);
              }),
              6);
    EXPECT_EQ(test::raisedError([] {
                  double w = 0;
                  int16_t s = 0;
                  FormelRechnen(std::string(40000, '1'), w, s);
              }),
              6);
}

TEST_F(FormelRechnenTest, ExponentLettersAndArcFunctionsOutOfRange) {
    struct Fall {
        const char* text;
        double wert;
        int16_t status;
        int32_t fehler;  // the run-time error raised, 0 for none
    };
    const Fall faelle[] = {
        // only "D" and "E" are exponent letters, in the leading number as in
        // the operand's measure: a lower-case letter ends the number there
        {"2*1.5E3", 3000, 0, 0}, {"2*1.5D3", 3000, 0, 0}, {"2*1.5e3", 3, 0, 0}, {"2*1.5d3", 3, 0, 0},
        {"1e3*244", 1, 0, 0}, {"10-1e3**2", 9, 0, 0}, {"1E3", 1000, 0, 0}, {"1e3", 1, 0, 0},
        // a square beyond the Double range overflows as every other value
        {"ARCSIN1E200", kUnberuehrt, 22, 6}, {"ARCCOS-1E200", kUnberuehrt, 22, 6},
        {"ARCSIN1E150", 0, 18, 0}, {"ARCCOS-1E150", 0, 18, 0}, {"COT1E-320", kUnberuehrt, 22, 6},
    };
    for (const Fall& f : faelle) {
        double wert = kUnberuehrt;
        int16_t status = 0;
        int32_t fehler = 0;
        try {
            FormelRechnen(f.text, wert, status);
        } catch (const AutomationError& e) {
            fehler = e.number();
        }
        EXPECT_EQ(fehler, f.fehler) << f.text;
        EXPECT_EQ(wert, f.wert) << f.text;
        EXPECT_EQ(status, f.status) << f.text;
        double referenz = kUnberuehrt;
        int16_t referenzStatus = 0;
        int32_t referenzFehler = 0;
        try {
            test::referenzRechnen(f.text, referenz, referenzStatus);
        } catch (const AutomationError& e) {
            referenzFehler = e.number();
        }
        EXPECT_EQ(referenzFehler, f.fehler) << f.text;
        EXPECT_EQ(referenz, f.wert) << f.text;
    }
}

TEST_F(FormelRechnenTest, DeepBracketsEndWithAStatus) {
    const std::string tief = std::string(5000, '(') + "1+1" + std::string(5000, ')');
    double wert = 0;
    int16_t status = 0;
    FormelRechnen(tief, wert, status);
    EXPECT_EQ(status, formel::kKlammern);
}

}  // namespace
}  // namespace bau
