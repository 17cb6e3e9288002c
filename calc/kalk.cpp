// KALK: the lazy load of a position's sheet, the evaluating move and the
// fields only this cursor has.

#include "calc/kalk.h"

#include "base/rounding.h"
#include "base/strings.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_state.h"
#include "project/lv_state.h"
#include "layouts/position_layout.h"
#include "resources/line_store_owner.h"

namespace bau {

namespace {

namespace P = layout::LVSatz;

// Binds the general line cursor to the sheet of the current position: one hook triggers the load,
// another evaluates the line a move lands on, and the getters read from the current line.
const K7ZeilenCursor::Klasse kKALK{"KALK:Move", "KALK:DBInsert", "KALK:DBDelte", LVK7Zeilen};

double gerundet(double x) { return G_Runden(x, std::to_string(k7Nachkomma())); }

}  // namespace

void PrüfeK7Gelesen() {
    if (K7Gelesen()) return;
    // Set before the load, so a nested call returns at once; the load's result is dropped, so a
    // sheet with a broken chain counts as read too.
    K7Gelesen() = true;
    const Record& satz = LVSatz();
    const std::string nummer = satz.text(P::PNr);
    lvK7Generation() = lineStoreOwner("LV").claim(lvZustand().gelesenAus, nummer);
    K7Zeilen& s = LVK7Zeilen();
    (void)K7ZeilenLaden(satz.int32(P::sheetHead.pos), s.anzahl, s.zeilen, s.bloecke, "LV", " " + nummer);
    s.aktuell = 0;
}

KALK::KALK() : K7ZeilenCursor(kKALK) {}

void KALK::ladenWennNoetig() const { PrüfeK7Gelesen(); }

void KALK::gelandet(K7Zeilen& s) {
    K7Rechenzustand& rz = k7Rechenzustand();
    const WertHalten<double> erg(rz.KALKZeilenErg, s.zeilen[std::size_t(s.aktuell)].Erg);
    std::string meldung;
    // Landing twice on a line does not double the totals, since the evaluator first takes the
    // line's old amounts out. Its message is dropped.
    K7ZeileAuswerten(1, true, s.zeilen, s.aktuell, 1.0, meldung);
}

std::string KALK::BAS() const { return feld().BAS.str(); }

void KALK::setBAS(const std::string& v) {
    if (K7Zeile* z = aktuelleZeile()) z->BAS.assign(v);
}

double KALK::PrHr() const { return feld().PrHr; }
// Rounded on reading only; the stored value stays as computed.
double KALK::BPr() const { return gerundet(feld().BPr); }
double KALK::BKo() const { return gerundet(feld().BKo); }

}  // namespace bau
