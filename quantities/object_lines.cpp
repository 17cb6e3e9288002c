/*
 * Reads the lines of an object from its chain, decodes the raw entries into typed fields and holds
 * the state that the cursors share. The caller passes the owner key from objektSchluessel and the
 * chain head from the object record. ObjektDateien owns both channels, and its destructor closes
 * the line file before the object file.
 */
#include "quantities/object_lines.h"

#include "core/apartment.h"
#include "platform/utility/number_images.h"

#include <algorithm>
#include <cstdlib>

namespace bau {

namespace {

PerApartment<ObjektZustand> gZustand;

}  // namespace

ObjektZustand& objektZustand() { return gZustand.get(); }

ObjektZeile objektZeileAusEintrag(std::string_view eintrag) {
    std::string e(eintrag.substr(0, std::size_t(kObjektEintragLaenge)));
    // Filling short entries with NUL keeps the fixed offsets below within the string.
    e.resize(std::size_t(kObjektEintragLaenge), '\0');
    const std::string_view v = e;
    ObjektZeile z;
    z.Nr = e.substr(0, 14);
    // The six doubles fill offsets 14 to 61 and the nine integers 62 to 97, so the text starts at
    // 98.
    for (std::size_t i = 0; i < z.werte.size(); ++i) z.werte[i] = util::CVD(v.substr(14 + 8 * i, 8));
    for (std::size_t i = 0; i < z.zahlen.size(); ++i) z.zahlen[i] = util::CVL(v.substr(62 + 4 * i, 4));
    z.Text = e.substr(98, 30);
    z.wert129 = util::CVL(v.substr(128, 4));
    if (z.wert129 >= kObjektWertGrenze) z.wert129 = 0;
    z.wert133 = util::CVL(v.substr(132, 4));
    z.zeichen = e.substr(136, 1);
    return z;
}

ObjektDateien::~ObjektDateien() {
    try {
        ObjektFormelDateiSchliessen(*this);
        DB_Close(pok, pokWarOffen);
    } catch (...) {
        // The end of an object never fails.
    }
}

int32_t ObjektDateien::anzahlLesen() {
    if (pok.nr > 0) DB_GetAnz(pokAnz, pok);
    return pokAnz;
}

bool ObjektFormelDateiOeffnen(ObjektDateien& d, const std::string& pfad) {
    std::string name = pfad + ".POF";
    std::vector<std::string> keineDaten;
    std::vector<int32_t> keineBloecke;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", d.pof, d.pofAnz, keineDaten, keineBloecke, n,
                        &d.pofWarOffen);
    return d.pof.nr > 0;
}

void ObjektFormelDateiSchliessen(ObjektDateien& d) {
    DB_Close(d.pof, d.pofWarOffen);
    // The destructor calls this routine again after an earlier close, so the old channel number
    // must not remain.
    d.pof = {};
}

std::string objektSchluessel(int32_t id) {
    // 14 characters, the width of the chain's owner key; a negative ID
    // (none is stored) keeps its sign before 13 digits.
    const std::size_t breite = id < 0 ? 13 : 14;
    // Widened first because the smallest int32_t has no positive counterpart. 4711 becomes
    // 00000000004711 and -5 becomes -0000000000005.
    const std::string ziffern = std::to_string(std::llabs(int64_t{id}));
    const std::string gefuellt = std::string(breite - std::min(breite, ziffern.size()), '0') + ziffern;
    return id < 0 ? "-" + gefuellt : gefuellt;
}

ChainResult ObjektZeilenLesen(ObjektDateien& d, const std::string& schluessel, std::vector<int32_t>& bloecke,
                              std::vector<ObjektZeile>& tabelle, int16_t& anzahl) {
    anzahl = 0;
    tabelle.assign(std::size_t(kObjektZeilenMax) + 1, ObjektZeile{});
    std::vector<std::string> daten(std::size_t(kObjektZeilenMax) + 1);
    ChainResult r = ChainResult::Complete;
    // A head of 1 or less means no lines: the result stays Complete with a count of 0.
    if (d.pof.nr > 0 && bloecke.size() > 1 && bloecke[1] > 1) {
        std::string keinName;
        r = DB_Folgedaten(folgemodus::kLesen, keinName, int16_t(kObjektEintragLaenge), "O", schluessel, d.pof,
                          d.pofAnz, daten, bloecke, anzahl);
    }
    // The count is capped before it serves as an index, as both tables end at entry 200.
    anzahl = std::min<int16_t>(anzahl, kObjektZeilenMax);
    for (int i = 1; i <= anzahl; ++i) tabelle[std::size_t(i)] = objektZeileAusEintrag(daten[std::size_t(i)]);
    return r;
}

}  // namespace bau
