// Writing a document back in the encoding its file declared.

#include "base/file_text.h"
#include "base/xml_document.h"
#include "platform/codepage/codepage.h"

#include <sstream>
#include <string_view>

namespace bau {

namespace {

enum class Target { Utf8, Utf16, Cp1252, Latin1, Ascii };

Target targetOf(const std::string& encoding) {
    std::string e;
    for (char c : encoding) e += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (e == "utf-16" || e == "utf16" || e == "ucs-2") return Target::Utf16;
    if (e == "windows-1252" || e == "cp1252") return Target::Cp1252;
    if (e == "iso-8859-1" || e == "iso_8859-1" || e == "latin1") return Target::Latin1;
    if (e == "us-ascii" || e == "ascii") return Target::Ascii;
    return Target::Utf8;
}

// One code point of well-formed UTF-8 (the tree holds nothing else) at `i`.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto b = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(s[k])); };
    const char32_t c = b(i);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    if (i + std::size_t(extra) >= s.size()) extra = 0;
    char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (b(i + std::size_t(k)) & 0x3F);
    i += std::size_t(extra) + 1;
    return cp;
}

std::string reference(char32_t cp) { return "&#" + std::to_string(uint32_t(cp)) + ";"; }

void appendUtf16(std::string& out, char32_t cp) {
    auto unit = [&](uint32_t u) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    };
    if (cp >= 0x10000) {
        cp -= 0x10000;
        unit(0xD800 + (uint32_t(cp) >> 10));
        unit(0xDC00 + (uint32_t(cp) & 0x3FF));
    } else {
        unit(uint32_t(cp));
    }
}

std::string encode(std::string_view utf8, Target t) {
    std::string out;
    if (t == Target::Utf16) out = "\xFF\xFE";
    out.reserve(utf8.size() + out.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, i);
        if (cp == U'\r') {
            if (t == Target::Utf16)
                for (char c : reference(cp)) appendUtf16(out, char32_t(c));
            else
                out += reference(cp);
            continue;
        }
        switch (t) {
            case Target::Utf8: appendUtf8(out, cp); break;
            case Target::Utf16: appendUtf16(out, cp); break;
            case Target::Ascii: cp < 0x80 ? void(out += char(cp)) : void(out += reference(cp)); break;
            case Target::Latin1: cp < 0x100 ? void(out += char(cp)) : void(out += reference(cp)); break;
            case Target::Cp1252: {
                bool mapped = false;
                const unsigned char byte = unicodeToCp1252(cp, &mapped);
                if (mapped) out += char(byte);
                else out += reference(cp);
                break;
            }
        }
    }
    return out;
}

}  // namespace

Status XmlDocument::save(const std::string& path) const {
    std::ostringstream text;
    doc_.save(text, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    // The declaration is the tree's own node (kept from the template), so
    // pugixml adds none; its encoding names what follows.
    return writeWholeFile(path, encode(text.str(), targetOf(encoding_)));
}

}  // namespace bau
