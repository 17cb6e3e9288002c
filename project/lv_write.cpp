// LV: writing the current position back, deleting it, inserting a new one,
// and the totals.

#include "project/lv.h"

#include "base/error_object.h"
#include "base/strings.h"
#include "platform/utility/bits.h"
#include "project/lv_hooks.h"
#include "project/lv_state.h"
#include "layouts/position_layout.h"
#include "project/position_numbers.h"
#include "project/project_state.h"
#include "project/uml.h"
#include "records/by_key.h"
#include "records/channels.h"

namespace bau {

namespace {

namespace P = layout::LVSatz;
constexpr int32_t kErster = P::kFirstDataRecord;
constexpr int32_t kKeinSatz = 99003;
constexpr int32_t kLetzterGeloescht = 99013;
constexpr int32_t kNichtSortiert = 990071;
constexpr int32_t kVorhanden = 990072;
constexpr int32_t kLeer = 990073;
// The protected sheet has no text of its own in the message table: the
// report names its source only.
constexpr int32_t kBlattGeschuetzt = 990074;

// Only a cursor on no record is refused before the key is looked for: a
// number beyond today's count may be a position that stands lower now,
// another user having deleted one before it.
bool ohneSatz(int32_t rec) { return rec < kErster; }

}  // namespace

bool LV::findenVorDemSchreiben() {
    // Where the key lies now; another user may have moved or deleted it.
    std::string gelesen;
    const ByKeyResult r = readByKey(projektZustand().PLVKan, lvSchluesselPlatz(schluessel_), schluessel_, rec_,
                                    gelesen);
    if (r.outcome == ByKey::Gone) return false;
    rec_ = r.position;
    lvZustand().gelesenAus = rec_;
    return true;
}

void LV::blattSchreiben() {
    Record& satz = LVSatz();
    if (util::GetBit(satz.text(P::flags), P::kBitKA_Geschuetzt) != 0) {
        melden(kBlattGeschuetzt, "LV:DBPut - K7 Write");
        return;
    }
    const LVHooks& hooks = lvHooks();
    if (!hooks.k7RechnenUndSpeichern) return;
    // A loaded sheet is saved even when it was emptied: else its old lines
    // would come back at the next load.
    const bool geladen = hooks.k7Gelesen && hooks.k7Gelesen();
    if (!geladen && (!hooks.k7ZeilenAnzahl || hooks.k7ZeilenAnzahl() <= 0)) return;
    int32_t kopf = satz.int32(P::sheetHead.pos);
    hooks.k7RechnenUndSpeichern(kopf);
    satz.setInt32(P::sheetHead.pos, kopf);
}

void LV::DBPut() {
    if (ohneSatz(rec_)) {
        keinSatz(kKeinSatz, "LV:DBPut");
        return;
    }
    // Another object's move filled the buffer: it holds another position.
    if (!pufferIstMeiner()) {
        melden(kKeinSatz, "LV:DBPut");
        return;
    }
    if (!findenVorDemSchreiben()) {
        keinSatz(kKeinSatz, "LV:DBPut");
        return;
    }
    texteSchreiben();
    blattSchreiben();
    zTexteSchreiben();
    (void)umlSatzSchreiben();
    const ByKeyResult r = writeByKey(projektZustand().PLVKan, lvSchluesselPlatz(schluessel_), schluessel_, rec_,
                                     LVSatz().bytes());
    if (r.outcome == ByKey::Gone) {
        // Deleted by another user between the check and the write.
        keinSatz(kKeinSatz, "LV:DBPut");
        return;
    }
    rec_ = r.position;
    lvZustand().gelesenAus = rec_;
    lvZustand().gelesenerSchluessel = LVSatz().text(P::PNr);
    schluessel_ = lvZustand().gelesenerSchluessel;
}

void LV::DBDelete() {
    if (ohneSatz(rec_)) {
        rec_ = 0;
        lvPufferLeeren();
        melden(kKeinSatz, "LV:DBDelte");
        return;
    }
    ProjektZustand& p = projektZustand();
    const ByKeyResult r = deleteByKey(p.PLVKan, lvSchluesselPlatz(schluessel_), schluessel_, rec_);
    if (r.outcome == ByKey::Gone) {
        keinSatz(kKeinSatz, "LV:DBDelte");
        return;
    }
    rec_ = r.position;
    readAfterChange([&] {
        const int32_t anz = lvAnzahlLesen();
        if (anz < rec_) rec_ = anz;
        if (anz < kErster) {
            eof_ = -1;
            bof_ = -1;
            keinSatz(kLetzterGeloescht, "LV:DBDelte");
            return;
        }
        move(rec_);
    });
}

void LV::DBInsertKey(std::string& NewLVNr) {
    ProjektZustand& p = projektZustand();
    // Lookups compare position numbers in upper case: so are they stored.
    std::string schluessel = UCase(NewLVNr);
    std::string art;
    int16_t ergebnis = 0;
    // The sort flag is read under the insert's lock, and the record comes
    // back as written: the cursor stands on it without reading anything.
    Record geschrieben;
    const int32_t platz = LVSortiertEinfuegen(p.PLVKan, p.PLVInd, schluessel, art, ergebnis, geschrieben);
    rec_ = platz;
    if (ergebnis != 3) NewLVNr = schluessel;
    if (ergebnis == 3) {
        rec_ = 0;
        lvPufferLeeren();
        melden(kNichtSortiert, "LV:DBInsertKey");
        return;
    }
    if (ergebnis == 1 || ergebnis == 2) {
        rec_ = 0;
        lvPufferLeeren();
        melden(ergebnis == 1 ? kLeer : kVorhanden, "LV:DBInsertKey");
        return;
    }
    if (platz == 0) return;
    standOnInserted(platz, geschrieben.bytes());
}

void LV::SummenRechnen(std::vector<double>& LVSumMitZuNa, std::vector<double>& LVSumOhneZuNa, double& LVEnthZuNa,
                       double* LVKostenGesamt, double* LVStundenGesamt, Variant* Varinate, Variant* Zuord,
                       Variant* Aktion) {
    double kosten = 0, stunden = 0;
    Variant keinVarinate = Variant::missing(), keinZuord = Variant::missing(), keineAktion = Variant::missing();
    LVSumMitZuNa.assign(5, 0.0);
    LVSumOhneZuNa.assign(5, 0.0);
    LVEnthZuNa = 0;
    ProjektZustand& p = projektZustand();
    if (const auto& summen = lvHooks().summenErmitteln)
        summen(p.PLVKan, lvAnzahlLesen(), LVSumMitZuNa, LVSumOhneZuNa, LVEnthZuNa, kosten, stunden,
               Varinate ? *Varinate : keinVarinate, Zuord ? *Zuord : keinZuord, Aktion ? *Aktion : keineAktion);
    if (LVKostenGesamt) *LVKostenGesamt = kosten;
    if (LVStundenGesamt) *LVStundenGesamt = stunden;
}

}  // namespace bau
