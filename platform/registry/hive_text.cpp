/*
 * Converts a hive between its text form and a HiveTree, one line for each key or value. parseHive
 * cuts the text into lines and brings each to Windows-1252; a "[path]" line chooses the current
 * key, and the value lines after it go there, or to the root before the first such line.
 * formatHive walks the tree, builds the same form in Windows-1252 and turns the whole into UTF-8
 * at the end. escape and unescape, like formatData and parseData, are pairs: a change to one side
 * alone makes written hives unreadable or alters their values.
 */
#include "platform/registry/hive_text.h"

#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/registry/registry.h"

#include <charconv>
#include <optional>
#include <vector>

namespace bau::reg {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Takes an unsigned char because a plain char may be signed, and then bytes from 0x80 up would be
// negative and count as controls.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void appendHexByte(std::string& out, unsigned char c) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Escapes a Windows-1252 text; `isName` also guards "=" and a leading "[" or ";".
std::string escape(std::string_view text, bool isName) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A raw newline would cut the line in two, and parseHive would drop a carriage return at
        // its end as part of the line ending. `continue` here goes on with the next character of
        // the loop.
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '\0': out += "\\0"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        if (isControl(c)) {
            out += "\\x";
            // Always two digits, so text after it is not drawn in: byte 1 followed by "A" becomes
            // "\x01A".
            appendHexByte(out, c);
        } else if (isName && (c == '=' || (i == 0 && (c == '[' || c == ';')))) {
            // Unguarded, "=" would end the name, "[" would make the line a key and ";" a comment.
            // The name "[a=b[" becomes "\[a\=b[".
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reverses `escape`; nullopt on a broken or unknown escape, so that a
// mistyped "\\" never silently loses its backslash.
std::optional<std::string> unescape(std::string_view text, bool isName) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '0': out += '\0'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            // `i` stands on the "x", and both digits must follow: in "\x4" it is 1 and the size 3,
            // so the text is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        case '\\': out += '\\'; break;
        // `i` is already past the backslash, so first place in the name means `i` is 1.
        case '=':
        case '[':
        case ';':
            // Only what `escape` guards in a name: "=" anywhere, "[" and ";"
            // in first place.
            if (!isName || (text[i] != '=' && i != 1)) return std::nullopt;
            out += text[i];
            break;
        default: return std::nullopt;
        }
    }
    return out;
}

// The end of an escaped name: the first "=" that no backslash guards.
std::size_t nameEnd(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Skips the guarded character too: "a\=b=sz:x" ends its name at index 4, while in "a\\="
        // the backslash is itself guarded and the "=" at index 3 counts.
        if (line[i] == '\\') ++i;
        else if (line[i] == '=') return i;
    }
    return std::string_view::npos;
}

std::optional<std::string> parseHexBytes(std::string_view text) {
    std::string out;
    // No text means data of no bytes, which formatData writes as an empty body.
    if (text.empty()) return out;
    for (std::size_t i = 0;; i += 3) {
        // Each round needs two digits, then the end or a comma. "0a,ff" ends after the second
        // pair; "0a," comes back here with nothing left and is refused.
        if (i + 2 > text.size()) return std::nullopt;
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        if (i + 2 == text.size()) return out;
        if (text[i + 2] != ',') return std::nullopt;
    }
}

