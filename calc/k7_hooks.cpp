// The calculation fills the hooks the bill of quantities and the resource
// classes left for their calculation sheets: load, recompute and save of
// `LVK7Zeilen` and of the four resource stores. Registered as the defaults
// of every apartment while the program starts.

#include "calc/k7_recompute.h"
#include "calc/k7_store.h"
#include "project/lv_hooks.h"
#include "project/lv_state.h"
#include "layouts/position_layout.h"
#include "resources/line_store_owner.h"
#include "resources/resource_line_hooks.h"

namespace bau {

namespace {

void lvVergessen() {
    LVK7Zeilen().anzahl = 0;
    K7Gelesen() = false;
    lineStoreOwner("LV").release();
}

void lvNeu() {
    LVK7Zeilen().neu();
    K7Gelesen() = false;
    lineStoreOwner("LV").release();
}

// Saves the loaded lines of the position in the shared record. They are
// saved only while they are the lines `KALK` loaded for that very
// position: lines of another position (or of none) keep the stored head.
void lvRechnenUndSpeichern(int32_t& kopf) {
    if (!K7Gelesen()) return;
    if (!lineStoreOwner("LV").ownedBy(lvK7Generation(), LVSatz().text(layout::LVSatz::PNr))) return;
    K7Zeilen& s = LVK7Zeilen();
    if (s.anzahl > 0) K7ZeilenRechnen(s.zeilen, s.anzahl);
    int32_t neu = kopf;
    if (K7ZeilenSpeichern(neu, s.anzahl, s.zeilen, s.bloecke, "LV", std::string(15, ' ')) == ChainResult::Complete)
        kopf = neu;
}

void ressourceLaden(char art, int32_t kopf, const std::string& schluessel) {
    K7Zeilen& s = k7Speicher(art);
    (void)K7ZeilenLaden(kopf, s.anzahl, s.zeilen, s.bloecke, std::string(1, art), schluessel);
    s.aktuell = 0;
}

void ressourceRechnen(char art) {
    K7Zeilen& s = k7Speicher(art);
    K7ZeilenRechnen(s.zeilen, s.anzahl);
}

bool ressourceSpeichern(char art, const std::string& schluessel, int32_t& kopf) {
    K7Zeilen& s = k7Speicher(art);
    int32_t neu = kopf;
    if (K7ZeilenSpeichern(neu, s.anzahl, s.zeilen, s.bloecke, std::string(1, art), schluessel) !=
        ChainResult::Complete)
        return false;
    kopf = neu;
    return true;
}

[[maybe_unused]] const bool gHooksGesetzt = [] {
    LVHooks& lv = lvHookDefaults();
    lv.k7TabelleLeeren = lvNeu;
    lv.k7ZeilenVergessen = lvVergessen;
    lv.k7ZeilenAnzahl = [] { return LVK7Zeilen().anzahl; };
    lv.k7Gelesen = [] { return K7Gelesen(); };
    lv.k7RechnenUndSpeichern = lvRechnenUndSpeichern;
    setResourceLineHookDefaults({ressourceLaden, ressourceRechnen, ressourceSpeichern,
                                 [](char art) { k7Speicher(art).neu(); }});
    return true;
}();

}  // namespace

}  // namespace bau
