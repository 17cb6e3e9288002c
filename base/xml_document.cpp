/*
 * Loads an XML file into a pugixml tree and hands out its nodes with names and values in
 * Windows-1252. Load reads the bytes, converts them to UTF-8, parses them and then checks the top
 * level; a step that fails fills the parse error and ends the load. Inside, the text stays UTF-8,
 * and offsets into it are turned into line and character positions for the error. Nodes are
 * handles into the document's tree, so a new Load makes those handed out earlier invalid.
 */
#include "base/xml_document.h"

#include "base/file_text.h"
#include "platform/codepage/codepage.h"

#include <algorithm>
#include <string_view>

namespace bau {

namespace {

// The error numbers of a failed load, in the platform's range of parser
// errors; the low byte tells the kind.
constexpr int32_t kXmlErrorBase = static_cast<int32_t>(0xC00CE500u);
// A parser failure is reported as the base plus the small pugixml status number, so the numbers of
// Load's own failures start at 0x80 to stay apart from them.
constexpr int32_t kFileError = kXmlErrorBase + 0x80;
constexpr int32_t kEncodingError = kXmlErrorBase + 0x81;
constexpr int32_t kDocumentLevelError = kXmlErrorBase + 0x82;

const char* reasonOf(pugi::xml_parse_status s) {
    switch (s) {
        case pugi::status_out_of_memory: return "Nicht genug Speicher für das Dokument.";
        case pugi::status_unrecognized_tag: return "Ungültiges Zeichen nach '<'.";
        case pugi::status_bad_pi: return "Fehlerhafte Verarbeitungsanweisung oder Deklaration.";
        case pugi::status_bad_comment: return "Fehlerhafter Kommentar.";
        case pugi::status_bad_cdata: return "Fehlerhafter CDATA-Abschnitt.";
        case pugi::status_bad_doctype: return "Fehlerhafte Dokumenttyp-Deklaration.";
        case pugi::status_bad_pcdata: return "Fehlerhafter Text.";
        case pugi::status_bad_start_element: return "Fehlerhaftes Start-Tag.";
        case pugi::status_bad_attribute: return "Fehlerhaftes Attribut.";
        case pugi::status_bad_end_element: return "Fehlerhaftes End-Tag.";
        case pugi::status_end_element_mismatch: return "Das End-Tag passt nicht zum Start-Tag.";
        case pugi::status_append_invalid_root: return "Ungültiger Knoten auf oberster Ebene.";
        case pugi::status_no_document_element: return "Das Dokument hat kein Wurzelelement.";
        default: return "Das Dokument ist nicht wohlgeformt.";
    }
}

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The encoding named in the XML declaration at the start of the bytes.
std::string declaredEncoding(std::string_view bytes) {
    // The declaration counts only at the very first byte, so a byte-order mark has to be removed
    // before the call.
    if (bytes.substr(0, 5) != "<?xml") return {};
    // Cutting at the end of the declaration keeps the word "encoding" in the document's content
    // from being found.
    std::string_view decl = bytes.substr(0, bytes.find("?>"));
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos) return {};
    // The value ends at the same kind of quote that opened it, so both encoding="latin1" and
    // encoding='latin1' give latin1.
    std::size_t end = decl.find(decl[q], q + 1);
    if (end == std::string_view::npos) return {};
    return std::string(decl.substr(q + 1, end - q - 1));
}


// UTF-16 after its byte-order mark to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](std::size_t i) -> char32_t {
        auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    // Starts behind the two bytes of the byte-order mark; an odd byte at the end is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i then passes over the second unit.
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

// The file's bytes as UTF-8 for the parser; false for an encoding this
// server does not read.
bool toUtf8(const std::string& bytes, std::string& utf8, std::string& encoding) {
    std::string_view b = bytes;
    // A UTF-16 mark decides the conversion whatever the declaration names; the declared name is
    // then just recorded.
    if (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF") {
        utf8 = utf16ToUtf8(b, b[0] == '\xFE');
        encoding = declaredEncoding(utf8);
        return true;
    }
    if (b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
    encoding = declaredEncoding(b);
    const std::string e = lowerAscii(encoding);
    // Without a declared encoding the bytes count as UTF-8, the default of XML.
    if (e.empty() || e == "utf-8" || e == "utf8") {
        utf8 = std::string(b);
        return true;
    }
    // ISO-8859-1 files are read as Windows-1252, of which it is a subset in
    // every printable character.
    if (e == "windows-1252" || e == "cp1252" || e == "iso-8859-1" || e == "iso_8859-1" || e == "latin1" ||
        e == "us-ascii" || e == "ascii") {
        utf8 = cp1252ToUtf8(b);
        return true;
    }
    // The text stays untouched here, but the encoding is already set, and Load puts it into the
    // error message.
    return false;
}

// Line, position in the line and position in the file of a byte offset of
// the UTF-8 text, each counted in characters; and the text of that line.
void locate(std::string_view utf8, std::size_t offset, XmlParseError& e) {
    offset = std::min(offset, utf8.size());
    int32_t line = 1, column = 0, chars = 0;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;  // inside a character
        ++chars;
        if (c == '\n') {
            ++line;
            column = 0;
            lineStart = i + 1;
        } else {
            ++column;
        }
    }
    e.Line = line;
    e.linepos = column + 1;
    e.filepos = chars;
    // The search starts at the line's beginning and may run past the offset, so the error shows
    // the whole line.
    std::size_t lineEnd = utf8.find('\n', lineStart);
    std::string_view src = utf8.substr(lineStart, lineEnd == std::string_view::npos ? utf8.npos : lineEnd - lineStart);
    if (!src.empty() && src.back() == '\r') src.remove_suffix(1);
    e.srcText = utf8ToCp1252(src);
}

// The parser reads the top level as a fragment, so that nothing there goes
// unseen; a document has exactly one root element and only markup beside it.
// The offset of the first node out of place, -1 when there is none.
std::ptrdiff_t strayTopNode(const pugi::xml_document& doc) {
    int elements = 0;
    for (pugi::xml_node n : doc.children()) {
        // Blanks and line breaks between top-level nodes do not get here, because the parser drops
        // text of white space alone under the flags Load uses.
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) return n.offset_debug();
        if (n.type() == pugi::node_element && ++elements > 1) return n.offset_debug();
    }
    // Without any root element there is no node to point at, so offset 0 reports the start of the
    // text.
    return elements == 1 ? -1 : 0;
}

}  // namespace

