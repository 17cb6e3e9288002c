// The gallery's table: every legend name with its parameter sets.

#include "gallery/gallery.h"

#include "legends/estimating_legends.h"
#include "legends/k7_sheet_print.h"
#include "platform/printer/paginor.h"
#include "project/project_state.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace bau::galerie {

namespace {

// Puts the whole table together: calculation sheets and component legends first, then the
// estimating, billing and office rows. A row is data plus functions that run only when the program
// prints it: the set-up once before the document starts, the line printer once for each of the two
// pages. Sheet rows and estimating rows pass their values to the legends through global state, so
// each of them sets what it needs anew. The order of the groups matters, because later groups
// change project values that the estimating rows take as their defaults.
Eintrag eintrag(std::string name, std::string satz = "standard", Variant par1 = Variant(), Variant par2 = Variant()) {
    Eintrag e;
    e.legende = std::move(name);
    e.satz = std::move(satz);
    e.par[1] = std::move(par1);
    e.par[2] = std::move(par2);
    return e;
}

// A sheet of four lines printed row by row on the sheet's print object.
// The columns are those of a sheet across: room for a position number
// before the description, and for a share's name with its currency over
// each share column.
void blattEinrichten(const std::shared_ptr<Paginor_4>& pp, const std::string& blattart) {
    K7DruckZustand& z = k7DruckZustand();
    // The program releases this reference after each document, so every sheet row has to set it
    // again to its own print object.
    z.K7DruckObjekt = pp;
    // Entries 1 to 9 rise from left to right, so widening one column means moving the entries
    // after it. Entries 13 and 14 repeat the values of 3 and 4.
    z.K7Spalten = {0, 250, 1200, 1400, 1600, 1830, 2060, 2290, 2520, 2760, 450, 450, 0, 1400, 1600};
    // The flags are numbers with -1 for true, the value the program also takes as success from
    // DBOpen.
    z.K7DruckBMNummer = -1;
    z.K7DruckBMText = -1;
    z.K7DruckAnsatz = -1;
    z.K7DruckBAS = -1;
    z.K7DruckIZeilen = -1;
    z.K7Blattart = blattart;
    z.K7Blattformat = "Q";
    z.K7WaehrungText = "EUR";
    z.K7Analyseprogramm = false;
}

// The argument goes unused: K7ZeileDrucken is given no print object and works on the one in the
// sheet's global state, so `blattEinrichten` must have run for the same row.
void blattZeilen(Paginor_4&) {
    auto zeile = [](const char* bnr, const char* ans, const char* txt, double erg, const char* eh, double ko1,
                    double ko2) {
        K7Zeile z;
        z.BNr.assign(bnr);
        z.Ans.assign(ans);
        z.Txt.assign(txt);
        z.Erg = erg;
        z.EH.assign(eh);
        z.BAS.assign("12");
        z.Ko[1] = ko1;
        z.Ko[2] = ko2;
        // The total is derived from the two cost columns, so a sample line cannot contradict
        // itself: 0 and 31.4 give 31.4.
        z.BKo = ko1 + ko2;
        double faktor = 1;
        K7ZeileDrucken(z, faktor);
    };
    // This line has a text but no quantity, unit or cost. The three below fill one cost column
    // each, the first with 38.25, the second with 31.4 and 2.9.
    zeile("IMauerwerk", "Mauerwerk 25 cm", "", 0, "", 0, 0);
    zeile("LLOHN01", "0,85;Facharbeiter", "Maurer", 0.85, "Std", 38.25, 0);
    zeile("MZIEGEL25", "1,05", "Hochlochziegel 25 cm", 1.05, "m2", 0, 31.4);
    zeile("MMOERTEL", "0,025", "Mauermörtel", 0.025, "m3", 0, 2.9);
}

// The estimating legends read the project's component count and code and
// the price comparison values: each of their rows sets them, the values a
// row does not name back to the gallery project's own.
struct Schaetzwerte {
    // Optional, because no number is free to mean "not named": a row below really asks for -1.
    std::optional<int16_t> paCounter;
    // Empty stands for the project's own code, so a row cannot ask for an empty one.
    std::string lvKenn;
    int16_t listenArt = 0;
    int16_t bieter = 3;
    std::string spaltentitel = "Vergabepreis";
};

void schaetzwerteSetzen(const Schaetzwerte& s) {
    // Both defaults are read once, at the first call, which is when the first estimating row is
    // printed and not when the table is built. The project must be open by then, and no row
    // printed earlier may have changed these two values, or the changed ones would become the
    // defaults.
    static const int16_t paVorgabe = projektZustand().werte.PaCounter;
    static const std::string kennVorgabe = projektZustand().werte.LVKenn;
    ProjektWerte& w = projektZustand().werte;
    w.PaCounter = s.paCounter.value_or(paVorgabe);
    w.LVKenn = s.lvKenn.empty() ? kennVorgabe : s.lvKenn;
    ListenLegendenWerte& g = listenLegendenWerte();
    g.PVListenArt = s.listenArt;
    g.PVBieterAnzahl = s.bieter;
    g.PVSpaltenStart = 1000;
    g.PVSpaltenBreite = 250;
    // Names as a bidder column of 250 shows them whole; longer ones are
    // cases of the tests.
    const char* namen[] = {"", "Alpha Bau GmbH", "Beta Bau AG", "Gamma Bau KG"};
    // Entry 0 of `namen` only makes the indexes match. All three names are set even when the
    // bidder count is 0.
    for (int i = 1; i <= 3; ++i) g.PVBieterName[std::size_t(i)] = namen[i];
    // Taken as it is, even when empty; unlike the code above it has no fallback here.
    g.BDSpaltentitel = s.spaltentitel;
}

Eintrag schaetz(std::string name, std::string satz = "standard",
                std::initializer_list<std::pair<std::size_t, Variant>> par = {}, Schaetzwerte werte = {}) {
    Eintrag e = eintrag(std::move(name), std::move(satz));
    for (const auto& [i, v] : par) e.par[i] = v;
    // Attached even when `werte` is all defaults, since that is what undoes the previous row:
    // after "drei_pa2" with a count of 2, the next row goes back to the project's count.
    e.einrichten = [werte](const std::shared_ptr<Paginor_4>&) { schaetzwerteSetzen(werte); };
    return e;
}

void schaetzEintraege(std::vector<Eintrag>& t) {
    const Variant wahr(true);
    // The escape is the Windows-1252 byte of the umlaut; it ends before the N, which is no hex
    // digit.
    t.push_back(schaetz("Leg_\xD6NErr"));  // "Leg_ÖNErr"
    for (const char* name : {"Leg_BMUmrech_Lohn", "Leg_BMUmrech_Mat", "Leg_BMUmrech_Geraet"})
        t.push_back(schaetz(name));
    t.push_back(schaetz("Leg_WK_KO"));
    t.push_back(schaetz("Leg_WK_KO", "par1", {{1, wahr}}));
    for (const char* name : {"Leg_WK_GR", "Leg_WK_GR_ZuSt", "Leg_ABC_BM_Kosten", "Leg_ABC_BM_Preis",
                             "Leg_ABC_LV_Kosten", "Leg_ABC_LV_Preis", "Leg_ABC_LV_Stunden"})
        t.push_back(schaetz(name));
    // The partner columns start right of the share columns: at 1650 after
    // four shares, at 1200 after two.
    auto arge = [](std::string satz, int32_t d, Schaetzwerte w) {
        // Parameter 10 must fit the row's share count. Two shares fewer move it from 1650 to 1200,
        // so 225 units per share.
        return schaetz("Leg_ARGE", std::move(satz),
                       {{1, Variant("Alpha Bau GmbH")}, {2, Variant("Beta Bau")}, {3, Variant("Gamma Hoch- und Tiefbau")},
                        {7, Variant(int16_t(3))}, {10, Variant(d)}},
                       std::move(w));
    };
    // Names no count of its own, so 1650 relies on the project having four shares.
    t.push_back(arge("drei", 1650, {}));
    Schaetzwerte zwei;
    zwei.paCounter = 2;
    t.push_back(arge("drei_pa2", 1200, zwei));
    for (const char* name : {"Leg_KOA_1", "Leg_KOA_2", "Leg_KOA_3", "Leg_KOA_4", "Leg_KOA_5"}) {
        t.push_back(schaetz(name));
        t.push_back(schaetz(name, "par1", {{1, Variant(int16_t(-1))}}));
    }
    for (const char* name : {"Leg_BAS_1", "Leg_BAS_2", "Leg_BAS_3", "Leg_BAS_4", "Leg_BAS_5", "Leg_BAS_6"})
        t.push_back(schaetz(name));
    for (const std::string& name : legendenNamen()) {
        // rfind from position 0 can match only at the start, so this keeps names beginning with
        // "Leg_LV_", plus "Leg_WesPos". A legend newly listed under that prefix gets its three
        // rows without a change here.
        if (name.rfind("Leg_LV_", 0) != 0 && name != "Leg_WesPos") continue;
        t.push_back(schaetz(name));
        t.push_back(schaetz(name, "par1", {{1, wahr}}));
        t.push_back(schaetz(name, "par3", {{3, wahr}}));
    }
    t.push_back(schaetz("Leg_LV_01", "par2_3", {{2, Variant("3")}}));
    for (int16_t pa : {int16_t(-1), int16_t(1), int16_t(2), int16_t(3), int16_t(4)}) {
        Schaetzwerte w;
        // Each value, -1 included, reaches PaCounter unchanged, because the optional is set.
        w.paCounter = pa;
        w.lvKenn = "3";
        t.push_back(schaetz("Leg_LV_02", "pa" + std::to_string(pa) + "_kenn3", {}, w));
    }
    t.push_back(schaetz("Leg_LV_24", "par1_5", {{1, Variant(int16_t(5))}}));
    t.push_back(schaetz("Leg_PV_PROT"));
    t.push_back(schaetz("Leg_PV_PROTZUS"));
    t.push_back(schaetz("Leg_PV_AbwAnaly"));
    t.push_back(schaetz("Leg_PV_AbwAnaly", "par1", {{1, Variant(int16_t(1))}}));
    t.push_back(schaetz("Leg_PV_AbwAnaly", "par2", {{2, Variant(int16_t(1))}}));
    t.push_back(schaetz("Leg_PV_AbwAnaly", "par12", {{1, Variant(int16_t(1))}, {2, Variant(int16_t(1))}}));
    // Three rows for each of the kinds 0 to 4, fifteen in all; the kind is part of the set name,
    // as in "art0_par123".
    for (int16_t art = 0; art <= 4; ++art) {
        Schaetzwerte w;
        w.listenArt = art;
        const std::string satz = "art" + std::to_string(art);
        t.push_back(schaetz("Leg_PV", satz, {}, w));
        t.push_back(schaetz("Leg_PV", satz + "_par123", {{1, wahr}, {2, wahr}, {3, wahr}}, w));
        t.push_back(schaetz("Leg_PVZus", satz, {}, w));
    }
    // Kind 4 again with 2 and 3 shares; the loop above printed it with the project's own count.
    for (int16_t pa : {int16_t(2), int16_t(3)}) {
        Schaetzwerte w;
        w.listenArt = 4;
        w.paCounter = pa;
        t.push_back(schaetz("Leg_PV", "art4_pa" + std::to_string(pa), {}, w));
    }
    Schaetzwerte ohneBieter;
    ohneBieter.bieter = 0;
    t.push_back(schaetz("Leg_PV", "art0_ohne_bieter", {{2, wahr}, {3, wahr}}, ohneBieter));
    for (const char* name : {"Leg_BD01", "Leg_BD02", "Leg_BD03", "Leg_BD04", "Leg_BD05", "Leg_BD06", "Leg_BD07",
                             "Leg_BD08"})
        t.push_back(schaetz(name));
    Schaetzwerte ohneTitel;
    // Clearing is needed to get an empty title, as a Schaetzwerte starts with "Vergabepreis".
    ohneTitel.spaltentitel.clear();
    t.push_back(schaetz("Leg_BD08", "ohne_titel", {}, ohneTitel));
}

}  // namespace

