// The BAS table of cost controlling.

#include "quantities/controlling_bas.h"

#include "base/error_object.h"
#include "calc/calc_run.h"
#include "core/record.h"
#include "layouts/controlling_layout.h"
#include "project/project_state.h"

#include <map>
#include <utility>

namespace bau {

namespace {

namespace E = layout::COEintrag;
// One number covers several refusals of this table: no current entry, a table loaded under another
// project open, a damaged chain, and a set number that is no longer stored. Apart from the first,
// each passes its own text to tell them apart.
constexpr Long kKeinEintrag = 99003;
constexpr const char* kPut = "CO_BAS:DBPut";

// The actual hours to write, by BAS number and the place among the entries
// of that number (0 the first).
using Stunden = std::map<std::pair<int16_t, int>, double>;

int16_t nummer(const std::string& e) { return Record(e).int16(E::nummer.pos); }

}  // namespace

CO_BAS::CO_BAS() : COTabelle("CO_BAS") {}

// The marks are dropped before the load because `laden` can throw; hours set on the old table must
// not survive into a later `DBPut`. They are then sized `Anz` + 1, since entries count from 1 and
// element 0 stays unused.
void CO_BAS::DBOpen() {
    gesetzt_.clear();
    laden(controlling::kBASEintraege);
    gesetzt_.assign(std::size_t(Anz()) + 1, false);
}

int16_t CO_BAS::Nr() const { return zahl16(E::nummer); }
std::string CO_BAS::Bez() const { return text(E::bezeichnung); }
std::string CO_BAS::Umlagegruppe() const { return text(E::umlagegruppe); }
std::string CO_BAS::ZuordnungULG() const { return text(E::zuordnungULG); }
double CO_BAS::SollStunden() const { return zahl(E::soll); }
double CO_BAS::IstStunden() const { return zahl(E::ist); }

void CO_BAS::setIstStunden(double wert) {
    std::string* e = aktuell();
    if (e == nullptr) {
        FehlerMelden(kKeinEintrag, "CO_BAS:IstStunden");
        return;
    }
    Record r(std::move(*e));
    r.setDbl(E::ist.pos, wert);
    *e = std::move(r.bytes());
    // `aktuell` gave an entry, so `Rec` lies in 1 to `Anz` and the index fits the marks sized in
    // `DBOpen`.
    gesetzt_[std::size_t(Rec())] = true;
}

void CO_BAS::DBPut() {
    if (!unterDiesemProjekt()) {
        FehlerMelden(kKeinEintrag, kPut, "Die BAS-Tabelle wurde nicht unter dem offenen Projekt geladen.");
        return;
    }
    Stunden stunden;
    std::map<int16_t, int> gesehen;
    const std::vector<std::string>& t = eintraege();
    // Unset entries are counted too, otherwise the places would shift: with numbers 5, 5, 7 and
    // only the second 5 set, the key is {5, 1}, not {5, 0}.
    for (int i = 1; i <= Anz(); ++i) {
        const int16_t nr = nummer(t[std::size_t(i)]);
        const int platz = gesehen[nr]++;
        if (gesetzt_[std::size_t(i)]) stunden[{nr, platz}] = Record(t[std::size_t(i)]).dbl(E::ist.pos);
    }
    if (stunden.empty()) return;

    ProjektZustand& p = projektZustand();
    Status status;
    const controlling::Aenderung a = controlling::ketteAendern(
        p.PLVKan, p.PK7Kan, p.PK7Ind, controlling::kBASEintraege,
        [&](controlling::Kette& k) {
            // Places are counted afresh over the stored chain, so {5, 1} finds its second entry 5
            // even where entries of other numbers now stand before it.
            std::map<int16_t, int> plaetze;
            for (int i = 1; i <= k.n; ++i) {
                std::string& e = k.daten[std::size_t(i)];
                const int16_t nr = nummer(e);
                auto it = stunden.find({nr, plaetze[nr]++});
                if (it == stunden.end()) continue;
                Record r(std::move(e));
                r.setDbl(E::ist.pos, it->second);
                e = std::move(r.bytes());
                // What has been written leaves the map; whatever remains after the pass had no
                // stored partner and is reported at the end.
                stunden.erase(it);
            }
            return true;
        },
        status);
    switch (a) {
    case controlling::Aenderung::Fehlgeschlagen:
        FehlerMelden(status.code, kPut, status.detail.empty() ? errorText(status.code) : status.detail);
        return;
    case controlling::Aenderung::Beschaedigt:
        FehlerMelden(kKeinEintrag, kPut, "Die BAS-Kette ist beschädigt; nichts gespeichert.");
        return;
    default:
        break;
    }
    // Reached only when neither failure case returned, so after a failed write the marks stay and
    // the next `DBPut` tries the same hours again.
    gesetzt_.assign(gesetzt_.size(), false);
    // Numbers no stored entry holds any more (another user removed them).
    for (const auto& offen : stunden)
        FehlerMelden(kKeinEintrag, kPut, "BAS-Nummer " + std::to_string(offen.first.first) + " nicht mehr gespeichert.");
}

void CO_BAS::Rechnen(int16_t& iMengenBasis, std::string& VonPos, std::string& BisPos) {
    if (iMengenBasis < 0 || iMengenBasis > 7) return;
    Variant ergebnis;
    // The basis travels as 100 plus its value, so basis 3 starts the run with 103.
    K7Rechenlauf(int16_t(100 + iMengenBasis), Variant::missing(), Variant::missing(), ergebnis, VonPos, BisPos);
}

}  // namespace bau
