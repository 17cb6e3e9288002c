// Writing a document back in the encoding its file declared.

#include "base/file_text.h"
#include "base/xml_document.h"
#include "platform/codepage/codepage.h"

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

// Receives pugixml's UTF-8 output piece by piece and appends it in the
// target encoding; a character split between two pieces waits for the next.
class EncodingWriter : public pugi::xml_writer {
public:
    explicit EncodingWriter(Target t) : target_(t) {
        if (t == Target::Utf16) out_ = "\xFF\xFE";
    }

    void write(const void* data, size_t size) override {
        std::string_view piece(static_cast<const char*>(data), size);
        if (!pending_.empty()) {
            pending_.append(piece);
            piece = pending_;
        }
        std::size_t done = target_ == Target::Utf8 ? copyUtf8(piece) : recode(piece);
        std::string rest(piece.substr(done));
        pending_ = std::move(rest);
    }

    std::string take() { return std::move(out_); }

private:
    // UTF-8 stays as it is; only carriage returns become references.
    std::size_t copyUtf8(std::string_view s) {
        for (std::size_t i = 0; i < s.size();) {
            std::size_t cr = s.find('\r', i);
            if (cr == std::string_view::npos) cr = s.size();
            out_.append(s.data() + i, cr - i);
            if (cr < s.size()) out_ += "&#13;";
            i = cr + 1;
        }
        return s.size();
    }

    std::size_t recode(std::string_view s) {
        std::size_t i = 0;
        while (i < s.size()) {
            // Runs of ASCII, the bulk of every file, are the same in each
            // target but UTF-16.
            if (target_ != Target::Utf16) {
                std::size_t run = i;
                while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80 && s[run] != '\r') ++run;
                out_.append(s.data() + i, run - i);
                i = run;
                if (i == s.size()) break;
            }
            const auto lead = static_cast<unsigned char>(s[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (i + length > s.size()) break;  // the rest comes with the next piece
            std::size_t at = i;
            put(nextCodePoint(s, at));
            i = at;
        }
        return i;
    }

    void put(char32_t cp) {
        if (cp == U'\r') return reference(cp);
        switch (target_) {
            case Target::Utf8: appendUtf8(out_, cp); return;
            case Target::Utf16: appendUtf16(out_, cp); return;
            case Target::Ascii: return cp < 0x80 ? void(out_ += char(cp)) : reference(cp);
            case Target::Latin1: return cp < 0x100 ? void(out_ += char(cp)) : reference(cp);
            case Target::Cp1252: {
                bool mapped = false;
                const unsigned char byte = unicodeToCp1252(cp, &mapped);
                return mapped ? void(out_ += char(byte)) : reference(cp);
            }
        }
    }

    void reference(char32_t cp) {
        const std::string r = "&#" + std::to_string(uint32_t(cp)) + ";";
        if (target_ != Target::Utf16) {
            out_ += r;
            return;
        }
        for (char c : r) appendUtf16(out_, char32_t(c));
    }

    Target target_;
    std::string out_, pending_;
};

constexpr unsigned kFormat = pugi::format_indent | pugi::format_no_declaration;
constexpr char kMark[] = "bauserver-children";

struct StringWriter : pugi::xml_writer {
    explicit StringWriter(std::string& s) : out(s) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    std::string& out;
};

}  // namespace

Status XmlDocument::save(const std::string& path) const {
    EncodingWriter writer(targetOf(encoding_));
    // The declaration is the tree's own node (kept from the template), so
    // pugixml adds none; its encoding names what follows.
    doc_.save(writer, "\t", kFormat, pugi::encoding_utf8);
    return writeWholeFile(path, writer.take());
}

Status XmlDocument::saveAppending(const std::string& path,
                                  const std::function<void(pugi::xml_writer&)>& appendChildren) {
    pugi::xml_node root = doc_.document_element();
    if (!root) return save(path);
    // The document is printed once with a mark where the children go; the
    // children are printed in its place.
    pugi::xml_node mark = root.append_child(pugi::node_pi);
    mark.set_name(kMark);
    std::string text;
    StringWriter into(text);
    doc_.save(into, "\t", kFormat, pugi::encoding_utf8);
    root.remove_child(mark);
    const std::string markText = std::string("<?") + kMark + "?>";
    const std::size_t at = text.find(markText);
    if (at == std::string::npos) return save(path);
    std::size_t lineStart = text.rfind('\n', at);
    lineStart = lineStart == std::string::npos ? at : lineStart + 1;
    std::size_t lineEnd = at + markText.size();
    if (lineEnd < text.size() && text[lineEnd] == '\n') ++lineEnd;
    EncodingWriter writer(targetOf(encoding_));
    writer.write(text.data(), lineStart);
    appendChildren(writer);
    writer.write(text.data() + lineEnd, text.size() - lineEnd);
    return writeWholeFile(path, writer.take());
}

}  // namespace bau