// ---- nodes ---------------------------------------------------------------

std::string xmlText(const char* utf8) { return utf8ToCp1252(utf8 ? utf8 : ""); }
std::string xmlFromServer(const std::string& text) { return cp1252ToUtf8(text); }

int16_t XmlNode::nodeType() const {
    switch (node_.type()) {
        case pugi::node_element: return kXmlElement;
        case pugi::node_pcdata: return kXmlText;
        case pugi::node_cdata: return kXmlCData;
        case pugi::node_pi:
        // The XML declaration is reported as a processing instruction. The document node and an
        // empty handle fall to 0.
        case pugi::node_declaration: return kXmlProcessingInstruction;
        case pugi::node_comment: return kXmlComment;
        case pugi::node_doctype: return kXmlDocumentType;
        default: return 0;
    }
}

std::string XmlNode::nodeName() const {
    switch (node_.type()) {
        case pugi::node_pcdata: return "#text";
        case pugi::node_cdata: return "#cdata-section";
        case pugi::node_comment: return "#comment";
        // The parser keeps the whole declaration as one value, and the name is its first word. A
        // bracket ends it too, so "note[..." gives "note".
        case pugi::node_doctype: {
            std::string_view v = node_.value();
            std::size_t start = v.find_first_not_of(" \t\r\n");
            if (start == std::string_view::npos) return {};
            std::size_t end = v.find_first_of(" \t\r\n[", start);
            return xmlText(std::string(v.substr(start, end == v.npos ? v.npos : end - start)).c_str());
        }
        default: return xmlText(node_.name());
    }
}

