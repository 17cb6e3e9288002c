// The dispatch of the legend frame: which drawing procedure draws which
// legend. The rows are compared in their order and the first row holding
// the name decides; names are compared exactly (case-sensitive).

#include "base/legend_procedures.h"
#include "base/page_legend.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace bau {

// Repeated here because page_legend.h does not carry it; page_legend.cpp declares the same
// signature for its call in PP_EndPage, so a change must be made in both places and in the
// definition below.
bool legendeVerteilen(PPLegendenCls& legende, const std::string& name);

namespace {

using P = LegendenProzedur;

// One row of the table: any of the names runs all of the procedures, in the order they are listed.
struct Zeile {
    std::vector<std::string> namen;
    std::vector<P> prozeduren;
};

// "Leg_LV_" 01 .. 13: a prefix and a range of two-digit numbers.
void reihe(std::vector<std::string>& namen, const std::string& vor, int von, int bis) {
    // Both bounds are included and numbers below 10 get a leading zero: 1 to 13 gives "01", "02"
    // up to "13". A start above the end adds nothing.
    for (int i = von; i <= bis; ++i) namen.push_back(vor + (i < 10 ? "0" : "") + std::to_string(i));
}

// Row order is part of the result: it is the order legendenNamen returns, and it settles which row
// wins if a name is entered twice.
std::vector<Zeile> zeilen() {
    std::vector<Zeile> t;
    t.push_back({{"Leg_AS_01", "Leg_AS_02"}, {P::ASLegendeDrucken}});
    Zeile lv{{}, {P::LVLegendeDrucken}};
    reihe(lv.namen, "Leg_LV_", 1, 13);
    // Two ranges, so 14 to 19 belong to no row: "Leg_LV_15" is not found, although PP_EndPage
    // still treats it as a "Leg_LV" name after the dispatch.
    reihe(lv.namen, "Leg_LV_", 20, 24);
    lv.namen.push_back("Leg_WesPos");
    t.push_back(lv);
    t.push_back({{"Leg_PV", "Leg_PVZus", "Leg_PV_PROT", "Leg_PV_PROTZUS", "Leg_PV_AbwAnaly"}, {P::PVLegendeDrucken}});
    // The one row with two procedures: Leg_AR_RE runs first, then the footer. PP_NewPage tests for
    // these same two names when it fills the sheet-number field, so a renamed entry must be
    // changed there too.
    t.push_back({{"Leg_Ambl01", "Leg_Ambl01P"}, {P::Leg_AR_RE, P::AmblFussDrucken}});
    t.push_back({{"Leg_Ambl02", "Leg_Ambl02Z", "Leg_Ambl03", "Leg_Ambl03Q", "Leg_Ambl04", "Leg_AMBL_V1", "Leg_AMBL_V2",
                  "Leg_SuBl01", "Leg_MgVgl", "Leg_MgAbw", "Leg_MgArVgl", "Leg_RE_01", "Leg_RE_08", "Leg_RE_02",
                  "Leg_RE_03", "Leg_RE_04", "Leg_RE_2%", "Leg_RE_AV", "KO_Liste", "KO_Liste_ARGE", "KO_Rech01",
                  "KO_Rech02", "Leg_B2114_Exp", "Leg_B2114M0"},
                 {P::Leg_AR_RE}});
    t.push_back({{"BTB", "Leg_BT01", "Leg_BT02", "Leg_BT03", "Leg_BT04", "Leg_BT05a", "Leg_BT05b", "Leg_BT05c"},
                 {P::BTLegendeDrucken}});
    t.push_back({{"Leg_WoPl", "Leg_StdNaKamBAS", "Leg_StdNaKa"}, {P::StdNaKaLegendeDrucken}});
    t.push_back({{"Leg_HB1", "Leg_HB2", "Leg_HB3"}, {P::HBLegendeDrucken}});
    Zeile bd{{}, {P::BDLegendeDrucken}};
    // The prefix has no closing underscore, so the names are "Leg_BD01" to "Leg_BD08".
    reihe(bd.namen, "Leg_BD", 1, 8);
    t.push_back(bd);
    t.push_back({{"Leg_KOA_1", "Leg_KOA_2", "Leg_KOA_3", "Leg_KOA_4", "Leg_KOA_5", "Leg_KOA_6", "Leg_BAS_1",
                  "Leg_BAS_2", "Leg_BAS_3", "Leg_BAS_4", "Leg_BAS_5", "Leg_BAS_6"},
                 {P::KOABASLegendeDrucken}});
    t.push_back({{"Leg_K7", "Leg_K7_Buch", "Leg_ChkK7", "Leg_K7Rck", "Leg_BM_LO", "Leg_BM_LO_WeitKos", "Leg_BM_MA",
                  "Leg_BM_MA_WeitKos", "Leg_BM_GE", "Leg_BM_GE_WeitKos", "Leg_BM_AK_WeitKos", "Leg_BM_K5_1999",
                  "Leg_BM_K4_1999", "Leg_BM_K4", "Leg_BM_K4_WaLi", "Leg_BM_PA", "Leg_BM_K6", "Leg_BM_AK", "Leg_BM_K5",
                  "Leg_BmZuL", "Leg_BmZuM", "Leg_BmZuG", "Leg_BmZuA", "Leg_WGR", "Leg_UML", "Leg_PW"},
                 {P::K7BMLegendeDrucken}});
    t.push_back({{"Leg_WK_KO", "Leg_WK_GR", "Leg_WK_GR_ZuSt", "Leg_ABC_BM_Kosten", "Leg_ABC_BM_Preis",
                  "Leg_ABC_LV_Kosten", "Leg_ABC_LV_Preis", "Leg_ABC_LV_Stunden", "Leg_ARGE"},
                 {P::WKABCLegendeDrucken}});
    t.push_back({{"AB_SEL01", "AB_SEL02", "AB_SEL03", "AB_SEL04", "AB_SEL05", "AB_STAT"}, {P::ABSelLegendeDrucken}});
    t.push_back({{"Planung_Balkenplan", "Leg_PL"}, {P::BalkenplanLegendeDrucken}});
    t.push_back({{"Leg_BMUmrech_Lohn", "Leg_BMUmrech_Mat", "Leg_BMUmrech_Geraet"}, {P::BMUmrechLegendeDrucken}});
    // The name holds the single byte D6 and lookup compares bytes, so a caller passing the letter
    // as two UTF-8 bytes finds no row. The escape ends before "N" because that is no hex digit.
    t.push_back({{"Leg_\xD6NErr"}, {P::NormFehlerLegendeDrucken}});  // "Leg_ÖNErr"
    Zeile zq{{}, {P::Zq4LegendeDrucken}};
    reihe(zq.namen, "Leg_Zq4PR_", 1, 6);
    for (const char* n : {"Leg_Zq4_Stat1", "Leg_Zq4ReLi01", "Leg_Zq4ReLi02", "Leg_Zq4AnLi01", "Leg_Zq4AnLi02",
                          "Leg_OPListe"})
        zq.namen.push_back(n);
    t.push_back(zq);
    t.push_back({{"Leg_Sp_Ar_01", "Leg_Sp_Ar_02", "Leg_Si_Ge_01", "Leg_Si_Ge_01_1", "Leg_Si_Ge_02", "Leg_Si_Ge_03",
                  "Leg_Si_Ge_04", "Leg_Si_Ge_04_1", "Leg_Si_Ge_05", "Leg_Si_Ge_06"},
                 {P::SiGeLegendeDrucken}});
    return t;
}

// Name to row, the first row winning, built once: a page's lookup is one hash.
struct Verteiler {
    std::vector<Zeile> tabelle = zeilen();
    // Holds row indexes, not copies, so the table must stay unchanged once the map is built.
    std::unordered_map<std::string, std::size_t> zeileVon;
    Verteiler() {
        // emplace leaves an existing key alone, which is what makes the first row win; assigning
        // through the index operator would let the last one win.
        for (std::size_t i = 0; i < tabelle.size(); ++i)
            for (const std::string& n : tabelle[i].namen) zeileVon.emplace(n, i);
    }
};

const Verteiler& verteiler() {
    // Built on the first call and constant afterwards, so one table serves all apartments.
    static const Verteiler v;
    return v;
}

}  // namespace

// The names of every row, in order (the gallery and the tests walk them).
std::vector<std::string> legendenNamen() {
    // Walks the table rather than the map, because an unordered map would lose the row order.
    std::vector<std::string> alle;
    for (const Zeile& z : verteiler().tabelle) alle.insert(alle.end(), z.namen.begin(), z.namen.end());
    return alle;
}

bool legendeVerteilen(PPLegendenCls& legende, const std::string& name) {
    const Verteiler& v = verteiler();
    const auto it = v.zeileVon.find(name);
    // An unknown or empty name draws nothing and raises no error; PP_EndPage ignores this result
    // and goes on.
    if (it == v.zeileVon.end()) return false;
    // The table is taken per procedure: a procedure may set the apartment's table.
    for (P p : v.tabelle[it->second].prozeduren) {
        // Goes through the public method, so the page event and a host's direct call share one
        // path; that method does its own check for an empty table entry.
        if (p == P::Leg_AR_RE) {
            legende.Leg_AR_RE();
        } else if (const LegendenProzedurFn& f = legendenProzeduren()[p]) {
            f(legende);
        }
    }
    // True means that a row holds the name, not that something was drawn: empty entries are passed
    // over.
    return true;
}

}  // namespace bau
