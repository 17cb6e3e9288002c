// The protocol of an address import: the four result lists printed on a
// print preview of its own, without legend and without project name.

#include "exchange/address_xml.h"

#include "base/page_legend.h"
#include "base/print_setup.h"
#include "base/settings.h"
#include "platform/dialog/dialog_host.h"
#include "platform/printer/print_output.h"

#include <utility>

namespace bau {

namespace {

constexpr char kUeberschrift[] = "Protokoll über durchgeführten XML-Adressimport";
constexpr char kFrage[] =
    "Der Adressimport abgeschlossen ist abgeschlossen. Möchten Sie ein Protokoll übder die durchgeführten "
    "Tätigkeiten erhalten?";
constexpr std::string_view kTrenner = "</>";

void printList(Paginor_4& pp, const char* caption, const std::string& list) {
    if (list.empty()) return;
    pp.SetFont(std::nullopt, 14.0, true);
    pp.PrintText(0, caption, 1, true, -1, 0, std::string());
    pp.SetFont(std::nullopt, 10.0, false);
    std::string_view rest = list;
    for (std::size_t at; !rest.empty() && (at = rest.find(kTrenner)) != std::string_view::npos;) {
        pp.PrintText(50, std::string(rest.substr(0, at)), 1, true, -1, 0, std::string());
        rest.remove_prefix(at + kTrenner.size());
    }
    pp.LineFeed(1.0);
}

}  // namespace

void ImportProtokoll(const std::string& Titel, const AdressImportListen& listen) {
    if (dialogHost().messageBox(kFrage, vbYesNo | vbQuestion, Titel) != vbYes) return;
    std::shared_ptr<Paginor_4> pp = newPaginor();
    pp->setHeadHeight(0);
    pp->setLegendHeight(0);
    legendenZustand().LegendeAktuell.clear();
    // The set-up leaves the project name off this document only: the
    // user's setting holds again for the next print job.
    int16_t& drPrj = einstellungen().glDrPrj;
    const int16_t before = std::exchange(drPrj, int16_t(0));
    struct Restore {
        int16_t& setting;
        int16_t value;
        ~Restore() { setting = value; }
    } restore{drPrj, before};
    PP_Einrichten(*pp, 1);
    PP_EinstellungenAnwenden(*pp, -1);
    if (pp->StartDocument(-1, 1, kUeberschrift, "H", 0)) {
        pp->SetFont(std::nullopt, 16.0, true);
        pp->PrintText(0, kUeberschrift, 1, true, -1, 0, std::string());
        pp->DrawRule(1, 0, 0, pp->UsableWidth(), 4);
        pp->LineFeed(1.0);
        printList(*pp, "ungültige MATCH-Codes", listen.ungueltig);
        printList(*pp, "neue MATCH-Codes", listen.neu);
        printList(*pp, "akutalisierte MATCH-Codes", listen.aktualisiert);
        printList(*pp, "neue Branchen", listen.branchen);
    }
    pp->EndDocument();
    // The preview shows the finished document: its pages go to the print
    // output like every shown document's.
    if (pp->documentEnded()) writePrintOutput(pp->surface(), kUeberschrift);
}

}  // namespace bau
