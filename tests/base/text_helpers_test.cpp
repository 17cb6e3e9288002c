/*
 * Runs the text helpers through tables of inputs and expected results: number images, padding,
 * control characters, conversion by type letter, completion of ranges and bit lookup. Several
 * helpers rewrite their arguments, so the loops hand over copies of the table values and then
 * check what is left in them. Where Variants come back, the type is checked apart from the value.
 */
#include "base/text_helpers.h"

#include "platform/utility/number_images.h"
#include "tests/support/test_support.h"

#include <cmath>
#include <limits>

namespace bau {
namespace {

using test::raisedError;

TEST(MKDText, IsTheEightByteImageThatCVDReadsBack) {
    for (double x : {0.0, -0.0, 1.5, -1234.5678, 1e300, std::numeric_limits<double>::denorm_min()}) {
        std::string t = S_MKDText(x);
        ASSERT_EQ(t.size(), 8u);
        double zurueck = util::CVD(t);
        // 0.0 and -0.0 compare equal, so only the sign bit shows that the sign survived.
        EXPECT_EQ(std::signbit(zurueck), std::signbit(x));
        EXPECT_EQ(zurueck, x);
    }
    // The image has the low byte first: 1.0 is 0x3FF0000000000000, so F0 3F comes last. The length
    // 8 keeps the leading zero bytes in the expected string.
    EXPECT_EQ(S_MKDText(1.0), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
}

TEST(Padding, RightAndLeftAlignToTheWidth) {
    struct Fall {
        Variant text;
        int16_t breite;
        const char* rechts;
        const char* links;
    };
    // A text that is too long loses its right end in both alignments: "abcdef" at width 3 gives
    // "abc" twice. An empty Variant pads like an empty text.
    const Fall faelle[] = {
        {"ab", 5, "   ab", "ab   "}, {"ab", 2, "ab", "ab"}, {"ab", 1, "a", "a"},
        {"ab", 0, "", ""},          {"", 3, "   ", "   "}, {"abcdef", 3, "abc", "abc"},
        {Variant(Integer{42}), 4, "  42", "42  "}, {Variant(), 2, "  ", "  "},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(CStr(f.text) + "/" + std::to_string(f.breite));
        EXPECT_EQ(S_RechtsBuendig(f.text, f.breite), f.rechts);
        EXPECT_EQ(S_LinksBuendig(f.text, f.breite), f.links);
    }
    EXPECT_EQ(raisedError([] { S_LinksBuendig("ab", -1); }), 5);
}

TEST(Steuerzeichen, ControlCharactersAnd255BecomeTheReplacement) {
    // The zero byte is appended separately because inside the literal it would end the string.
    std::string t = "a\tb\rc\x01\xFF\xFE" + std::string(1, '\0');
    S_SteuerzeichenErsetzen(t);
    EXPECT_EQ(t, "a b c  \xFE ");
    std::string u = "x\ny";
    S_SteuerzeichenErsetzen(u, '_');
    EXPECT_EQ(u, "x_y");
    EXPECT_EQ(raisedError([] {
                  std::string v = "a";
                  // 256 fits no byte. The error comes although "a" holds nothing to replace, so
                  // the code is checked regardless of the text.
                  S_SteuerzeichenErsetzen(v, 256);
              }),
              5);
}

TEST(ZahlKonvert, RewritesTheValueAndConvertsByLetter) {
    struct Fall {
        Variant wert;
        const char* typ;
        Variant erwartet;
        const char* danach;
    };
    // Blanks vanish from the text, also inside "12 345", while the decimal comma stays. Rounding
    // affects only the returned value: "2,5" with "I" returns 2 and leaves "2,5". Letters match in
    // upper case only, so "d" returns Empty just as "X" does.
    const Fall faelle[] = {
        {"12 345", "L", Variant(Long{12345}), "12345"},
        {" 7 ", "I", Variant(Integer{7}), "7"},
        {"2,5", "I", Variant(Integer{2}), "2,5"},  // de-AT decimal comma, half to even
        {"3,5", "I", Variant(Integer{4}), "3,5"},
        {"1,25", "D", Variant(1.25), "1,25"},
        {"1,5", "S", Variant(Single{1.5f}), "1,5"},
        {"abc", "D", Variant(Double{0}), "abc"},
        {"abc", "I", Variant(Integer{0}), "abc"},
        {Variant(Long{12}), "D", Variant(12.0), "12"},
        {"12", "X", Variant(), "12"},
        {"12", "d", Variant(), "12"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(CStr(f.wert) + " " + f.typ);
        Variant w = f.wert;
        Variant r = G_ZahlKonvert(w, f.typ);
        EXPECT_EQ(r.type(), f.erwartet.type());
        if (!f.erwartet.isEmpty()) {
            EXPECT_TRUE(r == f.erwartet);
        }
        // The argument ends up as text even if it came in as a number: Long 12 becomes "12".
        EXPECT_EQ(w.type(), VarType::String);
        EXPECT_EQ(CStr(w), f.danach);
    }
    // 40000 is above the Integer limit of 32767 and raises an overflow instead of wrapping.
    Variant gross = "40000";
    EXPECT_EQ(raisedError([&] { G_ZahlKonvert(gross, "I"); }), 6);
}

TEST(VonBisBereich, CompletesOpenEndsAndOrders) {
    struct Fall {
        const char* name;
        Variant von, bis;
        Variant vonDanach, bisDanach;
    };
    const std::string ff3(3, '\xFF');
    // An open end is completed before the two ends are ordered: 5 to 0 becomes 5 to 9999, whereas
    // ordering first would give 0 to 5. Single has no completion and shows just that swap. A text
    // end that is blank or sorts below blanks is filled with 0xFF at its own length, so "" has
    // nothing to fill and moves to the front.
    const Fall faelle[] = {
        {"integer open end", Variant(Integer{5}), Variant(Integer{0}), Variant(Integer{5}), Variant(Integer{9999})},
        {"integer swapped", Variant(Integer{50}), Variant(Integer{10}), Variant(Integer{10}), Variant(Integer{50})},
        {"long open end", Variant(Long{5}), Variant(Long{-3}), Variant(Long{5}), Variant(Long{999999999})},
        {"double open end", Variant(2.5), Variant(0.5), Variant(2.5), Variant(1e16)},
        {"double kept", Variant(2.5), Variant(1.0), Variant(1.0), Variant(2.5)},
        {"empty text to stays empty", Variant("A"), Variant(""), Variant(""), Variant("A")},
        {"blank text to", Variant("A"), Variant("   "), Variant("A"), Variant(ff3)},
        {"text below blanks", Variant("A"), Variant("\x01\x01"), Variant("A"), Variant(std::string(2, '\xFF'))},
        {"text kept", Variant("A"), Variant("B"), Variant("A"), Variant("B")},
        {"single completes nothing", Variant(Single{5}), Variant(Single{0}), Variant(Single{0}), Variant(Single{5})},
        {"empty from", Variant(), Variant(Integer{0}), Variant(), Variant(Integer{0})},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Variant von = f.von, bis = f.bis;
        G_VonBisBereich(von, bis);
        // Comparison converts between number types, so Integer 5 would equal Long 5; the types
        // need their own check.
        EXPECT_EQ(von.type(), f.vonDanach.type());
        EXPECT_EQ(bis.type(), f.bisDanach.type());
        EXPECT_TRUE(von == f.vonDanach) << CStr(von);
        EXPECT_TRUE(bis == f.bisDanach) << CStr(bis);
    }
}

TEST(BitGesetzt, CountsFromTheMostSignificantBit) {
    // The explicit length keeps the leading zero byte of the two-character text.
    const std::string b128("\x80"), b1("\x01"), zwei("\x00\x41", 2);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(G_BitGesetzt(b128, n), n == 0) << n;
        EXPECT_EQ(G_BitGesetzt(b1, n), n == 7) << n;
    }
    // Second character 0x41 = 0100 0001: bits 9 and 15.
    for (int n = 8; n < 16; ++n) EXPECT_EQ(G_BitGesetzt(zwei, n), n == 9 || n == 15) << n;
    // Bit 8 would be the first bit of a second character, which this text does not have.
    EXPECT_EQ(raisedError([&] { G_BitGesetzt(b128, 8); }), 5);
    EXPECT_EQ(raisedError([] { G_BitGesetzt("", 0); }), 5);
}

}  // namespace
}  // namespace bau
