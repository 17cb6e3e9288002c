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

// Every byte that starts no well-formed sequence is one '?', and decoding
// goes on at the next byte; the shortest forms at each border still decode.
TEST(Codepage, IllFormedSequencesAreRefused) {
    struct Fall {
        const char* utf8;
        const char* cp1252;
    };
    const Fall faelle[] = {
        // overlong forms of "/", NUL, DEL, "\"", U+00FC and U+20AC
        {"a\xC0\xAF" "b", "a??b"},
        {"\xC0\x80", "??"},
        {"\xC1\xBF", "??"},
        {"\xE0\x80\xAF", "???"},
        {"\xE0\x80\xA2", "???"},
        {"\xE0\x83\xBC", "???"},
        {"\xF0\x80\x80\xAF", "????"},
        {"\xF0\x82\x82\xAC", "????"},
        // the shortest forms at the borders decode
        {"\x7F", "\x7F"},
        {"\xC2\x80", "?"},          // U+0080 has no Windows-1252 byte
        {"\xC2\xA0", "\xA0"},
        {"\xE0\xA0\x80" "x", "?x"},  // U+0800, unmapped but well-formed
        {"\xF0\x90\x80\x80" "x", "?x"},
        {"\xF4\x8F\xBF\xBF" "x", "?x"},  // U+10FFFF
        // surrogates
        {"\xED\xA0\x80", "???"},
        {"\xED\xBF\xBF", "???"},
        {"\xED\x9F\xBF" "x", "?x"},  // U+D7FF is a character
        // beyond U+10FFFF
        {"\xF4\x90\x80\x80", "????"},
        {"\xF7\xBF\xBF\xBF", "????"},
        // stray and cut sequences
        {"\x80" "a", "?a"},
        {"\xE2\x82" "a", "??a"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(utf8ToCp1252(f.utf8), f.cp1252) << testing::PrintToString(std::string(f.utf8));
}

}  // namespace
}  // namespace bau
