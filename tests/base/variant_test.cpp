/*
 * Pins how Variant converts, compares, joins, calculates, copies arrays and formats. The types of
 * the operands choose the rule, and a result may come back in a wider type than its operands, so
 * the arithmetic cases look at type and value. Expected texts are German: decimal comma, dots
 * between thousands, "Wahr" for True and the day before the month. Failures appear as Basic error
 * numbers: 6 overflow, 9 subscript, 11 division by zero, 13 type mismatch and 94 invalid use of
 * Null.
 */
#include "base/date_value.h"
#include "base/variant.h"
#include "tests/support/test_support.h"

namespace bau {
namespace {

using test::raisedError;

class VariantTest : public test::ApartmentTest {};

TEST_F(VariantTest, TypeNumbers) {
    // A plain int becomes a Long (3), so an Integer (2) needs int16_t. An array adds 8192 to the
    // number of its element type: 8192 + 12 for Variant elements is 8204.
    const struct {
        Variant v;
        int16_t type;
    } cases[] = {
        {Variant(), 0},
        {Variant::null(), 1},
        {Variant(int16_t{1}), 2},
        {Variant(1), 3},
        {Variant(1.0f), 4},
        {Variant(1.0), 5},
        {Variant(CCur(1)), 6},
        {Variant::date(1), 7},
        {Variant("x"), 8},
        {Variant::missing(), 10},
        {Variant(true), 11},
        {Variant::array(0, 2), 8204},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.varType(), c.type);
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_TRUE(Variant::null().isNull());
    EXPECT_TRUE(Variant::missing().isMissing());
    // Holding an error is not enough to count as a missing argument.
    EXPECT_FALSE(Variant::error(5).isMissing());
}

TEST_F(VariantTest, ConversionsFollowTheBasicRules) {
    EXPECT_EQ(Variant().toDouble(), 0.0);
    EXPECT_EQ(Variant().toString(), "");
    // True is -1, all bits set, and not the 1 of C++.
    EXPECT_EQ(Variant(true).toLong(), -1);
    EXPECT_EQ(Variant(true).toString(), "Wahr");
    // Halves round to the even neighbour: 2.5 gives 2, while 3.5 gives 4.
    EXPECT_EQ(Variant(2.5).toInteger(), 2);
    EXPECT_EQ(Variant(3.5).toLong(), 4);
    EXPECT_EQ(Variant("1.234,5").toDouble(), 1234.5);
    EXPECT_EQ(Variant(" 2,5 ").toInteger(), 2);
    EXPECT_EQ(Variant(0.5).toString(), "0,5");
    EXPECT_EQ(Variant(CCur(2.5)).toString(), "2,5");
    EXPECT_EQ(Variant::date(DateSerial(2024, 3, 5)).toString(), "05.03.2024");
    // Building a Variant from a text does not interpret it; only toBool reads the words, in either
    // case, or a number such as "-1".
    EXPECT_TRUE(Variant("falsch").isString());
    EXPECT_FALSE(Variant("Falsch").toBool());
    EXPECT_TRUE(Variant("WAHR").toBool());
    EXPECT_TRUE(Variant("-1").toBool());
    EXPECT_EQ(CInt(Variant(1.5)), 2);
    EXPECT_EQ(CStr(Variant(int16_t{7})), "7");
    EXPECT_EQ(CInt("7"), 7);  // a literal still takes the text conversion

    EXPECT_EQ(raisedError([] { Variant("abc").toDouble(); }), 13);
    EXPECT_EQ(raisedError([] { Variant(40000).toInteger(); }), 6);
    // Null raises its own error 94, while arrays and a missing argument raise 13.
    EXPECT_EQ(raisedError([] { Variant::null().toLong(); }), 94);
    EXPECT_EQ(raisedError([] { Variant::null().toString(); }), 94);
    EXPECT_EQ(raisedError([] { Variant::array(1, 2).toDouble(); }), 13);
    EXPECT_EQ(raisedError([] { Variant::missing().toDouble(); }), 13);
}

TEST_F(VariantTest, IsNumericOfVariants) {
    EXPECT_TRUE(Variant().isNumeric());
    EXPECT_TRUE(Variant(true).isNumeric());
    EXPECT_TRUE(Variant("1.234,5").isNumeric());
    // A second decimal comma makes the text no number.
    EXPECT_FALSE(Variant("1,2,3").isNumeric());
    EXPECT_FALSE(Variant::null().isNumeric());
    EXPECT_FALSE(Variant::date(5).isNumeric());
    EXPECT_TRUE(IsNumeric(Variant(CCur(1))));
}

TEST_F(VariantTest, ComparisonByTheBasicRules) {
    EXPECT_TRUE(Variant(2) < Variant(10.5));
    EXPECT_TRUE(Variant(int16_t{2}) == Variant(2.0));
    EXPECT_TRUE(Variant("10") < Variant("9"));        // texts by byte
    EXPECT_TRUE(Variant("a") > Variant("B"));
    EXPECT_TRUE(Variant(10) > Variant("9"));          // numeric text: numerically
    EXPECT_TRUE(Variant(10) < Variant("9x"));         // other text: "10" < "9x"
    EXPECT_TRUE(Variant("9x") > Variant(10));
    // Empty takes the kind of the other side: 0 beside a number, "" beside a text.
    EXPECT_TRUE(Variant() == Variant(0));
    EXPECT_TRUE(Variant() == Variant(""));
    EXPECT_TRUE(Variant() < Variant("a"));
    EXPECT_TRUE(Variant() > Variant(-1));
    EXPECT_TRUE(Variant(true) < Variant(0));           // True is -1
    // Currency counts whole ten-thousandths, so 1000 + 2000 is exactly 3000. With doubles 0.1 +
    // 0.2 would miss 0.3.
    EXPECT_TRUE(Variant(CCur(0.1)) + Variant(CCur(0.2)) == Variant(CCur(0.3)));
    EXPECT_TRUE(Variant(5) == 5);

    // Null is unordered: nothing is greater, smaller or equal.
    const Variant n = Variant::null();
    EXPECT_FALSE(n > Variant(1));
    EXPECT_FALSE(n < Variant(1));
    // Null does not even equal itself, so isNull is the way to test for it. Nor may a false "<" be
    // read as "greater or equal".
    EXPECT_FALSE(n == n);
    EXPECT_FALSE(Variant(1) > n);
    EXPECT_EQ(raisedError([] { (void)(Variant::array(0, 1) == Variant(1)); }), 13);
}

TEST_F(VariantTest, Concatenation) {
    // One Null counts as an empty text; the result is Null only when both sides are.
    EXPECT_EQ(Concat(Variant::null(), Variant("x")).toString(), "x");
    EXPECT_TRUE(Concat(Variant::null(), Variant::null()).isNull());
    EXPECT_EQ(Concat(Variant(1.5), Variant(true)).toString(), "1,5Wahr");
    EXPECT_EQ(Concat(Variant(), Variant(7)).toString(), "7");
}

TEST_F(VariantTest, ArithmeticPromotesTypes) {
    // 32768 no longer fits an Integer, so the sum widens to Long; below, a product too large for
    // Long widens to Double.
    const Variant big = Variant(int16_t{32767}) + Variant(int16_t{1});
    EXPECT_EQ(big.type(), VarType::Long);
    EXPECT_EQ(big.toLong(), 32768);
    const Variant huge = Variant(2147483647) * Variant(2);
    EXPECT_EQ(huge.type(), VarType::Double);
    EXPECT_EQ(huge.toDouble(), 4294967294.0);
    EXPECT_EQ((Variant(int16_t{2}) + Variant(int16_t{3})).type(), VarType::Integer);
    EXPECT_EQ((Variant() + Variant()).type(), VarType::Integer);
    // A Single holds 24 significant bits, too few for every Long, so this pair becomes Double. An
    // Integer fits and leaves the sum a Single.
    EXPECT_EQ((Variant(1.5f) + Variant(1)).type(), VarType::Double);
    EXPECT_EQ((Variant(1.5f) + Variant(int16_t{1})).type(), VarType::Single);
    // Two texts are joined by "+", but a text beside a number is converted and added.
    EXPECT_EQ((Variant("a") + Variant("b")).toString(), "ab");
    EXPECT_EQ((Variant("1,5") + Variant(1)).toDouble(), 2.5);
    EXPECT_EQ((Variant(true) + Variant(true)).toLong(), -2);
    EXPECT_TRUE((Variant::null() + Variant(1)).isNull());
    EXPECT_EQ((Variant(7) / Variant(2)).toDouble(), 3.5);
    // Integer reaches from -32768 to 32767, so this negation has to widen.
    EXPECT_EQ((-Variant(int16_t{-32768})).toLong(), 32768);

    const Variant c = Variant(CCur(0.1)) * Variant(3);
    EXPECT_EQ(c.type(), VarType::Currency);
    // The count is in ten-thousandths: 0.1 is 1000, times 3 makes 3000.
    EXPECT_EQ(c.toCurrency().count(), 3000);

    const Variant day = Variant::date(DateSerial(2024, 2, 28)) + Variant(1);
    EXPECT_EQ(day.type(), VarType::Date);
    EXPECT_EQ(day.toString(), "29.02.2024");
    // A date plus a number stays a date, but the difference of two dates is a plain number of
    // days: 31 for January and 28 more up to 29 February.
    const Variant span = day - Variant::date(DateSerial(2024, 1, 1));
    EXPECT_EQ(span.type(), VarType::Double);
    EXPECT_EQ(span.toDouble(), 59.0);

    EXPECT_EQ(raisedError([] { Variant(1) / Variant(0); }), 11);
    // Empty counts as 0, and 0 / 0 raises overflow, not division by zero.
    EXPECT_EQ(raisedError([] { Variant(0) / Variant(); }), 6);
    EXPECT_EQ(raisedError([] { Variant("x") - Variant(1); }), 13);
    EXPECT_EQ(raisedError([] { Variant(1e308) * Variant(10.0); }), 6);
}

TEST_F(VariantTest, ArraysWithAnyBoundsAndDeepCopies) {
    // The bounds come in pairs, one for each dimension: -1 to 1 and 5 to 6, which makes six
    // elements.
    Variant a = Variant::array(-1, 1, 5, 6);
    EXPECT_EQ(a.dimensions(), 2);
    EXPECT_EQ(a.lbound(1), -1);
    EXPECT_EQ(a.ubound(2), 6);
    a.at(-1, 5) = Variant("links oben");
    a.at(1, 6) = Variant(3.5);
    // The copy gets its own elements; with shared ones the write to b would change a as well.
    Variant b = a;
    b.at(1, 6) = Variant(0);
    EXPECT_EQ(a.at(1, 6).toDouble(), 3.5);
    EXPECT_EQ(b.at(-1, 5).toString(), "links oben");
    EXPECT_TRUE(a.at(0, 5).isEmpty());
    EXPECT_EQ(raisedError([&] { a.at(2, 5); }), 9);
    // One index for a two-dimensional array is a subscript error, just like an index out of
    // bounds.
    EXPECT_EQ(raisedError([&] { a.at(0); }), 9);
    EXPECT_EQ(raisedError([&] { a.lbound(3); }), 9);
    EXPECT_EQ(raisedError([] { Variant(1).at(0); }), 13);

    // The first argument is the lower bound, so two values fill the positions 1 and 2.
    const Variant list = Variant::array(1, {Variant("a"), Variant(2)});
    EXPECT_EQ(list.ubound(), 2);
    EXPECT_EQ(list.at(2).toLong(), 2);
    EXPECT_EQ(Variant::array(0, -1).ubound(), -1);  // an empty array
}

TEST_F(VariantTest, FormatOfVariants) {
    // The pattern uses "," for grouping and "." for decimals; the result has them the German way
    // round.
    EXPECT_EQ(Format(Variant(1234.5), "#,##0.00"), "1.234,50");
    EXPECT_EQ(Format(Variant("1234,5"), "#,##0.00"), "1.234,50");
    EXPECT_EQ(Format(Variant("abc"), "0.00"), "abc");
    // Null formats as an empty text instead of raising 94 as toString does, and Empty formats as
    // 0.
    EXPECT_EQ(Format(Variant::null(), "0.00"), "");
    EXPECT_EQ(Format(Variant(), "0.00"), "0,00");
    EXPECT_EQ(Format(Variant::date(DateSerial(2024, 3, 5)), "dd.mm.yyyy"), "05.03.2024");
    EXPECT_EQ(Format(Variant::date(DateSerial(2024, 3, 5))), "05.03.2024");
    EXPECT_EQ(Format(1.5, "0.0"), "1,5");  // plain numbers still take the number overload
}

}  // namespace
}  // namespace bau
