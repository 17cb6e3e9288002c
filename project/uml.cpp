// The apportionment record of the current position and its view `UML`.

#include "project/uml.h"

#include "base/startup.h"
#include "platform/utility/bits.h"
#include "project/lv_state.h"
#include "layouts/position_layout.h"
#include "project/project_state.h"
#include "layouts/uml_layout.h"
#include "records/follow_chain.h"
#include "records/record_shift.h"

namespace bau {

namespace {

namespace U = layout::UMLSatz;
namespace P = layout::LVSatz;

constexpr Field kEP[] = {P::EP1, P::EP2, P::EP3, P::EP4};

// `anteil` picks the target group, `uShare` or `aShare`; shares count from 1 while `kEP` counts
// from 0.
void anteileVonPosition(Record& uml, const Record& lv, Field (*anteil)(int)) {
    for (int k = 1; k <= 4; ++k) uml.setDbl(anteil(k).pos, lv.dbl(kEP[k - 1].pos));
}

// Loads the record first, so the shares are those settled by `PruefeUMLGelesen`, not leftovers of
// an earlier position.
double summe(Field (*anteil)(int)) {
    PruefeUMLGelesen();
    const Record& uml = lvZustand().UMLSatz;
    double s = 0;
    for (int k = 1; k <= 4; ++k) s += uml.dbl(anteil(k).pos);
    return s;
}

}  // namespace

void UMLSatzInit() {
    LVZustand& z = lvZustand();
    const Record& lv = z.LVSatz;
    Record& uml = z.UMLSatz;
    // Clears the whole record first, so fields not set below, such as `kEp`, keep nothing of the
    // previous position.
    uml.fill(1, U::kLength, '\0');
    uml.setInt16(U::Res9.pos, 1);
    uml.setText(U::kind, std::string(1, U::kKind));
    uml.setText(U::PNr, lv.text(P::PNr));
    uml.fill(U::marker.pos, 3, ' ');
    const bool auswerfen = util::GetBit(lv.text(P::flags), P::kBitEP_Auswerfen) != 0;
    // A position with the `kBitEP_Auswerfen` bit set starts with quantity 0 instead of its own
    // `LvM`.
    uml.setDbl(U::Mg.pos, auswerfen ? 0.0 : lv.dbl(P::LvM.pos));
    anteileVonPosition(uml, lv, U::uShare);
    anteileVonPosition(uml, lv, U::aShare);
}

void PruefeUMLGelesen() {
    LVZustand& z = lvZustand();
    if (z.UMLGelesen) return;
    UMLSatzInit();
    z.UMLGelesen = true;
    const int32_t nummer = z.LVSatz.int32(P::umlNumber.pos);
    if (nummer <= 0) return;
    std::string daten;
    raiseIfFailed(readRecord(projektZustand().PK7SatzKan, nummer, daten, U::kLength), "UML");
    Record& uml = z.UMLSatz;
    uml.bytes().assign(daten);
    // Brings the buffer to full length, so the fields at its end can be read even if fewer bytes
    // came.
    uml.bytes().resize(std::size_t(U::kLength), '\0');
    if (uml.text(U::kind)[0] != U::kKind) {
        // With the number at 0, `umlSatzSchreiben` takes its branch for new records instead of
        // overwriting the foreign one.
        z.LVSatz.setInt32(P::umlNumber.pos, 0);
        UMLSatzInit();
        return;
    }
    // Shares marked `kKeep` stay as stored; the others are renewed in the buffer. With a stored
    // `aShare(1)` of 10 and an `EP1` of 12, a kept a-group stays 10 and an unmarked u-group
    // follows it to 10; with neither marked, both become 12.
    const bool aBleibt = uml.text(U::aMarker)[0] == U::kKeep;
    if (!aBleibt) anteileVonPosition(uml, z.LVSatz, U::aShare);
    if (uml.text(U::uMarker)[0] == U::kKeep) return;
    if (!aBleibt) {
        anteileVonPosition(uml, z.LVSatz, U::uShare);
        return;
    }
    for (int k = 1; k <= 4; ++k) uml.setDbl(U::uShare(k).pos, uml.dbl(U::aShare(k).pos));
}

bool umlSatzSchreiben() {
    LVZustand& z = lvZustand();
    // Nothing was loaded, so nothing can have changed; this counts as success.
    if (!z.UMLGelesen) return true;
    ProjektZustand& p = projektZustand();
    int32_t nummer = z.LVSatz.int32(P::umlNumber.pos);
    if (nummer <= 0) {
        // A new record is written before the count claims it.
        nummer = newSideFileRecord(p.PK7Kan, U::kLength, p.PK7Ind, z.UMLSatz.bytes());
        if (nummer <= 0) return false;
        p.PK7SatzInd = nummer;
        // The number stands only in the shared `LVSatz` so far; the caller must write that record
        // afterwards, or the position loses its link.
        z.LVSatz.setInt32(P::umlNumber.pos, nummer);
        return true;
    }
    raiseIfFailed(writeRecord(p.PK7SatzKan, nummer, z.UMLSatz.bytes()), "LV:DBPut");
    return true;
}

UML::UML() { ServerStart(); }

double UML::Mg() const {
    PruefeUMLGelesen();
    return lvZustand().UMLSatz.dbl(U::Mg.pos);
}

double UML::kEp() const {
    PruefeUMLGelesen();
    return lvZustand().UMLSatz.dbl(U::kEp.pos);
}

double UML::aEp() const { return summe(U::aShare); }

void UML::setMg(double v) {
    // Loading must come first: a later load would overwrite the new quantity with the stored or
    // initial one.
    PruefeUMLGelesen();
    lvZustand().UMLSatz.setDbl(U::Mg.pos, v);
}

double UML::uEp() const { return summe(U::uShare); }

}  // namespace bau
