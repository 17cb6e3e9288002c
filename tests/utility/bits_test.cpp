/*
 * Pins down how flags are numbered inside a text: bit n lies in character n / 8, counted from the
 * highest bit down. Reading gives -1 for a set bit and 0 for a clear one, and a bit outside the
 * text raises an error in both directions.
 */
#include "platform/utility/bits.h"

#include "core/automation_error.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace bau::util {
namespace {

using namespace std::string_literals;

TEST(Bits, BitZeroIsTheHighestBitOfTheFirstCharacter) {
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(GetBit("\x80", n), n == 0 ? -1 : 0) << n;
        EXPECT_EQ(GetBit("\x01", n), n == 7 ? -1 : 0) << n;
    }
    // Bit 11 is 8 + 3, so it lies in the second character with weight 128 >> 3 = 16, which is
    // \x10.
    EXPECT_EQ(GetBit("\0\x10"s, 11), -1);
    EXPECT_EQ(GetBit("\0\x10"s, 12), 0);
}

TEST(Bits, SetBitChangesOnlyItsOwnWeight) {
    std::string flags(8, '\0');  // the 64 flags of a cleared record
    SetBit(flags, 3, 1);         // weight 16 of the first character
    SetBit(flags, 13, 1);        // weight 4 of the second
    SetBit(flags, 63, 5);        // any value but 0 sets
    EXPECT_EQ(flags, "\x10\x04\0\0\0\0\0\x01"s);
    EXPECT_EQ(GetBit(flags, 3), -1);

    std::string all = "\xFF\xFF";
    SetBit(all, 3, 0);
    SetBit(all, 15, 0);
    // Clearing bit 3 takes 16 from \xFF, and clearing bit 15 takes 1 from the second character.
    EXPECT_EQ(all, "\xEF\xFE");
    SetBit(all, 3, 1);
    EXPECT_EQ(all, "\xFF\xFE");
}

TEST(Bits, BitBeyondTheEndRaisesError9AndWritesNothing) {
    std::string one = "\x80";
    EXPECT_EQ(test::raisedError([&] { GetBit(one, 8); }), 9);
    EXPECT_EQ(test::raisedError([&] { GetBit(one, -1); }), 9);
    EXPECT_EQ(test::raisedError([&] { GetBit("", 0); }), 9);
    EXPECT_EQ(test::raisedError([&] { SetBit(one, 8, 1); }), 9);
    EXPECT_EQ(test::raisedError([&] { SetBit(one, -3, 1); }), 9);
    EXPECT_EQ(one, "\x80");
}

}  // namespace
}  // namespace bau::util
