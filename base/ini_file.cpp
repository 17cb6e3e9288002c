/*
 * Looks up one key in an INI file and returns it as text or as a typed number. INI_GetValue asks
 * GetPrivateProfileString for the text, which reads the whole file anew on each call and lets
 * findValue scan it line by line; the typed step then decides between the entry, the default and
 * 0. Nothing is cached between calls.
 */
#include "base/ini_file.h"

#include "base/file_text.h"
#include "base/numbers.h"
#include "platform/codepage/codepage.h"
#include "platform/utility/text_ops.h"

#include <string_view>

namespace bau {

namespace {

std::string_view trimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) { return upperCp1252(a) == upperCp1252(b); }

// Runs after trimming, so blanks inside the quotes survive this step. The size check keeps a lone
// quote character from counting as its own pair.
std::string_view unquoted(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The value of the key, or false when the section or the key is missing.
bool findValue(std::string_view text, std::string_view section, std::string_view key, std::string& value) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool inSection = false, sectionSeen = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line end; npos + 1 would wrap to 0 and scan the same text
        // forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trimBlanks(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // Only the first section of a name counts, as in the platform.
            if (sectionSeen) return false;
            std::size_t close = line.find(']');
            // For "[Main]" close is 5 and the name is the 4 characters from position 1; without a
            // bracket the rest of the line is the name.
            std::string_view name = trimBlanks(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            inSection = sameName(name, section);
            sectionSeen = inSection;
            continue;
        }
        if (!inSection) continue;
        // The first "=" splits the line, so "Path=a=b" gives the value "a=b".
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (!sameName(trimBlanks(line.substr(0, eq)), key)) continue;
        value = std::string(unquoted(trimBlanks(line.substr(eq + 1))));
        return true;
    }
    return false;
}

// A size of 255 leaves 254 characters; size 0 is handled apart because 0 - 1 would wrap to a huge
// unsigned length.
std::string cut(std::string s, std::size_t bufferSize) {
    std::size_t room = bufferSize == 0 ? 0 : bufferSize - 1;
    if (s.size() > room) s.resize(room);
    return s;
}

bool isNumberLetter(const std::string& t) { return t == "I" || t == "L" || t == "S" || t == "D"; }

// Expects a letter that isNumberLetter accepts; whatever is not I, L or S converts as Double.
Variant convert(const std::string& text, const std::string& type) {
    if (type == "I") return Variant(CInt(text));
    if (type == "L") return Variant(CLng(text));
    if (type == "S") return Variant(CSng(text));
    return Variant(CDbl(text));
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, std::size_t bufferSize,
                                    const std::string& fileName) {
    std::string bytes, value;
    // A key that is present but empty counts as found and gives an empty text, not the default.
    if (readWholeFile(fileName, bytes).ok() && findValue(bytes, section, key, value)) return cut(value, bufferSize);
    std::string standard = defaultValue;
    while (!standard.empty() && standard.back() == ' ') standard.pop_back();
    return cut(standard, bufferSize);
}

Variant INI_GetValue(const std::string& Sektion, const std::string& Schluessel, const std::string& Vorgabe,
                     const std::string& IniDatei, const Variant& Typ) {
    const std::string type = Typ.isMissing() ? std::string() : Typ.toString();
    std::string text = util::QPTrim(GetPrivateProfileString(Sektion, Schluessel, Vorgabe, kProfileBuffer, IniDatei));
    if (!isNumberLetter(type)) return Variant(text);
    // A blank or damaged entry must not stop the caller: it reads as the
    // default, and as 0 when the default is no number either.
    auto isNumber = [](const std::string& t) { return !t.empty() && IsNumeric(t); };
    // This checks the notation, not the range: "40000" under "I" passes and then overflows in
    // CInt.
    if (isNumber(text)) return convert(text, type);
    const std::string vorgabe = util::QPTrim(Vorgabe);
    // An entry "abc" with default "5" gives 5; with default "x" it gives 0.
    return convert(isNumber(vorgabe) ? vorgabe : std::string(1, '0'), type);
}

}  // namespace bau
