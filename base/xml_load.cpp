#include "base/xml_load.h"

#include "base/settings.h"
#include "platform/dialog/dialog_host.h"

namespace bau {

std::string xmlParseErrorText(const XmlParseError& e) {
    return "Error #: " + std::to_string(e.ErrorCode) + ": " + e.reason + "\r\n" +
           "Zeile #: " + std::to_string(e.Line) + "\r\n" +
           "Position in Zeile: " + std::to_string(e.linepos) + "\r\n" +
           "Position In File: " + std::to_string(e.filepos) + "\r\n" +
           "Source Text: " + e.srcText + "\r\n" +
           "Document URL: " + e.URL + "\r\n";
}

Variant XML_Laden(XmlDocument& Dokument, const std::string& Pfad) {
    Dokument.setValidateOnParse(true);
    // The importers read the document element right after a True: the load
    // must be complete by then.
    Dokument.setAsync(false);
    if (Dokument.Load(Pfad)) return Variant(true);
    (void)dialogHost().messageBox(xmlParseErrorText(Dokument.parseError()), vbOKOnly, einstellungen().glAppTitel);
    return Variant(false);
}

}  // namespace bau
