#pragma once
// The printing half of the temporary print list: its own document set up
// and finished, and the lines drawn into a document.

#include "records/channels.h"
#include "platform/printer/paginor.h"

#include <cstdint>
#include <string>

namespace bau {

// A new print object for a list of its own, set up and begun; the legend
// drawer is made (without the print object, so it draws nothing).
std::shared_ptr<Paginor_4> listDocumentBegin(const std::string& titel, const std::string& beschreibung,
                                             int16_t vorschau);
// Ends and outputs the list's own document, then drops the legend drawer.
void listDocumentEnd(Paginor_4& druck, int16_t vorschau);
// Draws records 2 to `anzahl` of the open list: headings bold in the
// standard print font, lines in Courier New 9. `schluessel` gets each
// record's key as it goes.
void listLinesPrint(Paginor_4& druck, const Kanal& kanal, int32_t anzahl, std::string& schluessel);

}  // namespace bau
