// The row store of the current measurement sheet and its recompute.

#include "quantities/measurement_rows.h"

#include "base/strings.h"
#include "calc/formula_command.h"
#include "core/apartment.h"
#include "project/prj_hooks.h"
#include "project/project_state.h"

namespace bau {

namespace {

PerApartment<ABFZeilenSpeicher> gZeilen;

// A new `PRJ` object makes the store afresh.
const bool gRegistriert = [] {
    // The flag exists only so that this call runs during static initialisation.
    setPRJErzeugtHook([] { ABFZeilen().neu(); });
    return true;
}();

// Looks at the first character only, so it relies on the number being left-aligned, as setPNr and
// nummerGlaetten store it.
bool istVariable(const ABFZeile& z) { return z.PNr.view().front() == '#'; }
bool istGespeichert(const ABFZeile& z) { return z.Ans.view().front() == '@'; }

// Trimmed on both sides and stored back left-aligned; true when not empty.
bool nummerGlaetten(ABFZeile& z) {
    const std::string nr = Trim(z.PNr.view());
    z.PNr.assign(nr);
    return !nr.empty();
}

void zeileRechnen(ABFZeile& z, int16_t code) {
    if (!nummerGlaetten(z) || istGespeichert(z)) {
        z.Erg = 0;
        return;
    }
    // Leaves before the formula is evaluated, so both text and result stay as stored.
    if (z.PrV.view() == "O") return;
    std::string formel = z.Ans.str();
    int16_t status = 0;
    FormelBefehl(code, formel, z.Erg, projektZustand().werte.AufmassNachkomma, status);
    z.Ans.assign(formel);
    if (status > 0) z.Erg = 0;
}

}  // namespace

// The block numbers must go together with the rows: the sheet's DBPut writes through Blockliste,
// and leftovers would point at the blocks of the sheet before.
void ABFZeilenSpeicher::neu() {
    Zeilen.assign(std::size_t(kABFLastRow) + 1, ABFZeile{});
    Blockliste.assign(std::size_t(kABFLastRow) + 2, 0);
    Anz = 0;
    AnzKor = 0;
    Rec = 0;
}

ABFZeilenSpeicher& ABFZeilen() { return gZeilen.get(); }

void ABFZeilenRechnen() {
    ABFZeilenSpeicher& s = ABFZeilen();
    const int r = s.Rec;
    if (r < 1 || r > s.Anz) return;
    ABFZeile& aktuell = s.Zeilen[std::size_t(r)];
    // A current row without a number, or with a stored formula, ends the recompute here; no other
    // row is touched.
    if (!nummerGlaetten(aktuell) || istGespeichert(aktuell)) return;

    std::string leer;
    double ergebnis = 0;
    int16_t status = 0;
    // Comes before the first assignment, so that variables of an earlier recompute do not carry
    // over.
    FormelBefehl(formel::kLeeren, leer, ergebnis, projektZustand().werte.AufmassNachkomma, status);
    // Plain rows above are skipped because variables act downwards only. With "#" in row 1 and
    // plain rows 2 and 3, a recompute of row 3 assigns row 1 and calculates row 3.
    for (int i = 1; i < r; ++i)
        if (istVariable(s.Zeilen[std::size_t(i)])) zeileRechnen(s.Zeilen[std::size_t(i)], formel::kZuweisen);
    if (!istVariable(aktuell)) {
        zeileRechnen(aktuell, formel::kRechnen);
        return;
    }
    // A variable row: every row below follows its change.
    zeileRechnen(aktuell, formel::kZuweisen);
    for (int i = r + 1; i <= s.Anz; ++i) {
        ABFZeile& z = s.Zeilen[std::size_t(i)];
        if (!nummerGlaetten(z)) continue;
        // Taken in row order, so a variable assigned again further down counts from that row on.
        // Plain "@" rows are passed over because zeileRechnen would set their result to 0.
        if (istVariable(z)) zeileRechnen(z, formel::kZuweisen);
        else if (!istGespeichert(z)) zeileRechnen(z, formel::kRechnen);
    }
}

}  // namespace bau
