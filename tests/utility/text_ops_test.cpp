/*
 * Pins down the edge cases of the text helpers by comparing their results with fixed values. The
 * search functions share one convention: positions count from 1 at the start of the text, wherever
 * the search begins, and 0 means nothing was found. Characters above 127 are written as
 * single-byte hex escapes.
 */
#include "platform/utility/text_ops.h"

#include <gtest/gtest.h>

namespace bau::util {
namespace {

using namespace std::string_literals;

TEST(TextOps, TrimsRemoveBlanksAndNulsOnly) {
    EXPECT_EQ(QPTrim("\0\0 ab c \0 "s), "ab c");
    EXPECT_EQ(QPTrim(std::string(15, '\0')), "");  // a never-set field
    EXPECT_EQ(QPTrim("\tx\t"), "\tx\t");
    EXPECT_EQ(QPRTrim(" a\0 \0"s), " a");
    EXPECT_EQ(QPRTrim(""), "");
    EXPECT_EQ(Compact(" 1 + 2 *\t3 "), "1+2*\t3");
}

TEST(TextOps, ForwardTableSearches) {
    // inTbl is the first position at or after start whose character is in set, notIn the first
    // whose character is not. From 4 in "ab+c-d" these are 5 (the minus) and 4 (the c itself).
    struct Case {
        int32_t start;
        const char* text;
        const char* set;
        int32_t inTbl;
        int32_t notIn;
    };
    const Case cases[] = {
        {1, "ab+c-d", "+-", 3, 1},
        {4, "ab+c-d", "+-", 5, 4},
        {6, "ab+c-d", "+-", 0, 6},
        {7, "ab+c-d", "+-", 0, 0},    // start beyond the end
        {500, "ab", "ab", 0, 0},
        {0, "-x", "-", 1, 2},        // a start below 1 counts as 1
        {1, "", "a", 0, 0},
        {1, "12345", "0123456789", 1, 0},
        {1, "12a45", "0123456789", 1, 3},
        {1, "abc", "", 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstrTbl(c.start, c.text, c.set), c.inTbl) << c.text << " from " << c.start;
        EXPECT_EQ(NotInstr(c.start, c.text, c.set), c.notIn) << c.text << " from " << c.start;
    }
}

TEST(TextOps, BackwardTableSearch) {
    const std::string path = "C:\\BAU\\PRJ\\LV01.PLV";
    // A start of -1 searches from the last character. The backslashes stand at 3, 7 and 11.
    EXPECT_EQ(InstrTblB(-1, path, "\\"), 11);
    EXPECT_EQ(InstrTblB(static_cast<int32_t>(path.size()) + 20, path, "\\"), 11);
    EXPECT_EQ(InstrTblB(10, path, "\\"), 7);
    // The start position itself is searched too, so 3 finds the backslash at 3 while 2 finds
    // nothing.
    EXPECT_EQ(InstrTblB(3, path, "\\"), 3);
    EXPECT_EQ(InstrTblB(2, path, "\\"), 0);
    EXPECT_EQ(InstrTblB(0, path, "\\"), 0);  // no wrap to the end
    EXPECT_EQ(InstrTblB(-1, "LV01.PLV", "\\/"), 0);
    EXPECT_EQ(InstrTblB(-1, "", "\\"), 0);
}

TEST(TextOps, QInstr2IgnoresLetterCaseIncludingUmlauts) {
    // "M\xDCLLER" is the upper case of "m\xFCller".
    EXPECT_EQ(QInstr2(1, "BAU M\xDCLLER GMBH", "m\xFCller"), 5);
    EXPECT_EQ(QInstr2(6, "BAU M\xDCLLER GMBH", "m\xFCller"), 0);
    EXPECT_EQ(QInstr2(1, "abcABC", "C"), 3);
    EXPECT_EQ(QInstr2(4, "abcABC", "c"), 6);
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // would become part of it.
    EXPECT_EQ(QInstr2(1, "STRASSE", "stra\xDF" "e"), 0);  // sharp s has no capital
    EXPECT_EQ(QInstr2(1, "ab", "abc"), 0);
    EXPECT_EQ(QInstr2(9, "ab", "a"), 0);
    // An empty word (the last word of a search text that ends with a
    // separator) is found, so it does not spoil the search.
    EXPECT_EQ(QInstr2(1, "ABC", ""), 1);
    EXPECT_EQ(QInstr2(1, "", ""), 1);
}

TEST(TextOps, InCountAndPMatch) {
    EXPECT_EQ(InCount("((a)+(b))", "("), 3);
    // Matches do not overlap: after positions 1-2 the count goes on at 3, giving 2 and not 3.
    EXPECT_EQ(InCount("aaaa", "aa"), 2);
    EXPECT_EQ(InCount("abc", ""), 0);
    EXPECT_EQ(InCount("", "a"), 0);

    struct Case {
        const char* text;
        int32_t closing;
    };
    const Case cases[] = {
        {"(1+2)*3", 5}, {"(a(b)c)d", 7}, {"((x))", 5}, {"()", 2},      {"(a(b)c", 0},
        {"((", 0},      {"x(y)", 4},     {"abc", 0},   {")(a)", 4},    {"", 0},
    };
    // PMatch gives the position of the bracket that closes the first opening one. In "(a(b)c)d"
    // the one at 5 closes the inner pair, so the answer is 7; in ")(a)" the leading one is
    // skipped.
    for (const Case& c : cases) EXPECT_EQ(PMatch(c.text), c.closing) << c.text;
}

TEST(TextOps, UpperTblTurnsAtoZAndTheTablePairsOnly) {
    std::string t = "stra\xDF" "e \xE4\xF6\xFC xyz \xE9";
    // The table lists each small letter followed by its capital.
    UpperTbl(t, "\xF6\xD6\xFC\xDC\xE4\xC4");
    EXPECT_EQ(t, "STRA\xDF" "E \xC4\xD6\xDC XYZ \xE9");  // sharp s and e acute stay
    std::string odd = "a\xE4";
    UpperTbl(odd, "\xE4");  // a pair without its capital is ignored
    EXPECT_EQ(odd, "A\xE4");
}

TEST(TextOps, ReplaceCharAndSwap) {
    std::string t = "12__.__.____";
    ReplaceChar(t, '_', ' ');
    EXPECT_EQ(t, "12  .  .    ");
    std::string a = "x", b = "yz";
    Swap(a, b);
    EXPECT_EQ(a, "yz");
    EXPECT_EQ(b, "x");
}

TEST(TextOps, ParseStringKeepsEmptyEntries) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ParseString("Kategorie|A|B", "|"), (V{"Kategorie", "A", "B"}));
    // Three separators give four entries, the last one empty because the text ends with a
    // separator.
    EXPECT_EQ(ParseString("a||b|", "|"), (V{"a", "", "b", ""}));
    EXPECT_EQ(ParseString("1234", "-"), (V{"1234"}));
    EXPECT_EQ(ParseString("", ";"), (V{""}));
    // The separator counts as one whole string; splitting at each semicolon would add an empty
    // entry between a and b.
    EXPECT_EQ(ParseString("a;;b", ";;"), (V{"a", "b"}));
    EXPECT_EQ(ParseString("a|b", ""), (V{"a|b"}));
}

}  // namespace
}  // namespace bau::util
