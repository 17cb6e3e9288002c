/*
 * Turns loosely typed values into fixed-width texts, numbers and ordered ranges, and tests single
 * bits of a text. Cutting, padding and argument checks come from the Basic string functions, so a
 * bad width or character code raises their error. The functions share no state, but some of them
 * change the caller's arguments.
 */
#include "base/text_helpers.h"

#include "base/numbers.h"
#include "base/strings.h"
#include "platform/utility/number_images.h"
#include "platform/utility/text_ops.h"

#include <utility>

namespace bau {

std::string S_MKDText(double x) { return Left(util::MKD(x), 8); }

Variant G_ZahlKonvert(Variant& wert, std::string_view typ) {
    std::string text = util::Compact(CStr(wert));
    // Written back before the conversion, so the caller keeps the compacted text even if an
    // overflow is raised below.
    wert = Variant(text);
    const bool zahl = IsNumeric(text);
    if (typ == "I") return zahl ? Variant(CInt(text)) : Variant(Integer{0});
    if (typ == "L") return zahl ? Variant(CLng(text)) : Variant(Long{0});
    if (typ == "S") return zahl ? Variant(CSng(text)) : Variant(Single{0});
    if (typ == "D") return zahl ? Variant(CDbl(text)) : Variant(Double{0});
    return Variant();
}

std::string S_RechtsBuendig(const Variant& text, int16_t breite) {
    std::string t = CStr(text);
    if (breite > static_cast<Long>(t.size())) return Space(breite - static_cast<Long>(t.size())) + t;
    // Also reached by a negative breite, for which Left raises error 5.
    return Left(t, breite);
}

std::string S_LinksBuendig(const Variant& text, int16_t breite) {
    std::string t = CStr(text);
    if (static_cast<Long>(t.size()) < breite) return t + Space(breite - static_cast<Long>(t.size()));
    return Left(t, breite);
}

void S_SteuerzeichenErsetzen(std::string& text, int32_t ersatzCode) {
    const char ersatz = Chr(ersatzCode)[0];
    for (int c = 0; c <= 31; ++c) util::ReplaceChar(text, static_cast<char>(c), ersatz);
    util::ReplaceChar(text, static_cast<char>(255), ersatz);
}

void G_VonBisBereich(Variant& von, Variant& bis) {
    switch (von.type()) {
    case VarType::Integer:
        if (bis < Variant(Integer{1})) bis = Variant(Integer{9999});
        break;
    case VarType::Long:
        if (bis < Variant(Integer{1})) bis = Variant(Long{999999999});
        break;
    case VarType::Double:
        if (bis < Variant(Integer{1})) bis = Variant(1e16);
        break;
    case VarType::String: {
        // A blank "to" means "up to the end": the highest key of its width.
        const Long laenge = static_cast<Long>(CStr(bis).size());
        if (bis <= Variant(Space(laenge))) bis = Variant(StringOf(laenge, static_cast<char>(255)));
        break;
    }
    default:
        break;
    }
    // Comes after the completion: an open bis of 0 with an Integer von of 50 has become 9999 by
    // now and is not swapped to the front.
    if (von > bis) std::swap(von, bis);
}

bool G_BitGesetzt(std::string_view bits, int32_t n) {
    // Truncating division and remainder, as the platform's \ and Mod.
    const Integer c = Asc(Mid(bits, n / 8 + 1, 1));
    // For n = 10 the character is the second and the shift 5, its third bit from the left. n = -1
    // gives the first character and shift 8; from -8 down Mid has already rejected the position.
    const int shift = 7 - n % 8;
    if (shift > 7) return false;  // negative n: a weight beyond the byte
    return ((c >> shift) & 1) == 1;
}

}  // namespace bau
