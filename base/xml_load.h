#pragma once
// Loading an XML file for the server's importers, with the parser's
// complaint shown to the user when the file is broken.

#include "base/variant.h"
#include "base/xml_document.h"

#include <string>

namespace bau {

// Loads the file into the document, synchronously, so the caller can read
// the document element as soon as this returns True. On failure shows the
// parse error in a message box (OK only, six lines: number and reason,
// line, position in the line, position in the file, source text, URL) and
// returns False. Raises nothing of its own.
Variant XML_Laden(XmlDocument& Dokument, const std::string& Pfad);

// The six lines of the box, each ended by CR LF.
std::string xmlParseErrorText(const XmlParseError& e);

}  // namespace bau
