/*
 * Checks that text scrambled with a key comes back when the same call runs again with that key.
 * Encrypt2 is tested on sample passwords for leaving no blank or NUL at either end, and the field
 * test relies on that because it trims the padding before it unscrambles. Encrypt is tested with
 * one long key, and the last test changes the key settings and resets them.
 */
#include "platform/utility/scramble.h"

#include "core/apartment.h"

#include "platform/utility/text_ops.h"
#include "core/record.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace bau::util {
namespace {

using namespace std::string_literals;

bool padAtAnEnd(const std::string& t) {
    auto pad = [](char c) { return c == ' ' || c == '\0'; };
    return !t.empty() && (pad(t.front()) || pad(t.back()));
}

// Passwords as the dialog gives them: trimmed, any character of 33-255
// at the ends, blanks allowed inside.
std::vector<std::string> samplePasswords() {
    std::vector<std::string> out = {"a", "Geheim 1", "\xFF\xFE\x21", "M\xFCller & S\xF6hne", "12345678901234567890"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(1, 30), inner(32, 255), edge(33, 255);
    for (int k = 0; k < 300; ++k) {
        std::string s(static_cast<std::size_t>(len(rng)), ' ');
        for (char& c : s) c = static_cast<char>(inner(rng));
        // The fill above can draw a blank (32), so both ends are drawn again from 33 up. With
        // length 1 both lines write the same character.
        s.front() = static_cast<char>(edge(rng));
        s.back() = static_cast<char>(edge(rng));
        out.push_back(s);
    }
    return out;
}

class Scramble : public test::ApartmentTest {};

TEST_F(Scramble, Encrypt2KeepsLengthUndoesItselfAndPutsNoPadAtTheEnds) {
    for (const std::string& key : {scrambleKeys().passwordKeyA, scrambleKeys().passwordKeyB, ""s, "k"s}) {
        for (const std::string& plain : samplePasswords()) {
            std::string t = plain;
            Encrypt2(t, key);
            ASSERT_EQ(t.size(), plain.size());
            ASSERT_FALSE(padAtAnEnd(t)) << plain;
            Encrypt2(t, key);
            ASSERT_EQ(t, plain);
        }
    }
    // No character other than blank and NUL ever becomes one of them.
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != ' ') all += static_cast<char>(c);
    for (const char* key : {"x", "Kalkulation#Bau&2034", "\xFF\xFF\xFF"}) {
        std::string t = all;
        Encrypt2(t, key);
        // The s suffix keeps the NUL in the search set; a plain literal would end there and only
        // blanks would be looked for.
        EXPECT_EQ(t.find_first_of(" \0"s), std::string::npos);
    }
}

TEST_F(Scramble, PasswordRoundTripsThroughItsBlankPaddedField) {
    const ScrambleKeys& k = scrambleKeys();
    for (const std::string& plain : samplePasswords()) {
        std::string stored = plain;
        Encrypt2(stored, k.passwordKeyA);
        Encrypt2(stored, k.passwordKeyB);
        Record rec(128, '\0');  // a new header area holds NULs
        rec.setText(25, 15, stored);

        // Trim before unscrambling: the padding was never scrambled, so a pass over it would turn
        // it into extra characters.
        std::string read = QPTrim(QPRTrim(rec.text(25, 15)));
        // Each pass undoes only itself, so A, B, A, B restores the text only if the two passes can
        // change places.
        Encrypt2(read, k.passwordKeyA);  // reading applies the same passes in the same order
        Encrypt2(read, k.passwordKeyB);
        // The field holds 15 characters, so "12345678901234567890" comes back as
        // "123456789012345".
        ASSERT_EQ(read, plain.substr(0, 15)) << plain;
    }
    // Guards against the second pass cancelling the first, as it would with two equal keys.
    std::string scrambled = "Geheim";
    Encrypt2(scrambled, k.passwordKeyA);
    Encrypt2(scrambled, k.passwordKeyB);
    EXPECT_NE(scrambled, "Geheim");
}

TEST_F(Scramble, EncryptHidesTheTextAndItsPadding) {
    const std::string key(511, 'Q');
    const std::string plain = "Form_Load" + std::string(51, ' ');
    std::string t = plain;
    Encrypt(t, key);
    ASSERT_EQ(t.size(), plain.size());
    EXPECT_EQ(t.find("Form"), std::string::npos);
    EXPECT_EQ(t.find("Load"), std::string::npos);
    EXPECT_LT(std::count(t.begin(), t.end(), ' '), 5);
    std::size_t same = 0;
    for (std::size_t i = 0; i < t.size(); ++i) same += t[i] == plain[i];
    EXPECT_LT(same, 5u);

    std::string other = plain;
    // The changed character is the 511th, far beyond the 60 characters of text, so the whole key
    // must count, not just its start.
    Encrypt(other, key.substr(0, 510) + "R");  // one key character differs
    EXPECT_NE(other, t);

    Encrypt(t, key);
    EXPECT_EQ(t, plain);
}

TEST_F(Scramble, KeysAreSettingsWithDefaultsPerApartment) {
    const ScrambleKeys defaults;
    EXPECT_EQ(defaults.passwordKeyA.size(), 20u);
    EXPECT_EQ(defaults.passwordKeyB.size(), 20u);
    EXPECT_NE(defaults.passwordKeyA, defaults.passwordKeyB);

    setScrambleKeys({"AAAAAAAAAAAAAAAAAAAA", ""});
    EXPECT_EQ(scrambleKeys().passwordKeyA, "AAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(scrambleKeys().passwordKeyB, defaults.passwordKeyB);  // empty keeps the default
    Apartment::reset();
    EXPECT_EQ(scrambleKeys().passwordKeyA, defaults.passwordKeyA);
}

}  // namespace
}  // namespace bau::util