std::vector<Eintrag> eintraege() {
    std::vector<Eintrag> t;
    // Calculation sheets: a ruled and a book sheet under each head.
    for (const char* name : {"Leg_K7", "Leg_K7_Buch"}) {
        for (const char* blattart : {"0", "B"}) {
            Eintrag e = eintrag(name, blattart[0] == '0' ? "liniert" : "buch");
            const std::string art = blattart;
            // The row's own print object is passed on, so the sheet lines land in the same
            // document as the legend.
            e.einrichten = [art](const std::shared_ptr<Paginor_4>& pp) { blattEinrichten(pp, art); };
            e.zeilen = blattZeilen;
            t.push_back(std::move(e));
        }
    }
    t.push_back(eintrag("Leg_ChkK7"));
    t.push_back(eintrag("Leg_ChkK7", "par1", Variant(true)));
    // The empty Variant only holds the place of parameter 1, which stays unset.
    t.push_back(eintrag("Leg_ChkK7", "par2", Variant(), Variant(true)));
    t.push_back(eintrag("Leg_ChkK7", "beide", Variant(true), Variant(true)));
    t.push_back(eintrag("Leg_K7Rck"));
    t.push_back(eintrag("Leg_BM_PA"));
    t.push_back(eintrag("Leg_BM_PA", "par1", Variant(true)));
    for (const char* name :
         {"Leg_BM_K4_1999", "Leg_BM_K5_1999", "Leg_BM_K4", "Leg_BM_K4_WaLi", "Leg_BM_LO", "Leg_BM_LO_WeitKos",
          "Leg_BM_MA", "Leg_BM_MA_WeitKos", "Leg_BM_GE", "Leg_BM_GE_WeitKos", "Leg_BM_K6", "Leg_BM_AK", "Leg_BM_K5",
          "Leg_BM_AK_WeitKos", "Leg_BmZuL", "Leg_BmZuM", "Leg_BmZuG", "Leg_BmZuA", "Leg_WGR", "Leg_UML", "Leg_PW"})
        t.push_back(eintrag(name));
    // Must stay ahead of the billing rows: their share set-ups change PaCounter, which the first
    // estimating row printed keeps as the default.
    schaetzEintraege(t);
    billingEintraege(t);
    officeEintraege(t);
    return t;
}

}  // namespace bau::galerie
