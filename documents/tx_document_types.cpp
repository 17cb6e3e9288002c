// The document types of the text server and the controller's operations on
// them: file-dialog filters, the per-type getters, the type test and the
// presets a type sets on the server.

#include "documents/tx_controller.h"

#include "base/settings.h"
#include "platform/dialog/dialog_host.h"
#include "platform/textservice/textdienst.h"

#include <array>

namespace bau {

namespace {

// The type code of 4096 is the Long FFFF8011, handed to the server as such.
constexpr std::array<DokumentArt, 13> kDokumentArten{{
    {1, 19, ".DBLV", 24310, false, false, false, 0, 3},
    {2, 21, ".DBRE", 24315, false, false, false, 0, 3},
    {4, 57, ".ATV", 24250, true, true, false, 2048, 65536},
    {8, 27, ".ATD", 24245, false, false, false, 0, 3},
    {16, 72, ".SGTD", 24320, false, false, false, 0, 3},
    {32, 137, ".BspProt", 26325, true, false, false, 2880, 3},
    {64, 299, ".SbDrVo", 26320, true, false, false, 576, 3},
    {128, 544, ".AdDrVo", 26345, true, false, false, 2624, 3},
    {256, 1064, ".EtDrVo", 25685, true, false, false, 2624, 3},
    {512, 6176, ".QV4KMA", 26330, true, false, false, 2624, 3},
    {1024, 10272, ".QV4KMR", 26335, true, false, false, 2624, 3},
    {2048, 18464, ".QV4KMZ", 26340, true, false, false, 2624, 3},
    {4096, -32751, ".RKF", 28475, true, true, true, 2880, 3},
}};

constexpr int32_t kMbOkWarnung = 48;  // OK button, warning icon

std::string description(const DokumentArt& a) { return textdienst().GetText(a.descriptionText, 0, 0); }

// Builds one "description (ext)|*ext" pair; for known document 8 it ends in "(.ATD)|*.ATD". The
// row pointer is used untested, so only bits present in the table may be passed.
std::string filterEntry(int32_t knownDocument) {
    const DokumentArt& a = *dokumentArtOfBit(knownDocument);
    return description(a) + " (" + a.extension + ")|*" + a.extension;
}

}  // namespace

// Compares the whole value, not single bits: 4 finds the ".ATV" row, while a combination such as 3
// finds none. The pointer leads into the constant table, so it stays valid and is not to be freed.
const DokumentArt* dokumentArtOfBit(int32_t knownDocument) {
    for (const DokumentArt& a : kDokumentArten)
        if (a.knownDocument == knownDocument) return &a;
    return nullptr;
}

// Gives a usable row for every code; `found` tells a real match from the fallback. Code 27 and
// code 0 both return the ".ATD" row, the first with true, the second with false. The fallback
// relies on the table keeping its row for bit 8.
const DokumentArt& dokumentArtOfCode(int32_t typeCode, bool& found) {
    for (const DokumentArt& a : kDokumentArten)
        if (a.typeCode == typeCode) {
            found = true;
            return a;
        }
    found = false;
    return *dokumentArtOfBit(8);
}

// The bits of `Which` are not the known-document bits throughout: 1 selects row 8 and 8 selects
// row 16, while 2, 4 and 4096 select the rows of the same number. `Which` = 7 lists ".ATD",
// ".DBRE" and ".ATV" in that order.
std::string TXAllgCls::GetFileFilters(int32_t& Which) {
    std::string list;
    if (Which & 1) list = filterEntry(8);
    if (Which & 8) list = filterEntry(16);
    if (Which & 2) list += "|" + filterEntry(2);
    if (Which & 4) list += "|" + filterEntry(4);
    if (Which & 4096) list += "|" + filterEntry(4096);
    return list;
}

// The 0 for an unlisted value is also the one code `IsDocTypeValid` rejects.
int32_t TXAllgCls::GetFileTypeForKnownDocument(int32_t KnownDocument) {
    const DokumentArt* a = dokumentArtOfBit(KnownDocument);
    return a ? a->typeCode : 0;
}

std::string TXAllgCls::GetFileDescForKnownDocument(int32_t KnownDocument) {
    const DokumentArt* a = dokumentArtOfBit(KnownDocument);
    return a ? description(*a) : std::string();
}

std::string TXAllgCls::GetFileExtensionForKnownDocument(int32_t KnownDocument) {
    const DokumentArt* a = dokumentArtOfBit(KnownDocument);
    return a ? std::string(a->extension) : std::string();
}

// The table is not searched: a nonzero code passes even if no row has it. The flag decides only
// about the message box, not about the result.
bool TXAllgCls::IsDocTypeValid(int32_t lDocType, bool bShowErrorMsg) {
    if (lDocType != 0) return true;
    if (bShowErrorMsg) {
        Textdienst& t = textdienst();
        const std::string crlf = "\r\n";
        const std::string title = t.GetText(780, 0, 0);
        const std::string text = t.GetText(28500, 0, 0) + crlf + crlf + t.GetText(28501, 0, 0) + crlf +
                                 t.GetText(28502, 0, 0) + crlf + t.GetText(28503, 0, 0) + crlf +
                                 t.GetText(28504, 0, 0);
        dialogHost().messageBox(text, kMbOkWarnung, title);
    }
    return false;
}

// Sets the server up in two parts: presets for the rows that have them, then type, description,
// extension and format for any code. Callers that want their own menu bits or address fields kept
// must set them after this call.
void TXAllgCls::ApplyDocumentType(int32_t typeCode, Skriptor_4* server) {
    if (!server) return;
    bool found = false;
    const DokumentArt& a = dokumentArtOfCode(typeCode, found);
    // For an unknown code `a` is the fallback row, so `found` keeps that row's presets from being
    // applied to a foreign type.
    const bool preset = found && a.hasPreset;
    // Without a preset the directory, flags, address fields and hidden menu items stay as the
    // server has them.
    if (preset) {
        server->setDefaultDir(einstellungen().glDocVorlPf);
        server->setPresetFlag1(a.preset1);
        server->setAddressFields(false);
        server->setPresetFlag2(a.preset2);
        server->setInvisibleMenuItems(a.hiddenMenuItems);
    }
    const std::string desc = description(a);
    // The code as given, not `a.typeCode`: an unknown code keeps its own bits, by which
    // `GetFelder` later selects the groups, while its description, extension and format are those
    // of ".ATD".
    server->setDocumentType(typeCode);
    server->setDocTypeDesc(desc);
    server->setFormatDesc(1, desc);
    server->setFormatExt(1, a.extension);
    server->setDefaultFormat(a.format);
    server->setFormatOption(2, "False");
}

}  // namespace bau
