/*
 * Converts text between Windows-1252 and UTF-8 one code point at a time, and changes case through
 * tables built at compile time. kHigh serves both directions: it is indexed by byte towards
 * Unicode and searched by value on the way back. cp1252ToUtf8 sends each non-ASCII byte through
 * cp1252ToUnicode to appendUtf8, and utf8ToCp1252 hands each code point from decodeUtf8 to
 * unicodeToCp1252. The only shared data are constants.
 */
#include "platform/codepage/codepage.h"

namespace bau {

namespace {
// 0x80..0x9F; the rest of the page is Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct CaseTables {
    unsigned char upper[256];
    unsigned char lower[256];
    constexpr CaseTables() : upper(), lower() {
        // Each byte first maps to itself, so one that gets no partner below, such as 0xDF, comes
        // back unchanged.
        for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
        // 0xF7 is left out because 0xF7 - 32 is 0xD7, the multiplication sign. The range stops at
        // 0xFE because 0xFF - 32 would be 0xDF, the sharp s; 0xFF gets its own pair below.
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) pair(c, c - 32);
        pair(0x9A, 0x8A);  // s caron
        pair(0x9C, 0x8C);  // oe ligature
        pair(0x9E, 0x8E);  // z caron
        pair(0xFF, 0x9F);  // y diaeresis
    }
    constexpr void pair(int lo, int up) {
        upper[lo] = static_cast<unsigned char>(up);
        lower[up] = static_cast<unsigned char>(lo);
    }
};
constexpr CaseTables kCase;
}  // namespace

unsigned char upperCp1252(unsigned char c) { return kCase.upper[c]; }
unsigned char lowerCp1252(unsigned char c) { return kCase.lower[c]; }

std::string upperCp1252(std::string_view text) {
    std::string out(text);
    // Where char is signed, 0xE4 would index the table at -28 without the inner cast.
    for (char& c : out) c = static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]);
    return out;
}

char32_t cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

unsigned char unicodeToCp1252(char32_t cp, bool* mapped) {
    if (mapped) *mapped = true;
    // U+0080 to U+009F are left to the search, since kHigh has only the five undefined codes from
    // that range: U+0081 gives 0x81, but U+0080 gives '?' with mapped false.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
    if (mapped) *mapped = false;
    return '?';
}

std::string cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Runs of ASCII, the bulk of any text, are copied as they stand.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
        out.append(text.data() + i, run - i);
        if (run < text.size()) appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(text[run++])));
        i = run;
    }
    return out;
}

// Takes the payload bits of the lead byte, then six bits from each continuation byte. E2 82 AC
// starts with 2, becomes 130 and then 8364, which is U+20AC. When the result is 0, cp may hold a
// partial value and must not be used.
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    std::size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else return 0;
    if (at + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[at + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // An overlong form ("C0 AF" for "/"), a surrogate or a value beyond
    // U+10FFFF is no character: a check made on the encoded text could be
    // passed by a separator or quote written that way.
    constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF decodes to 0x2F with len 2; that is below kShortest[2], 0x80, so it is refused.
    if (cp < kShortest[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return len;
}

std::string utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(text, i, cp);
        out += len == 0 ? '?' : static_cast<char>(unicodeToCp1252(cp));
        // A bad byte moves on by one only, so the loop always advances and picks up the next good
        // character. A text cut off after E2 82 gives two '?'.
        i += len == 0 ? 1 : len;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace bau
