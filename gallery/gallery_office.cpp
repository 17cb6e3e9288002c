// The gallery's rows of the site and office legends: safety plan (both
// programs' captions), the Zq4 lists, the bar chart heading with its month
// runs ("Leg_PL" draws nothing and has no row), surety letters, hours lists and week plan, AS lists, tender book,
// the site diary's headings and letterhead, the B 2114 exchange lists.

#include "gallery/gallery.h"

#include "base/settings.h"
#include "legends/office_legends.h"
#include "platform/printer/paginor.h"

#include <initializer_list>
#include <utility>

namespace bau::galerie {

namespace {

// Builds the site and office rows and appends them to the caller's vector, where their order is
// the order of printing. Many rows are just a legend name with the default set; others add
// parameters or a set-up function that runs shortly before the row's document starts. These
// functions change the global settings and do not restore them, so a later row without a set-up
// prints with whatever the last one left.
Eintrag zeile(std::string name, std::string satz = "standard",
              std::initializer_list<std::pair<int, Variant>> par = {}) {
    Eintrag e;
    e.legende = std::move(name);
    e.satz = std::move(satz);
    for (const auto& [i, v] : par) e.par[std::size_t(i)] = v;
    return e;
}

// The product code decides the safety plan's alternative captions.
Eintrag programm(Eintrag e, const char* produktCode) {
    // The function keeps its own copy of the code, so the pointer need not outlive this call.
    const std::string code = produktCode;
    // Rows for the usual code must set it too, since the row before may have left the other one.
    e.einrichten = [code](const std::shared_ptr<Paginor_4>&) { einstellungen().glProduktCode = code; };
    return e;
}

void sicherheitsplan(std::vector<Eintrag>& t) {
    for (const char* name : {"Leg_Sp_Ar_01", "Leg_Sp_Ar_02", "Leg_Si_Ge_01", "Leg_Si_Ge_04", "Leg_Si_Ge_06"})
        t.push_back(programm(zeile(name), "QV4_4"));
    // Two rows per legend, one for each product code; the set name keeps their file names apart.
    for (const char* name : {"Leg_Si_Ge_02", "Leg_Si_Ge_03", "Leg_Si_Ge_05"}) {
        t.push_back(programm(zeile(name), "QV4_4"));
        t.push_back(programm(zeile(name, "sige_programm"), "QV4SG_40"));
    }
    t.push_back(programm(zeile("Leg_Si_Ge_01_1"), "QV4_4"));
    t.push_back(programm(zeile("Leg_Si_Ge_01_1", "parameter",
                               {{1, Variant("   ")}, {2, Variant("Rohbau")}, {3, Variant("KW 12")}}),
                         "QV4_4"));
    // Parameter 2 is left unset here, while parameter 1 is a text of one blank, which is not the
    // same as an unset one.
    t.push_back(programm(zeile("Leg_Si_Ge_04_1", "ohne_zeile", {{1, Variant(" ")}, {3, Variant("KW 12")}}), "QV4_4"));
    t.push_back(programm(
        zeile("Leg_Si_Ge_04_1", "parameter", {{1, Variant("Bauteil A")}, {2, Variant("Gewerk B")}, {3, Variant("KW 12")}}),
        "QV4_4"));
}

void balkenplan(std::vector<Eintrag>& t) {
    // The last four fields become parameters 1 to 4. Their types carry over into the Variant:
    // parameters 2 and 4 are int16_t, parameter 3 is int32_t.
    struct Satz {
        const char* name;
        const char* erster;
        int16_t n;
        int32_t l;
        int16_t w;
    };
    // Besides ordinary values the sets try the edges: a count of 0, a width of 25, and a start
    // text with month 00.
    for (const Satz& s : {Satz{"nov2004", "11.2004", 4, 1000, 100}, Satz{"jahr2005", "01.2005", 12, 1000, 50},
                          Satz{"ohne_monat", "11.2004", 0, 1000, 100}, Satz{"breite25", "03.2005", 8, 1000, 25},
                          Satz{"monat00", "00.2005", 14, 800, 90}})
        t.push_back(zeile("Planung_Balkenplan", s.name,
                          {{1, Variant(s.erster)}, {2, Variant(s.n)}, {3, Variant(s.l)}, {4, Variant(s.w)}}));
}

void bautagebuch(std::vector<Eintrag>& t) {
    for (const char* name : {"Leg_BT01", "Leg_BT02", "Leg_BT03", "Leg_BT04", "Leg_BT05a", "Leg_BT05b", "Leg_BT05c"})
        t.push_back(zeile(name));
    // Parameter 4 stays unset; `weiter` is the only thing in which the two rows made here differ,
    // empty for one and true for the other.
    auto kopf = [](std::string satz, Variant weiter) {
        Eintrag e = zeile("BTB", std::move(satz),
                          {{1, Variant("Bautagebuch")}, {2, Variant("2026")}, {3, Variant("Wohnanlage Nord")},
                           {5, std::move(weiter)}});
        e.einrichten = [](const std::shared_ptr<Paginor_4>&) {
            einstellungen().AnwenderFirma = "Musterbau GmbH";
            // Assigning a fresh value drops picture names set earlier, so both letterheads start
            // from the same state.
            btBildNamen() = BTBildNamen{};
        };
        return e;
    };
    t.push_back(kopf("standard", Variant()));
    t.push_back(kopf("fortsetzung", Variant(true)));
}

}  // namespace

void officeEintraege(std::vector<Eintrag>& t) {
    // The last safety plan row sets "QV4_4", and no later row here changes it, so the rest print
    // under that code.
    sicherheitsplan(t);
    for (const char* name : {"Leg_OPListe", "Leg_Zq4PR_01", "Leg_Zq4PR_02", "Leg_Zq4PR_03", "Leg_Zq4PR_04",
                             "Leg_Zq4PR_05", "Leg_Zq4PR_06", "Leg_Zq4_Stat1", "Leg_Zq4ReLi01", "Leg_Zq4ReLi02",
                             "Leg_Zq4AnLi01", "Leg_Zq4AnLi02"})
        t.push_back(zeile(name));
    balkenplan(t);
    for (const char* name : {"Leg_HB1", "Leg_HB2", "Leg_HB3", "Leg_StdNaKa", "Leg_StdNaKamBAS", "Leg_WoPl", "Leg_AS_01",
                             "Leg_AS_02", "AB_SEL01", "AB_SEL02", "AB_SEL03", "AB_SEL04", "AB_SEL05", "AB_STAT"})
        t.push_back(zeile(name));
    bautagebuch(t);
    t.push_back(zeile("Leg_B2114_Exp", "standard",
                      {{1, Variant("LV 07")}, {2, Variant("14.12.2026")}, {3, Variant(int16_t(3))}}));
    // The same legend with no parameter set, against the three filled ones above.
    t.push_back(zeile("Leg_B2114_Exp", "leer"));
    t.push_back(zeile("Leg_B2114M0"));
}

}  // namespace bau::galerie
