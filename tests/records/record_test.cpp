/*
 * Checks how Record lays numbers and text into its fixed-length buffer: values are written through
 * the setters at one-based positions, and the tests compare the raw bytes as well.
 */
#include "core/record.h"

#include "core/automation_error.h"

#include <gtest/gtest.h>

namespace bau {
namespace {

TEST(Record, NumbersAreLittleEndianImagesAtOneBasedPositions) {
    Record r(16, '\0');
    r.setInt16(1, -2);
    r.setInt32(3, 0x01020304);
    r.setDbl(9, 1.5);
    EXPECT_EQ(r.bytes().substr(0, 6), std::string("\xFE\xFF\x04\x03\x02\x01", 6));
    EXPECT_EQ(r.int16(1), -2);
    EXPECT_EQ(r.int32(3), 0x01020304);
    EXPECT_EQ(r.dbl(9), 1.5);
    r.setBoolean(1, true);
    EXPECT_EQ(r.int16(1), -1);
}

TEST(Record, TextIsBlankPaddedAndCut) {
    Record r(8, 'x');
    r.setText(2, 4, "ab");
    EXPECT_EQ(r.bytes(), "xab  xxx");
    r.setText(2, 4, "abcdefg");
    EXPECT_EQ(r.bytes(), "xabcdxxx");
    EXPECT_EQ(r.text(2, 4), "abcd");
}

TEST(Record, FieldsOutsideTheRecordRaiseErrorNineAndWriteNothing) {
    Record r(8, 'x');
    // Of 8 bytes, a Double at 2 would need 2 to 9 and an Int32 at 6 would need 6 to 9; position 0
    // lies before the first byte.
    EXPECT_THROW(r.setDbl(2, 1.0), AutomationError);
    EXPECT_THROW(r.setText(0, 2, "ab"), AutomationError);
    EXPECT_THROW(r.int32(6), AutomationError);
    EXPECT_EQ(r.bytes(), "xxxxxxxx");
    try {
        r.setInt16(8, 1);
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

}  // namespace
}  // namespace bau