std::optional<uint32_t> parseNumber(std::string_view text) {
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Decimal digits only, up to the end: "12 " stops early, and 4294967296 is out of range for 32
    // bits.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Type and data of the part after "=": nullopt when malformed.
std::optional<HiveValue> parseData(std::string_view text) {
    // The first colon ends the tag, so the data may hold colons of its own.
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view tag = text.substr(0, colon), body = text.substr(colon + 1);
    HiveValue v;
    if (tag == "sz" || tag == "expand" || tag == "multi") {
        auto t = unescape(body, false);
        if (!t) return std::nullopt;
        v.type = tag == "sz" ? REG_SZ : tag == "expand" ? REG_EXPAND_SZ : REG_MULTI_SZ;
        // The text leaves out one closing zero byte, put back here: "sz:" gives data of a single
        // zero byte, not empty data.
        v.data = *t + '\0';
    } else if (tag == "dword") {
        auto n = parseNumber(body);
        if (!n) return std::nullopt;
        v.type = REG_DWORD;
        v.data = dwordData(*n);
    } else if (tag.size() > 5 && tag.substr(0, 4) == "hex(" && tag.back() == ')') {
        // "hex(3)" has 6 characters; from index 4 on, 6 - 5 = 1 of them is the type number.
        auto type = parseNumber(tag.substr(4, tag.size() - 5));
        auto bytes = parseHexBytes(body);
        if (!type || !bytes) return std::nullopt;
        v.type = *type;
        v.data = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    return v;
}

std::string formatData(const HiveValue& v) {
    // The readable string forms are used only for data ending in a zero byte, since parseData
    // always adds one. A string without it goes out as hex, so it comes back unchanged.
    const bool terminated = !v.data.empty() && v.data.back() == '\0';
    // Takes off just one zero byte; any others, such as those between the parts of a REG_MULTI_SZ,
    // stay and are written as "\0".
    std::string_view text(v.data.data(), terminated ? v.data.size() - 1 : 0);
    if (terminated && v.type == REG_SZ) return "sz:" + escape(text, false);
    if (terminated && v.type == REG_EXPAND_SZ) return "expand:" + escape(text, false);
    if (terminated && v.type == REG_MULTI_SZ) return "multi:" + escape(text, false);
    // A REG_DWORD of another length falls through to hex: the bytes 1 and 2 give "hex(4):01,02".
    if (v.type == REG_DWORD && v.data.size() == 4) return "dword:" + std::to_string(dwordOf(v.data));
    std::string out = "hex(" + std::to_string(v.type) + "):";
    for (std::size_t i = 0; i < v.data.size(); ++i) {
        if (i) out += ',';
        appendHexByte(out, static_cast<unsigned char>(v.data[i]));
    }
    return out;
}

void formatValues(const HiveKey& key, std::string& out) {
    for (const auto& v : key.values) out += escape(v.name, true) + "=" + formatData(v) + "\n";
}

// Every key in tree order, walked with a stack of its own: the depth of a
// hive never reaches the depth of the call stack.
void formatKeys(const HiveKey& root, std::string& out) {
    if (!root.values.empty()) out += "[]\n";
    formatValues(root, out);
    // A key on the way down: its next subkey to visit and the length of its own path within the
    // shared `path`.
    struct Step {
        const HiveKey* key;
        std::size_t next;
        std::size_t pathLength;
    };
    std::vector<Step> stack{{&root, 0, 0}};
    std::string path;
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next == top.key->subKeys.size()) {
            stack.pop_back();
            continue;
        }
        // `next` moves on before the push below, which may move the stack's elements and leave
        // `top` dangling; `top` must not be used after it.
        const HiveKey& sub = top.key->subKeys[top.next++];
        // Cuts off what an earlier sibling left: after "A\B" the path goes back to length 1, and
        // the sibling C becomes "A\C".
        path.resize(top.pathLength);
        if (!path.empty()) path += '\\';
        path += sub.name;
        out += '[';
        // Written even for a key without values, or an empty key would be lost on the next read.
        out += path;
        out += "]\n";
        formatValues(sub, out);
        stack.push_back({&sub, 0, path.size()});
    }
}

Status lineError(std::size_t lineNo, std::string_view what) {
    return Status::Error(ERROR_BADDB, "Zeile " + std::to_string(lineNo) + ": " + std::string(what));
}

}  // namespace

// Key names are written without escapes, so a backslash would read back as a separator and a
// newline would break the line. "]" is allowed, because parseHive takes only the last one of the
// line as the end.
bool isStorableKeyName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (isControl(c) || c == '\\') return false;
    return true;
}

Status parseHive(std::string_view text, HiveTree& tree) {
    // Emptied first and filled as the lines are read: after an error the tree holds what came
    // before the bad line.
    tree = HiveTree{};
    HiveKey* current = &tree.root;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack its newline; `pos` then passes the end and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank lines and comments count as well, so the number in an error is the one an editor
        // shows, starting at 1.
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (raw.empty() || raw.front() == ';') continue;

        const auto line = cp1252Form(raw);
        if (!line) return lineError(lineNo, "kein gültiger Text (UTF-8)");
        std::string_view view(*line);

        if (view.front() == '[') {
            while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
            // Blanks after the "]" were dropped; on a value line they stay, being part of the
            // data. The size check refuses a lone "[".
            if (view.size() < 2 || view.back() != ']') return lineError(lineNo, "Schlüssel ohne ']'");
            KeyPath path = splitKeyPath(view.substr(1, view.size() - 2));
            if (path.size() > kMaxKeyDepth)
                return lineError(lineNo, "Schlüssel tiefer als " + std::to_string(kMaxKeyDepth) + " Ebenen");
            for (const auto& part : path)
                if (!isStorableKeyName(part)) return lineError(lineNo, "ungültiger Schlüsselname");
            current = &tree.create(path);
            continue;
        }
        std::size_t eq = nameEnd(view);
        if (eq == std::string_view::npos) return lineError(lineNo, "Wert ohne '='");
        auto name = unescape(view.substr(0, eq), true);
        auto value = parseData(view.substr(eq + 1));
        // One broken value fails the whole parse instead of being skipped, since a later write of
        // the tree would lose it.
        if (!name || !value) return lineError(lineNo, "ungültiger Wert");
        current->setValue(*name, value->type, value->data);
    }
    return Status::Ok();
}

std::string formatHive(const HiveTree& tree, std::string_view hiveName) {
    // Starts with ";", so parseHive skips it.
    std::string out = "; " + std::string(hiveName) + " (UTF-8)\n";
    formatKeys(tree.root, out);
    // Converted once, at the end: brackets, "=", backslashes and digits are ASCII and keep their
    // bytes in UTF-8.
    return cp1252ToUtf8(out);
}

}  // namespace bau::reg
