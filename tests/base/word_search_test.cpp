/*
 * Checks the splitting of a text into at most ten words and the word search, which works through
 * operation numbers. Operation 1 stores a word list, 2 tests a text against it and writes -1 or 0,
 * and 3 discards it. The list outlives the call that stored it, so the order of calls within a
 * test matters.
 */
#include "base/word_search.h"

#include "tests/support/test_support.h"

namespace bau {
namespace {

using V = std::vector<std::string>;

TEST(WorteTrennen, SplitsAtBlanksAndDots) {
    struct Fall {
        const char* text;
        V worte;  // the entries that should be filled, in order
    };
    // A run of blanks and dots separates once, so "A. .B" gives two words. A separator at either
    // end leaves an empty entry there, unless ten words are already found.
    const Fall faelle[] = {
        {"MAIER  WIEN", {"MAIER", "WIEN"}},
        {" MAIER", {"", "MAIER"}},
        {"MAIER.", {"MAIER", ""}},
        {"A. .B", {"A", "B"}},
        {"", {""}},
        {"EIN", {"EIN"}},
        // Words beyond the tenth are ignored.
        {"1 2 3 4 5 6 7 8 9 10 11 12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"1 2 3 4 5 6 7 8 9 10.", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        // The old content shows that entries beyond the count are cleared, not just left alone.
        V worte(10, "alt");
        int16_t anzahl = -1;
        S_WorteTrennen(f.text, worte, anzahl);
        ASSERT_EQ(anzahl, static_cast<int16_t>(f.worte.size()));
        for (std::size_t i = 0; i < worte.size(); ++i)
            EXPECT_EQ(worte[i], i < f.worte.size() ? f.worte[i] : "") << i;
    }
}

class SuchWorte : public test::ApartmentTest {
protected:
    int16_t pruefe(std::string text) {
        // 99 is neither result, so it would show if operation 2 wrote nothing.
        int16_t ergebnis = 99;
        S_SuchWorte(2, "", text, ergebnis);
        return ergebnis;
    }
};

TEST_F(SuchWorte, AllWordsMustOccurAnywhere) {
    std::string erstes;
    int16_t ergebnis = 0;
    S_SuchWorte(1, "BAU.WIEN", erstes, ergebnis);
    EXPECT_EQ(erstes, "BAU");
    // A word may lie inside a longer one, and the order is free: WIEN is in WIENER, BAU in
    // BAUGESELLSCHAFT.
    EXPECT_EQ(pruefe("WIENER BAUGESELLSCHAFT"), -1);
    EXPECT_EQ(pruefe("BAUGESELLSCHAFT GRAZ"), 0);
    EXPECT_EQ(pruefe(""), 0);

    // A new list replaces the old one.
    S_SuchWorte(1, "GRAZ", erstes, ergebnis);
    EXPECT_EQ(pruefe("BAUGESELLSCHAFT GRAZ"), -1);

    // Eleven words no longer fail; the eleventh is not searched.
    S_SuchWorte(1, "A B C D E F G H I J K", erstes, ergebnis);
    EXPECT_EQ(pruefe("ABCDEFGHIJ"), -1);
}

TEST_F(SuchWorte, OperationTwoNeedsAListAndOtherOperationsDoNothing) {
    std::string text = "X";
    int16_t ergebnis = 7;
    EXPECT_EQ(test::raisedError([&] { S_SuchWorte(2, "", text, ergebnis); }), 9);
    S_SuchWorte(1, "X", text, ergebnis);
    S_SuchWorte(4, "Y", text, ergebnis);
    // An unknown operation changes neither the result nor the list; the search for "X" still
    // succeeds.
    EXPECT_EQ(ergebnis, 7);
    EXPECT_EQ(pruefe("X"), -1);
    S_SuchWorte(3, "", text, ergebnis);
    EXPECT_EQ(test::raisedError([&] { S_SuchWorte(2, "", text, ergebnis); }), 9);
}

}  // namespace
}  // namespace bau
