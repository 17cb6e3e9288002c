#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

namespace bau {
namespace {

TEST(Codepage, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Codepage, KnownMappings) {
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(cp1252ToUtf8("\xFC"), "\xC3\xBC");
    EXPECT_EQ(cp1252ToUnicode(0x81), 0x0081u);
    EXPECT_EQ(cp1252ToUnicode(0x9D), 0x009Du);
    EXPECT_EQ(utf8ToCp1252("\xE2\x82\xAC"), "\x80");
}

TEST(Codepage, UnmappableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp1252("a\xE4\xB8\xAD" "b"), "a?b");   // CJK
    EXPECT_EQ(utf8ToCp1252("a\xC3"), "a?");               // cut sequence
    EXPECT_EQ(utf8ToCp1252("\xFF" "x"), "?x");
}

}  // namespace
}  // namespace bau
