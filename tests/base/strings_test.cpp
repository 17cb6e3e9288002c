/*
 * Checks the string functions of base/strings against fixed results, with positions counted from 1
 * and in bytes. Too large a start or length is clipped, while one below the permitted range raises
 * error 5; raisedError runs a lambda and hands back the number of the error it raised. The
 * literals with umlauts and the euro sign match only when the compiler stores them as
 * Windows-1252, one byte for each character.
 */
#include "base/strings.h"
#include "tests/support/test_support.h"

namespace bau {
namespace {

using test::raisedError;

class Strings : public test::ApartmentTest {};

TEST_F(Strings, MidLeftRightClipToTheText) {
    EXPECT_EQ(Mid("Bauserver", 4), "server");
    EXPECT_EQ(Mid("Bauserver", 4, 3), "ser");
    EXPECT_EQ(Mid("Bauserver", 8, 10), "er");
    // Start 10 is one past the nine characters and still gives an empty text; only a start below 1
    // is refused.
    EXPECT_EQ(Mid("Bauserver", 10), "");
    EXPECT_EQ(Mid("Bauserver", 1, 0), "");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Left("abc", 0), "");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 9), "abc");
    // Positions count bytes: an umlaut is one character.
    EXPECT_EQ(Mid("Größe", 3, 1), "ö");
    EXPECT_EQ(raisedError([] { Mid("abc", 0); }), 5);
    EXPECT_EQ(raisedError([] { Mid("abc", 1, -1); }), 5);
    EXPECT_EQ(raisedError([] { Left("abc", -1); }), 5);
    EXPECT_EQ(raisedError([] { Right("abc", -1); }), 5);
}

TEST_F(Strings, MidStatementOverwritesWithoutChangingTheLength) {
    const struct {
        const char* text;
        Long start;
        // -1 means that no length is given, so the replacement's own length counts.
        Long len;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"abcdef", 2, -1, "XY", "aXYdef"},
        {"abcdef", 5, -1, "XYZ", "abcdXY"},  // cut at the end of the text
        {"abcdef", 2, 1, "XYZ", "aXcdef"},   // cut at the given length
        {"abcdef", 1, 5, "", "abcdef"},
        {"abcdef", 6, 3, "Z", "abcdeZ"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        // The shortest of the given length, the replacement and the rest of the text decides how
        // much is overwritten. For start 6, length 3 and "Z" in "abcdef" that is one character.
        MidAssign(s, c.start, c.len, c.replacement);
        EXPECT_EQ(s, c.expected) << c.text << " " << c.start;
    }
    std::string s = "abc";
    // Position 4 of "abc" holds nothing to overwrite, so it is an error here, although Mid accepts
    // such a start.
    EXPECT_EQ(raisedError([&] { MidAssign(s, 4, "x"); }), 5);
    EXPECT_EQ(raisedError([&] { MidAssign(s, 0, "x"); }), 5);
    EXPECT_EQ(s, "abc");
}

TEST_F(Strings, InStrFindsBytesFromAStart) {
    EXPECT_EQ(InStr("abcabc", "bc"), 2);
    // The result counts from the beginning of the text, not from the start position.
    EXPECT_EQ(InStr(3, "abcabc", "bc"), 5);
    EXPECT_EQ(InStr("abc", "B"), 0);  // binary: case counts
    // An empty search text is found at the start itself, provided that the start lies within the
    // text.
    EXPECT_EQ(InStr(2, "abc", ""), 2);
    EXPECT_EQ(InStr(4, "abc", ""), 0);
    EXPECT_EQ(InStr("", ""), 0);
    EXPECT_EQ(InStr(9, "abc", "a"), 0);
    EXPECT_EQ(raisedError([] { InStr(0, "abc", "a"); }), 5);

    EXPECT_EQ(InStrRev("abcabc", "bc"), 5);
    EXPECT_EQ(InStrRev("abcabc", "bc", 5), 2);  // must end at or before 5
    EXPECT_EQ(InStrRev("abcabc", "bc", 6), 5);
    EXPECT_EQ(InStrRev("abc", "", 2), 2);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(InStrRev("abc", "abcd"), 0);
    // A start beyond the end finds nothing, even though "a" is in the text.
    EXPECT_EQ(InStrRev("abc", "a", 7), 0);
    EXPECT_EQ(raisedError([] { InStrRev("abc", "a", 0); }), 5);
}

