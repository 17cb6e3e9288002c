// `ABSelLegendeDrucken`: the column headings of the tender book's selection
// lists ("AB_SEL01" to "AB_SEL05") and of its offer statistics ("AB_STAT").
// The selection lists begin with the key block of an offer (year, number,
// area, country); the statistics print the key closer together.

#include "legends/office_legends.h"

#include "base/legend_procedures.h"
#include "legends/layout_rows.h"

#include <unordered_map>

namespace bau {

namespace {

using namespace legenden;

// The one literal with a non-ASCII letter, as Windows-1252 bytes.
constexpr const char* kEroeffnungstermin = "Er\xF6" "ffnungstermin";  // "Eröffnungstermin"

// The key columns of the first line of every selection list.
void schluesselBlock(Paginor_4& pp) {
    // Built once, on the first call. It ends without a line feed, so the list's own captions
    // continue on this line; they start at 350, clear of "Land" at 280.
    static const Layout l = {caption(0, L, "JJ"), caption(90, L, "Nr."), caption(180, L, "Ber."),
                             caption(280, L, "Land")};
    drawLayout(pp, l, Face::Caption);
}

// "AB_SEL03"; "AB_SEL05" names three of its columns otherwise.
Layout dreiZeilen(const char* spalte5, const char* spalte10, const char* spalte15) {
    // Three heading lines: the first ends with the explicit line feed, the second with `brk` on
    // its right-aligned caption, and the third is left open. The three parameters all stand at
    // 2000, one per line from top to bottom.
    return {caption(350, L, "Bezeichnung des Bauvorhabens"), caption(1000, L, "Art der Arbeiten"),
            caption(1600, L, "Abteilung"),                   caption(2000, L, spalte5),
            lineFeed(),                                      caption(350, L, "Bauherr"),
            caption(1000, L, "Sparte"),                      caption(1600, L, "Kalkulant"),
            caption(2000, L, spalte10),                      caption(W, R, "Eigener Abgabepreis", brk),
            caption(350, L, "Ausschreiber"),                 caption(1000, L, "Art der Ausschreibung"),
            caption(1600, L, "Kategorie / Zuordnung"),       caption(2000, L, spalte15),
            caption(W, R, "Eigener Anteil")};
}

// One list's heading: whether the shared key block is drawn first, and the captions that follow
// it.
struct ABLegende {
    bool schluessel = true;
    Layout rest;
};

// The table is filled on the first call and lives until the program ends, so the reference and
// iterators into it stay valid. Its keys must match `LegendeAktuell` exactly, including case.
const std::unordered_map<std::string, ABLegende>& abLegenden() {
    static const std::unordered_map<std::string, ABLegende> t = [] {
        std::unordered_map<std::string, ABLegende> m;
        m["AB_SEL01"] = {true,
                         {caption(350, L, "Abgabetermin"), caption(625, L, "Abteilung / Kalkulant"),
                          caption(1050, L, "Bezeichnung"), caption(1900, R, "Abgabe als"),
                          caption(2225, R, "Eigener Abgabepreis"), caption(W, R, "Eigener Anteil")}};
        // The `brk` caption closes the first line; the second starts at 550, leaving the space
        // below key and date empty.
        m["AB_SEL02"] = {true,
                         {caption(350, L, "Abgabetermin"), caption(550, L, "Abteilung / Kalkulant"),
                          caption(1000, L, "Bezeichnung"), caption(1700, L, "Abgabe als"),
                          caption(1900, L, "Auftrag"), caption(2250, R, "Anteil"),
                          caption(W, R, "Eigener Abgabepreis", brk), caption(550, L, "Sachbearbeiter"),
                          caption(1000, L, "Ausschreibende Stelle"), caption(1700, L, "AS-Art"),
                          caption(1900, L, "PR-Art"), caption(2250, R, "Sparte")}};
        m["AB_SEL03"] = {true, dreiZeilen("Abgabetermin", "Abgabe als", "Auftrag")};
        m["AB_SEL04"] = {true,
                         {caption(350, L, "Abgabetermin"), caption(625, L, "Abteilung / Kalkulant"),
                          caption(1150, L, "Bezeichnung"), caption(1850, L, "Kat Zuordnung"),
                          caption(2150, L, "Abgabe als"), caption(W, R, "Eigener Preis")}};
        // At 2000 this list shows "Abgabeort", "Abgabetermin" and the opening date, where
        // "AB_SEL03" has "Abgabetermin", "Abgabe als" and "Auftrag".
        m["AB_SEL05"] = {true, dreiZeilen("Abgabeort", "Abgabetermin", kEroeffnungstermin)};
        // With `false` the shared block is skipped, because this list brings its own key captions
        // at 0, 50, 100 and 170 instead of 0, 90, 180 and 280.
        m["AB_STAT"] = {false,
                        {caption(0, L, "JJ"), caption(50, L, "Nr."), caption(100, L, "Ber."),
                         caption(170, L, "Land"), caption(350, L, "Bezeichnung"), caption(1150, L, "Abgabedatum"),
                         caption(W, R, "Angebotssumme")}};
        return m;
    }();
    return t;
}

// The variable exists only so that its initializer registers the procedure during static
// initialization; the registry must therefore already be usable at that time.
[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::ABSelLegendeDrucken, ABSelLegendeDrucken);
    return true;
}();

}  // namespace

void ABSelLegendeDrucken(PPLegendenCls& legende) {
    const std::string name = legende.zustand().LegendeAktuell;
    const auto it = abLegenden().find(name);
    // A name without an entry draws nothing and reports no error.
    if (it == abLegenden().end()) return;
    Paginor_4& pp = legende.PP();
    // The key block must come first: the three-line lists move the position down, and the key
    // captions would otherwise land on their last line.
    if (it->second.schluessel) schluesselBlock(pp);
    drawLayout(pp, it->second.rest, Face::Caption);
}

}  // namespace bau
