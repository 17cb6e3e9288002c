// The gallery's table: every legend name with its parameter sets.

#include "gallery/gallery.h"

#include "legends/k7_sheet_print.h"
#include "platform/printer/paginor.h"

namespace bau::galerie {

namespace {

Eintrag eintrag(std::string name, std::string satz = "standard", Variant par1 = Variant(), Variant par2 = Variant()) {
    Eintrag e;
    e.legende = std::move(name);
    e.satz = std::move(satz);
    e.par[1] = std::move(par1);
    e.par[2] = std::move(par2);
    return e;
}

// A sheet of four lines printed row by row on the sheet's print object.
void blattEinrichten(const std::shared_ptr<Paginor_4>& pp, const std::string& blattart) {
    K7DruckZustand& z = k7DruckZustand();
    z.K7DruckObjekt = pp;
    z.K7Spalten = {0, 150, 1400, 1600, 1780, 1940, 2100, 2260, 2420, 2600, 450, 450, 0, 1600, 1800};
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
        z.BKo = ko1 + ko2;
        double faktor = 1;
        K7ZeileDrucken(z, faktor);
    };
    zeile("IMauerwerk", "Mauerwerk 25 cm", "", 0, "", 0, 0);
    zeile("LLOHN01", "0,85;Facharbeiter", "Maurer", 0.85, "Std", 38.25, 0);
    zeile("MZIEGEL25", "1,05", "Hochlochziegel 25 cm", 1.05, "m2", 0, 31.4);
    zeile("MMOERTEL", "0,025", "Mauermörtel", 0.025, "m3", 0, 2.9);
}

}  // namespace

std::vector<Eintrag> eintraege() {
    std::vector<Eintrag> t;
    // Calculation sheets: a ruled and a book sheet under each head.
    for (const char* name : {"Leg_K7", "Leg_K7_Buch"}) {
        for (const char* blattart : {"0", "B"}) {
            Eintrag e = eintrag(name, blattart[0] == '0' ? "liniert" : "buch");
            const std::string art = blattart;
            e.einrichten = [art](const std::shared_ptr<Paginor_4>& pp) { blattEinrichten(pp, art); };
            e.zeilen = blattZeilen;
            t.push_back(std::move(e));
        }
    }
    t.push_back(eintrag("Leg_ChkK7"));
    t.push_back(eintrag("Leg_ChkK7", "par1", Variant(true)));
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
    billingEintraege(t);
    return t;
}

}  // namespace bau::galerie
