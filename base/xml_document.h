#pragma once
// The XML document object of the server: a file loaded into a tree of
// nodes, with the parse error of a failed load. Parsing is pugixml's; this
// object is the border where the file's encoding meets the server's texts:
// names and values come out in Windows-1252, whatever the file's encoding
// (UTF-8 or UTF-16 by byte-order mark or declaration, Windows-1252 or
// ISO-8859-1 by declaration).
//
// Invariants
// - Nothing outside the file is ever read: a document type declaration is
//   kept as a node, no DTD is fetched and no entity is expanded except the
//   five predefined ones and character references. A reference to any
//   other entity stays in the text as written ("&name;"). validateOnParse
//   is kept for the callers that set it; there is no DTD validation.
// - Load is synchronous whatever async says: when it returns True the whole
//   document is there.
// - Whitespace-only text between elements forms no node; comments and
//   processing instructions do.

#include "core/status.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bau {

// The parse error of the last Load (ErrorCode 0 after a good one).
// Positions count characters from 1 (filepos from 0, as the platform's).
struct XmlParseError {
    int32_t ErrorCode = 0;
    std::string reason;
    int32_t Line = 0;
    int32_t linepos = 0;
    int32_t filepos = 0;
    std::string srcText;
    std::string URL;
};

// Node types of the platform's document object model.
inline constexpr int16_t kXmlElement = 1;
inline constexpr int16_t kXmlText = 3;
inline constexpr int16_t kXmlCData = 4;
inline constexpr int16_t kXmlProcessingInstruction = 7;
inline constexpr int16_t kXmlComment = 8;
inline constexpr int16_t kXmlDocumentType = 10;

// A node of a loaded document; valid while the document lives and is not
// loaded again. A default node is "no node".
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : node_(node) {}

    bool isNothing() const { return !node_; }
    int16_t nodeType() const;
    // Element name, "#text", "#comment", "#cdata-section" or the target of a
    // processing instruction.
    std::string nodeName() const;
    // The text of the node and all its descendants, in document order.
    std::string text() const;
    std::vector<XmlNode> childNodes() const;
    // The attributes in document order: name and value.
    std::vector<std::pair<std::string, std::string>> attributes() const;
    // The value of the named attribute (case-sensitive); "" when absent.
    std::string getAttribute(const std::string& name) const;

    pugi::xml_node raw() const { return node_; }

private:
    pugi::xml_node node_;
};

class XmlDocument {
public:
    // Loads the file named by the server path; False with parseError() set
    // when it cannot be read or is not well-formed.
    bool Load(const std::string& path);

    const XmlParseError& parseError() const { return parseError_; }
    bool validateOnParse() const { return validateOnParse_; }
    void setValidateOnParse(bool v) { validateOnParse_ = v; }
    bool async() const { return async_; }
    void setAsync(bool v) { async_ = v; }
    // 4 (complete) after every Load, good or failed; 0 before the first.
    int32_t readyState() const { return readyState_; }

    XmlNode documentElement() const { return XmlNode(doc_.document_element()); }
    // The encoding the file declared ("" when none), for writing it back alike.
    const std::string& declaredEncoding() const { return encoding_; }
    // Writes the tree to the file in the encoding the loaded file declared
    // (UTF-8 when none; UTF-16 with a byte-order mark; Windows-1252,
    // ISO-8859-1 or US-ASCII), its declaration kept. A character the
    // encoding cannot hold is written as a character reference, and so is
    // every carriage return, which a reader would otherwise join with the
    // line feed after it.
    Status save(const std::string& path) const;
    // The same with further children of the document element after its
    // own: `appendChildren` prints each (node.print at depth 1, UTF-8) into
    // the writer it is given, so a long list never has to be held as a tree.
    Status saveAppending(const std::string& path, const std::function<void(pugi::xml_writer&)>& appendChildren);

    // The tree itself, for callers that build or write documents. Texts in
    // it are UTF-8: convert with xmlText/xmlFromServer at the border.
    pugi::xml_document& dom() { return doc_; }

private:
    pugi::xml_document doc_;
    XmlParseError parseError_;
    std::string encoding_;
    bool validateOnParse_ = true;
    bool async_ = true;
    int32_t readyState_ = 0;
};

// UTF-8 of the tree to a server text, and back.
std::string xmlText(const char* utf8);
std::string xmlFromServer(const std::string& text);

}  // namespace bau
