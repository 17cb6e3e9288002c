/*
 * Gives a print list its own document and draws the list's records into a document, its own or the
 * caller's. listDocumentBegin hands back a started print object, listLinesPrint fills it, and
 * listDocumentEnd closes and outputs it. Begin and end belong together, since the legend drawer
 * made in the first is freed in the second.
 */
#include "records/print_list_output.h"

#include "base/page_legend.h"
#include "base/print_setup.h"
#include "base/settings.h"
#include "base/strings.h"
#include "platform/printer/print_output.h"
#include "records/record_shift.h"

namespace bau {

namespace {

constexpr const char* kListFont = "Courier New";
constexpr double kListFontSize = 9;
constexpr double kHeadingFontSize = 11;
// Room a heading needs before it, and the space under it, in the print
// preview's units.
constexpr int32_t kHeadingRoom = 200;
constexpr int32_t kHeadingGap = 20;

void listFont(Paginor_4& druck) { druck.SetFont(kListFont, kListFontSize, false, false, false, false); }

void printLine(Paginor_4& druck, const std::string& text) { druck.PrintText(0, text, 1, false, -1, 0, ""); }

}  // namespace

std::shared_ptr<Paginor_4> listDocumentBegin(const std::string& titel, const std::string& beschreibung,
                                             int16_t vorschau) {
    std::shared_ptr<Paginor_4> druck = newPaginor();
    legendeAnlegen();
    const Einstellungen& e = einstellungen();
    druck->LoadHeadLayout(e.glExePf + e.glPPDruckKopfFile + ".dkf");
    druck->SelectLayout("Standard_02");
    druck->SetPlaceholders({{"<Titel1>", titel}, {"<Bez>", beschreibung}});
    legendenZustand().LegendeAktuell.clear();
    druck->setLayoutMode(0);
    PP_Einrichten(*druck, 1);
    PP_EinstellungenAnwenden(*druck, -1);
    bool begonnen = false;
    druck->StartDocument(vorschau == 0 ? -1 : 3, 1, titel, "H", 0, begonnen);
    return druck;
}

void listDocumentEnd(Paginor_4& druck, int16_t vorschau) {
    druck.EndDocument();
    if (vorschau == -1) {
        druck.ShowDocument(-1);
    } else {
        int32_t wie = -1;
        druck.PrintDocument(wie);
    }
    legendeFreigeben();
}

void listLinesPrint(Paginor_4& druck, const Kanal& kanal, int32_t anzahl, std::string& schluessel) {
    listFont(druck);
    const std::string& standardFont = einstellungen().glPPFont;
    // `anzahl` is the last record's number, not the count of lines: 1 means the header alone and
    // draws nothing, 4 draws three lines.
    for (int32_t r = 2; r <= anzahl; ++r) {
        std::string satz;
        raiseIfFailed(readRecord(kanal, r, satz), "TmpListe");
        schluessel = satz.substr(0, 6);
        const std::string text = RTrim(satz.substr(6));
        // The key is measured without its padding: "K702  " shrinks to 4 characters and is a
        // heading, "K70201" keeps 6 and is a line.
        if (RTrim(schluessel).size() <= 4) {
            int32_t unbenutzt = 0;
            druck.EnsureSpace(kHeadingRoom, unbenutzt);
            // The first line of the list starts at the top, without a gap.
            if (r != 2) druck.LineFeed(1.0);
            druck.SetFont(standardFont, kHeadingFontSize, true);
            printLine(druck, text);
            druck.MoveDown(kHeadingGap);
            // Ordinary lines set no font of their own, so without this the next one would come out
            // in the heading's font.
            druck.SetFont(kListFont, kListFontSize, false);
        } else {
            printLine(druck, text);
        }
        druck.LineFeed(1.0);
    }
}

}  // namespace bau
