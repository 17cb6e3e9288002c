// The gallery's rows of the billing legends: measurement sheets with their
// footer, quantity comparisons, summary sheet, invoice and joint-venture
// lists, each with the parameter sets worth seeing.

#include "gallery/gallery.h"

#include "base/page_legend.h"
#include "platform/printer/paginor.h"
#include "project/project_state.h"

#include <initializer_list>
#include <utility>

namespace bau::galerie {

namespace {

// Builds the billing rows as data and appends them to the caller's vector; nothing is printed
// here. `zeile` makes a plain row, while `blatt` and `anteile` attach a set-up function to one.
// The gallery program walks the rows in order and calls a row's set-up just before it starts that
// row's document. The set-ups of `blatt` and `anteile` write to the shared project values, which
// are not put back afterwards, so what one row sets is still there for the rows printed after it.
Eintrag zeile(std::string name, std::string satz, std::initializer_list<std::pair<int, Variant>> par = {}) {
    Eintrag e;
    e.legende = std::move(name);
    e.satz = std::move(satz);
    // The index is the parameter's own number, 1 to 10: the program copies par[1] to par[10] and
    // ignores par[0]. There is no range check, so 11 would write past the array.
    for (const auto& [i, v] : par) e.par[std::size_t(i)] = v;
    return e;
}

const Variant kWahr(true);
const Variant kFalsch(false);
// The parameter type fixes the number's type: zahl(4) hands Variant an int16_t, where a bare
// Variant(4) would hand it an int.
Variant zahl(int16_t n) { return Variant(n); }

// Sheet 4 from page 1, dated, upright; the footer pictures name files of
// the program folder.
Eintrag blatt(std::string name, std::string satz, Variant par10 = Variant()) {
    // Without `par10` an empty Variant is stored, the same as leaving parameter 10 unset.
    Eintrag e = zeile(std::move(name), std::move(satz),
                      {{3, zahl(4)}, {2, zahl(1)}, {9, Variant(int32_t(16000))}, {10, std::move(par10)}});
    e.einrichten = [](const std::shared_ptr<Paginor_4>&) {
        ProjektWerte& w = projektZustand().werte;
        w.AufmassFussText1 = "aufmass_links.bmp";
        w.AufmassFussText2 = "aufmass_rechts.bmp";
    };
    e.ausrichtung = "H";
    return e;
}

// The price shares a legend reads: names and count.
Eintrag anteile(Eintrag e, int16_t anzahl, std::array<const char*, 4> namen) {
    // Captured by value because the function runs long after this call has returned. It replaces a
    // set-up the row already has, so wrapping a `blatt` row would lose its footer pictures.
    e.einrichten = [anzahl, namen](const std::shared_ptr<Paginor_4>&) {
        ProjektWerte& w = projektZustand().werte;
        w.PaCounter = anzahl;
        // The names go to entries 1 to 4 whatever the count is: with `anzahl` 1, PaCounter is 1
        // but all four names are set.
        for (std::size_t i = 0; i < 4; ++i) w.EPText[i + 1] = namen[i];
    };
    return e;
}

constexpr std::array<const char*, 4> kAnteile = {"Lohn", "Material", "Ger\xE4t", "Sonstiges"};

void aufmass(std::vector<Eintrag>& t) {
    t.push_back(blatt("Leg_Ambl01", "kurzfuss"));
    Eintrag standard = blatt("Leg_Ambl01", "standardfuss");
    // Runs on the row's own drawer, before the row's set-up function.
    standard.zeichner = [](PPLegendenCls& l) {
        l.AmblStandFuß = 1;
        l.AmblNrSeite1 = 5;
    };
    t.push_back(std::move(standard));
    t.push_back(blatt("Leg_Ambl01P", "par10_leer"));
    for (int16_t p : {1, 2, 3, 4}) t.push_back(blatt("Leg_Ambl01P", "par10_" + std::to_string(p), zahl(p)));
    t.push_back(zeile("Leg_Ambl02", "layout0"));
    Eintrag layout1 = zeile("Leg_Ambl02", "layout1");
    // The layout mode is set on the row's own Paginor_4, and the program makes a new one for each
    // row.
    layout1.einrichten = [](const std::shared_ptr<Paginor_4>& pp) { pp->setLayoutMode(1); };
    t.push_back(std::move(layout1));
    t.push_back(zeile("Leg_Ambl02Z", "par1_1", {{1, zahl(1)}}));
    t.push_back(zeile("Leg_Ambl02Z", "par1_wahr", {{1, kWahr}}));
    t.push_back(zeile("Leg_Ambl03Q", "par1_leer"));
    t.push_back(zeile("Leg_Ambl03Q", "par1_falsch", {{1, kFalsch}}));
    t.push_back(zeile("Leg_Ambl03Q", "par1_1", {{1, zahl(1)}}));
    t.push_back(zeile("Leg_Ambl03Q", "par1_wahr", {{1, kWahr}}));
    t.push_back(zeile("Leg_Ambl03", "standard"));
    t.push_back(zeile("Leg_Ambl03", "par1_wahr", {{1, kWahr}}));
    t.push_back(zeile("Leg_Ambl04", "standard"));
    t.push_back(zeile("Leg_AMBL_V1", "standard"));
    t.push_back(zeile("Leg_AMBL_V2", "standard"));
}

void zusammenstellung(std::vector<Eintrag>& t) {
    t.push_back(zeile("Leg_SuBl01", "leer"));
    // 0, 8, -1 and 2.5 lie outside the whole numbers 1 to 7 that the loop below covers.
    t.push_back(zeile("Leg_SuBl01", "par1_0_par5", {{1, zahl(0)}, {5, kWahr}}));
    t.push_back(zeile("Leg_SuBl01", "par1_8", {{1, zahl(8)}, {5, kWahr}}));
    t.push_back(zeile("Leg_SuBl01", "par1_minus1", {{1, zahl(-1)}}));
    t.push_back(zeile("Leg_SuBl01", "par1_2.5", {{1, Variant(2.5)}}));
    t.push_back(zeile("Leg_SuBl01", "par2_par4", {{2, kWahr}, {4, kWahr}}));
    t.push_back(zeile("Leg_SuBl01", "par4_1", {{4, zahl(1)}}));
    for (int16_t k = 1; k <= 7; ++k) t.push_back(zeile("Leg_SuBl01", "par1_" + std::to_string(k), {{1, zahl(k)}}));
    t.push_back(zeile("Leg_SuBl01", "par3_par1_3", {{1, zahl(3)}, {3, kWahr}}));
    t.push_back(zeile("Leg_SuBl01", "par3_par1_1", {{1, zahl(1)}, {3, kWahr}}));
}

void listen(std::vector<Eintrag>& t) {
    t.push_back(zeile("Leg_MgVgl", "standard"));
    t.push_back(zeile("Leg_MgAbw", "standard"));
    t.push_back(anteile(zeile("Leg_MgArVgl", "standard"), 4, kAnteile));
    for (const char* name : {"Leg_RE_01", "Leg_RE_AV", "Leg_RE_08", "Leg_RE_02", "Leg_RE_03", "Leg_RE_2%"})
        t.push_back(zeile(name, "standard"));
    // A count outside 1 to 4 and an over-long share name are cases of the
    // tests: no project prints them.
    for (int16_t n : {1, 3, 4})
        t.push_back(anteile(zeile("Leg_RE_04", "anteile_" + std::to_string(n)), n, kAnteile));
    t.push_back(zeile("KO_Liste", "standard"));
    t.push_back(zeile("KO_Liste_ARGE", "standard"));
    t.push_back(anteile(zeile("KO_Rech01", "standard"), 4, kAnteile));
    // The last row leaves the gallery project's shares as they were.
    t.push_back(anteile(zeile("KO_Rech02", "standard"), 4, kAnteile));
}

}  // namespace

// `aufmass` and `zusammenstellung` set no shares, so their rows print with those the rows before
// them left.
void billingEintraege(std::vector<Eintrag>& t) {
    aufmass(t);
    zusammenstellung(t);
    listen(t);
}

}  // namespace bau::galerie
