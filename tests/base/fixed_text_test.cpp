/*
 * Checks that FixedText<4> starts as four NULs and that assign pads with blanks or cuts to the
 * length.
 */
#include "core/fixed_text.h"

#include <gtest/gtest.h>

namespace bau {
namespace {

TEST(FixedText, StartsAsNulsAndAssignsBlankPaddedOrCut) {
    FixedText<4> t;
    EXPECT_EQ(t.view(), std::string(4, '\0'));
    t.assign("ab");
    EXPECT_EQ(t.str(), "ab  ");
    t.assign("abcdef");
    EXPECT_EQ(t.str(), "abcd");
    t.assign("");
    EXPECT_EQ(t.str(), "    ");
}

}  // namespace
}  // namespace bau