// Collects the text and CDATA below an element in document order, walking the tree without
// recursion. For <a>x<b>y</b>z</a> the result is "xyz": after y the walk climbs to b and goes on
// to z, and after z it climbs to a and ends. Climbing stops at the starting node, so its siblings
// are not visited. Other node kinds return their own value.
std::string XmlNode::text() const {
    if (node_.type() != pugi::node_element && node_.type() != pugi::node_document) return xmlText(node_.value());
    std::string utf8;
    for (pugi::xml_node n = node_.first_child(); n && n != node_; ) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) utf8 += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != node_ && !n.next_sibling()) n = n.parent();
        if (n != node_) n = n.next_sibling();
    }
    return xmlText(utf8.c_str());
}

std::vector<XmlNode> XmlNode::childNodes() const {
    std::vector<XmlNode> nodes;
    for (pugi::xml_node n : node_.children()) nodes.emplace_back(n);
    return nodes;
}

std::vector<std::pair<std::string, std::string>> XmlNode::attributes() const {
    std::vector<std::pair<std::string, std::string>> list;
    for (pugi::xml_attribute a : node_.attributes()) list.emplace_back(xmlText(a.name()), xmlText(a.value()));
    return list;
}

// An attribute that is absent gives the same empty text as one with an empty value.
std::string XmlNode::getAttribute(const std::string& name) const {
    return xmlText(node_.attribute(xmlFromServer(name).c_str()).value());
}

// ---- the document --------------------------------------------------------

bool XmlDocument::Load(const std::string& path) {
    // Everything from an earlier load is cleared first, so a failed load leaves neither the old
    // tree nor an old error.
    doc_.reset();
    encoding_.clear();
    parseError_ = XmlParseError{};
    parseError_.URL = path;
    readyState_ = 4;

    std::string bytes, utf8;
    if (Status s = readWholeFile(path, bytes); !s) {
        parseError_.ErrorCode = kFileError;
        parseError_.reason = "Die Datei kann nicht gelesen werden: " + errorText(s.code);
        return false;
    }
    if (!toUtf8(bytes, utf8, encoding_)) {
        parseError_.ErrorCode = kEncodingError;
        parseError_.reason = "Der Zeichensatz \"" + encoding_ + "\" wird nicht unterstützt.";
        locate(utf8, 0, parseError_);
        return false;
    }
    // By default the parser leaves out comments, processing instructions, the declaration and the
    // document type; the extra flags keep them as nodes for nodeType and nodeName.
    constexpr unsigned kFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                pugi::parse_declaration | pugi::parse_doctype | pugi::parse_fragment;
    // The encoding is fixed because the text has been converted already, whatever its declaration
    // still says. The parser works on its own copy, so utf8 stays intact for locate.
    pugi::xml_parse_result r = doc_.load_buffer(utf8.data(), utf8.size(), kFlags, pugi::encoding_utf8);
    if (!r) {
        // A mismatched end tag, status 14, becomes 0xC00CE50E.
        parseError_.ErrorCode = kXmlErrorBase + static_cast<int32_t>(r.status);
        parseError_.reason = reasonOf(r.status);
        locate(utf8, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, r.offset)), parseError_);
        // pugixml keeps the part of the tree it had built before the error, so it is dropped here.
        doc_.reset();
        return false;
    }
    // The check reads its offsets from the tree, so it has to run before the reset below.
    if (std::ptrdiff_t stray = strayTopNode(doc_); stray >= 0) {
        parseError_.ErrorCode = kDocumentLevelError;
        parseError_.reason = "Das Dokument braucht genau ein Wurzelelement und keinen Text daneben.";
        locate(utf8, static_cast<std::size_t>(stray), parseError_);
        doc_.reset();
        return false;
    }
    return true;
}

}  // namespace bau
