// `SiGeLegendeDrucken`: the column headings of the safety and health plan
// and of the works on installations and building parts. Some captions have
// two forms: the suite's safety-plan program ("QV4SG_40") prints the first,
// every other program (this server: "QV4_4") the second.

#include "legends/office_legends.h"

#include "base/legend_procedures.h"
#include "base/settings.h"
#include "legends/layout_rows.h"
#include "platform/utility/text_ops.h"

#include <array>
#include <unordered_map>

namespace bau {

namespace {

using namespace legenden;

// The literal captions, in one place; umlauts and ß as Windows-1252 bytes.
namespace wort {
constexpr const char* kAnlageArbeiten = "Anlage/Bauteil  Art der Arbeiten";  // two blanks
// A hex escape takes in every hex digit that follows it. These words go on with h, n or u, which
// ends the escape; a word with a to f or a digit after the umlaut would need its literal split
// there.
constexpr const char* kGefaehrdung = "Gef\xE4hrdung";                         // "Gefährdung"
constexpr const char* kGefaehrdungen = "Gef\xE4hrdungen";
constexpr const char* kPlaene = "Pl\xE4ne";                                   // "Pläne"
constexpr const char* kHaeufigkeit = "H\xE4ufigkeit";                         // "Häufigkeit"
constexpr const char* kMassnahme = "Ma\xDFnahme";                             // "Maßnahme"
constexpr const char* kMassnahmen = "Ma\xDFnahmen";
constexpr const char* kLeistungGewerk = "Leistung/Gewerk / Gef\xE4hrdung / Ma\xDFnahme";
constexpr const char* kZustaendigkeit = "Zust\xE4ndigkeit";                   // "Zuständigkeit"
constexpr const char* kAenderung = "\xC4nderungsvermerk";                     // "Änderungsvermerk"
constexpr const char* kAenderungErweitert = "erweiterter \xC4nderungsvermerk";
}  // namespace wort

constexpr const char* kSiGeProgramm = "QV4SG_40";

// The heading of one name for one program (0 other programs, 1 the safety-plan program).
using Ueberschrift = std::array<Layout, 2>;

// Fills both places with the same layout, so the drawing code can index by program without asking
// whether a name has two forms.
Ueberschrift beide(const Layout& l) { return {l, l}; }

// The order of the returned pair is the index order of Ueberschrift: "Gemeinsamk." goes to the
// other programs, "Koord." to the safety-plan program. The lambda's arguments point to literals,
// which live as long as the program, so the layouts can stay in the static table.
Ueberschrift siGe02() {
    auto l = [](const char* koord, const char* auftrag) {
        return Layout{caption(0, L, "Leistungen/Gewerke"), caption(400, L, wort::kGefaehrdungen),
                      caption(800, L, wort::kMassnahmen),  caption(1200, L, koord),
                      caption(1400, L, "Text/Regelwerke"), caption(1800, L, "LV Positionen"),
                      caption(2100, L, wort::kPlaene),     caption(2300, L, auftrag)};
    };
    return {l("Gemeinsamk.", wort::kZustaendigkeit), l("Koord.", "Auftrag im Gewerk.")};
}

// Only the caption at 1100 depends on the program. "Positionen" stands in a second row at 250,
// under the measure.
Ueberschrift siGe03() {
    auto l = [](const char* gewerk) {
        return Layout{caption(0, L, "Nummer"), caption(250, L, wort::kMassnahme), caption(1100, L, gewerk),
                      lineFeed(), caption(250, L, "Positionen")};
    };
    return {l(wort::kZustaendigkeit), l("Gewerk")};
}

Ueberschrift siGe05() {
    auto l = [](const char* koord, const char* auftrag) {
        return Layout{caption(0, L, "Leistungen/Gewerke"), caption(650, L, wort::kGefaehrdungen),
                      caption(1300, L, wort::kMassnahmen), caption(1950, L, koord), caption(2250, L, auftrag)};
    };
    return {l("Gemeinsamkeit", wort::kZustaendigkeit), l("Koord.", "Auftrag im Gewerk")};
}

struct SiGeLegende {
    Ueberschrift kopf;
    // The parameter line of "…_1": 0 none, 1 on the line "Ende" stands on,
    // 2 on a line of its own.
    int parameterZeile = 0;
};

// Built once on the first call and constant afterwards, so it holds the forms for both programs
// and the choice is left to each drawing. Entries without a second value get parameterZeile 0.
const std::unordered_map<std::string, SiGeLegende>& siGeLegenden() {
    static const std::unordered_map<std::string, SiGeLegende> t = [] {
        std::unordered_map<std::string, SiGeLegende> m;
        m["Leg_Sp_Ar_01"] = {beide({caption(0, L, "Nummer"), caption(250, L, wort::kAnlageArbeiten)})};
        m["Leg_Sp_Ar_02"] = {beide({caption(0, L, "Anlage / Bauteil"), caption(550, L, "Arbeiten"),
                                    caption(1100, L, wort::kGefaehrdung), caption(1450, L, "Sicherheitstechnische"),
                                    caption(1800, L, wort::kPlaene), caption(2000, L, "LV Positionen"),
                                    caption(2200, L, "Hinweis"), lineFeed(), caption(400, L, "Art"),
                                    caption(750, L, wort::kHaeufigkeit), caption(1450, L, "Einrichtung")})};
        m["Leg_Si_Ge_01"] = {beide({caption(0, L, "Nummer"), caption(250, L, wort::kLeistungGewerk),
                                    caption(1100, L, "Koord."), caption(1280, L, "Gewerk"),
                                    caption(1550, L, "Baubeg."), caption(W, R, "Baudauer")})};
        // "Beginn" and "Ende" both end at W; the break between them puts "Ende" in the second row.
        // That row is free on the left, so the parameters at 250, 700 and 1150 can share it, hence
        // the 1.
        m["Leg_Si_Ge_01_1"] = {beide({caption(0, L, "Nummer"), caption(250, L, wort::kLeistungGewerk),
                                      caption(960, L, "Gemeinsamkeit"), caption(1170, L, wort::kZustaendigkeit),
                                      caption(1600, R, "Dauer"), caption(W, R, "Beginn", brk),
                                      caption(W, R, "Ende")}),
                               1};
        m["Leg_Si_Ge_02"] = {siGe02()};
        m["Leg_Si_Ge_03"] = {siGe03()};
        m["Leg_Si_Ge_04"] = {beide({caption(0, L, "Nummer"), caption(250, L, wort::kLeistungGewerk),
                                    caption(1100, L, "Koord."), caption(1280, L, "Gewerk")})};
        // This heading is a single open row with a caption already at 250, where parameter 1 also
        // starts. The 2 asks for the line feed that keeps them from overprinting.
        m["Leg_Si_Ge_04_1"] = {beide({caption(0, L, "Nummer"), caption(250, L, wort::kLeistungGewerk),
                                      caption(960, L, "Gemeinsa."), caption(1130, L, wort::kZustaendigkeit)}),
                               2};
        m["Leg_Si_Ge_05"] = {siGe05()};
        m["Leg_Si_Ge_06"] = {beide({caption(0, L, "Index"), caption(80, L, "Datum"), caption(300, L, "Bearbeiter"),
                                    lineFeed(), caption(300, L, wort::kAenderung), lineFeed(),
                                    caption(300, L, wort::kAenderungErweitert)})};
        return m;
    }();
    return t;
}

// Parameters 1 to 3 on one line, when 1 or 2 holds more than blanks;
// printed as they are, blanks kept.
void parameterZeile(PPLegendenCls& legende, bool eigeneZeile) {
    const auto& par = legende.zustand().LegendePar;
    const std::string p1 = par[1].toString();
    const std::string p2 = par[2].toString();
    // Trimming serves the test only. Parameter 3 does not count: if it alone is filled, nothing is
    // printed. Returning before the line feed also means that blank parameters add no empty line
    // to the heading.
    if (util::QPTrim(p1).empty() && util::QPTrim(p2).empty()) return;
    Paginor_4& pp = legende.PP();
    if (eigeneZeile) pp.AdvanceLines(1.0);
    // Each parameter has its own fixed x, so a blank first one does not shift the second.
    pp.PrintCaption(250, p1, L, false, -1, 0, std::string());
    pp.PrintCaption(700, p2, L, false, -1, 0, std::string());
    pp.PrintCaption(1150, par[3].toString(), L, false, -1, 0, std::string());
}

// The initialiser runs for its side effect, entering the procedure in the table at load time; the
// variable itself is not read.
[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::SiGeLegendeDrucken, SiGeLegendeDrucken);
    return true;
}();

}  // namespace

// An unknown name returns before anything is drawn. For "Leg_Si_Ge_04_1" under "QV4_4" the path
// is: kopf[0] is drawn, then parameterZeile runs with eigeneZeile true.
void SiGeLegendeDrucken(PPLegendenCls& legende) {
    const std::string name = legende.zustand().LegendeAktuell;
    const auto& t = siGeLegenden();
    const auto it = t.find(name);
    if (it == t.end()) return;
    // Read on every call, so a changed product code takes effect with the next heading without
    // rebuilding the table.
    const bool siGeProgramm = einstellungen().glProduktCode == kSiGeProgramm;
    drawLayout(legende.PP(), it->second.kopf[siGeProgramm ? 1 : 0], Face::Caption);
    // Has to follow the heading, because the parameter line starts from the row where the heading
    // stopped.
    if (it->second.parameterZeile != 0) parameterZeile(legende, it->second.parameterZeile == 2);
}

}  // namespace bau
