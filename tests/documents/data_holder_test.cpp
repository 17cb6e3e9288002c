/*
 * Rows are added, changed, swapped and removed in a DataHolderCls, with checks on its numbering
 * from 1, its growth and its errors. Reading or writing outside the rows or values raises error 9,
 * while RemoveAt and SwapElements answer false instead. The number of values per row can be
 * changed only while there are no rows.
 */
#include "documents/data_holder.h"

#include "tests/support/test_support.h"

namespace bau {
namespace {

using test::raisedError;

// Row i carries its number in PosNumber, Text and Stufe, so a row can still be told after it has
// moved.
DataHolderCls holderWith(Long rows) {
    DataHolderCls h;
    for (Long i = 1; i <= rows; ++i) h.Add("P" + std::to_string(i), "T" + std::to_string(i), "S", Integer(i));
    return h;
}

TEST(DataHolderTest, ErrorTable) {
    DataHolderCls h = holderWith(2);
    struct Case {
        const char* what;
        std::function<void()> f;
        int32_t error;
    };
    // The cases share one holder of two rows with five values each; 0 stands for a call that
    // raises nothing.
    const Case cases[] = {
        {"PosNumber(0)", [&] { (void)h.PosNumber(0); }, 9},
        {"Text(3)", [&] { (void)h.Text(3); }, 9},
        {"setSatzart(-1)", [&] { h.setSatzart(-1, "x"); }, 9},
        {"Stufe(3)", [&] { (void)h.Stufe(3); }, 9},
        {"Value(1, 0) although element 0 exists", [&] { (void)h.Value(1, 0); }, 9},
        {"Value(1, 6)", [&] { (void)h.Value(1, 6); }, 9},
        {"setValue(3, 1)", [&] { h.setValue(3, 1, 1); }, 9},
        {"UpperBoundValues while rows exist", [&] { h.setUpperBoundValues(8); }, 5},
        {"Value(1, 5)", [&] { (void)h.Value(1, 5); }, 0},
        {"Stufe(2)", [&] { (void)h.Stufe(2); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(raisedError(c.f), c.error) << c.what;

    DataHolderCls empty;
    EXPECT_EQ(raisedError([&] { empty.setUpperBoundValues(0); }), 9);
    EXPECT_EQ(raisedError([&] { (void)empty.Text(1); }), 9);
}

// Fifty rows fill the first block exactly, so the 51st is the one that makes it 100. Add returns
// the new row's number.
TEST(DataHolderTest, GrowsByFiftyAndKeepsRows) {
    DataHolderCls h = holderWith(50);
    EXPECT_EQ(h.capacity(), 50);
    EXPECT_EQ(h.Add("P51", "T51", "S", 51), 51);
    EXPECT_EQ(h.capacity(), 100);
    EXPECT_EQ(h.PosNumber(1), "P1");
    EXPECT_EQ(h.Text(51), "T51");
}

TEST(DataHolderTest, RemoveAndSwap) {
    DataHolderCls h = holderWith(3);
    h.setValue(1, 2, "eins");
    h.setValue(3, 2, 3.5);
    EXPECT_FALSE(h.RemoveAt(0));
    EXPECT_FALSE(h.RemoveAt(4));
    EXPECT_FALSE(h.SwapElements(2, 2));
    EXPECT_FALSE(h.SwapElements(0, 1));
    EXPECT_FALSE(h.SwapElements(1, 4));
    // A swap carries the whole row along, its values and Stufe included.
    EXPECT_TRUE(h.SwapElements(1, 3));
    EXPECT_EQ(h.PosNumber(1), "P3");
    EXPECT_EQ(h.Value(1, 2).toDouble(), 3.5);
    EXPECT_EQ(h.Value(3, 2).toString(), "eins");
    EXPECT_EQ(h.Stufe(3), 1);

    EXPECT_TRUE(h.RemoveAt(2));  // the middle row: the last moves down
    EXPECT_EQ(h.UpperBound(), 2);
    EXPECT_EQ(h.PosNumber(2), "P1");
    EXPECT_TRUE(h.RemoveAt(2));  // the last row
    EXPECT_EQ(h.UpperBound(), 1);
    // Removing single rows gives no room back; RemoveAll does, as the next test shows.
    EXPECT_EQ(h.capacity(), 50);

    DataHolderCls none;
    EXPECT_FALSE(none.RemoveAt(1));
}

TEST(DataHolderTest, UpperBoundValuesAfterRemoveAll) {
    DataHolderCls h = holderWith(2);
    h.RemoveAll();
    EXPECT_EQ(h.UpperBound(), 0);
    EXPECT_EQ(h.capacity(), 0);
    EXPECT_EQ(h.UpperBoundValues(), 5);
    // Allowed again because RemoveAll left no rows; value 8 then exists, 9 does not, and an unset
    // one reads as empty.
    h.setUpperBoundValues(8);
    h.Add("P", "T", "S", 0);
    h.setValue(1, 8, 42);
    EXPECT_EQ(h.Value(1, 8).toLong(), 42);
    EXPECT_TRUE(h.Value(1, 7).isEmpty());
    EXPECT_EQ(raisedError([&] { (void)h.Value(1, 9); }), 9);
}

}  // namespace
}  // namespace bau