TEST_F(Strings, TrimRemovesBlanksOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("    "), "");
}

TEST_F(Strings, RepeatedCharacters) {
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(Space(0), "");
    EXPECT_EQ(StringOf(3, '\xFF'), "\xFF\xFF\xFF");
    // Only the first character of a text is repeated, which is why an empty text raises 5.
    EXPECT_EQ(StringOf(2, "xyz"), "xx");
    EXPECT_EQ(raisedError([] { Space(-1); }), 5);
    EXPECT_EQ(raisedError([] { StringOf(2, ""); }), 5);
}

TEST_F(Strings, ReplaceCountsFromStartAndDropsWhatLiesBefore) {
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(Replace("a-b-c", "-", ""), "abc");
    EXPECT_EQ(Replace("a-b-c", "-", "+", 1, 1), "a+b-c");
    // The start drops "a-", so the result is shorter than the text even before anything is
    // replaced.
    EXPECT_EQ(Replace("a-b-c", "-", "+", 3), "b+c");
    EXPECT_EQ(Replace("aaa", "aa", "a"), "aa");  // no re-scan of replaced text
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("abc", "b", "x", 4), "");
    EXPECT_EQ(raisedError([] { Replace("abc", "b", "x", 0); }), 5);
}

TEST_F(Strings, CasingFollowsWindows1252) {
    // "ß" has no capital in this character set and stays. "ÿ" (0xFF) and "š" (0x9A) have theirs at
    // 0x9F and 0x8A, not at the usual distance of 0x20.
    EXPECT_EQ(UCase("straße äöü àþ šœž ÿ"), "STRAßE ÄÖÜ ÀÞ ŠŒŽ Ÿ");
    EXPECT_EQ(LCase("STRAßE ÄÖÜ ÀÞ ŠŒŽ Ÿ"), "straße äöü àþ šœž ÿ");
    // The division and multiplication signs are no letters.
    EXPECT_EQ(UCase("\xF7"), "\xF7");
    EXPECT_EQ(LCase("\xD7"), "\xD7");
    // Every other byte is its own case.
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || c == 0x9A ||
                            c == 0x9C || c == 0x9E || c == 0xFF;
        // Lowering must undo raising for each letter; any other byte, capitals included, must pass
        // upperByte unchanged.
        if (letter) EXPECT_EQ(lowerByte(upperByte(b)), b) << c;
        else if (upperByte(b) != b) ADD_FAILURE() << "byte " << c << " should stay";
    }
}

TEST_F(Strings, StrCompIsBinaryByByteValue) {
    EXPECT_EQ(StrComp("a", "b"), -1);
    EXPECT_EQ(StrComp("b", "a"), 1);
    EXPECT_EQ(StrComp("ab", "ab"), 0);
    EXPECT_EQ(StrComp("ab", "abc"), -1);
    EXPECT_EQ(StrComp("a", "B"), 1);
    EXPECT_EQ(StrComp("ä", "z"), 1);  // 0xE4 after 0x7A
    // Bytes compare as unsigned values. As a signed char 0xFF would be -1 and sort before 0x01.
    EXPECT_EQ(StrComp("\xFF", "\x01"), 1);
}

TEST_F(Strings, AscAndChrCoverAllBytes) {
    EXPECT_EQ(Asc("ü"), 0xFC);
    EXPECT_EQ(Asc("\xFF"), 255);
    // The length is given because a plain "\0" literal would make an empty string.
    EXPECT_EQ(Chr(0), std::string(1, '\0'));
    EXPECT_EQ(Chr(128), "€");
    EXPECT_EQ(raisedError([] { Asc(""); }), 5);
    EXPECT_EQ(raisedError([] { Chr(256); }), 5);
    EXPECT_EQ(raisedError([] { Chr(-1); }), 5);
}

}  // namespace
}  // namespace bau
