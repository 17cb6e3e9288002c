// LV: creation, moves by record and by position number, the error reports.

#include "project/lv.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "project/lv_hooks.h"
#include "project/lv_state.h"
#include "layouts/position_layout.h"
#include "project/project_state.h"
#include "project/text_sets.h"
#include "records/by_key.h"
#include "records/keyed_file.h"
#include "records/record_clearing.h"
#include "records/record_shift.h"

namespace bau {

namespace {

namespace P = layout::LVSatz;
constexpr int32_t kErster = P::kFirstDataRecord;
constexpr int32_t kKeinSatz = 99003;
constexpr std::size_t kZKapazitaet = 1000;

}  // namespace

void LV::Kette::leeren() {
    text.clear();
    geaendert = false;
    bloecke.assign(kapazitaet + 2, 0);
}

LV::LV() {
    ServerStart();
    l_.leeren();
    k_.leeren();
    n_.leeren();
    zBloecke_.assign(kZKapazitaet + 2, 0);
    if (lvHooks().k7TabelleLeeren) lvHooks().k7TabelleLeeren();
}

void LV::melden(int32_t nr, const char* quelle) { FehlerMelden(nr, quelle, ""); }

void LV::keinSatz(int32_t nr, const char* quelle) {
    rec_ = 0;
    schluessel_.clear();
    lvPufferLeeren();
    melden(nr, quelle);
}

void LV::move(int32_t satz) {
    eof_ = 0;
    bof_ = 0;
    l_.leeren();
    k_.leeren();
    n_.leeren();
    const int32_t anz = lvAnzahlLesen();
    if (satz > anz) {
        satz = 0;
        eof_ = -1;
    }
    if (satz < kErster) {
        satz = 0;
        bof_ = -1;
    }
    rec_ = satz;
    if (satz == 0) {
        keinSatz(kKeinSatz, "LV:Move");
        return;
    }
    LVZustand& z = lvZustand();
    std::string daten;
    raiseIfFailed(readRecord(projektZustand().PLVKan, satz, daten), "LV:Move");
    z.LVSatz.bytes().assign(daten);
    z.LVSatz.bytes().resize(std::size_t(P::kLength), '\0');
    z.gelesenAus = satz;
    z.gelesenerSchluessel = z.LVSatz.text(P::PNr);
    schluessel_ = z.gelesenerSchluessel;
    if (lvHooks().k7ZeilenVergessen) lvHooks().k7ZeilenVergessen();
    z.UMLGelesen = false;
    lueckenAufl_ = -1;
    zTexteLesen();
}

void LV::zTexteLesen() {
    zKurz_.clear();
    zEinheit_.clear();
    zLang_.clear();
    zBloecke_.assign(kZKapazitaet + 2, 0);
    ProjektZustand& p = projektZustand();
    const Record& satz = LVSatz();
    zBloecke_[1] = satz.int32(P::secondLanguageHead.pos);
    (void)ZTextFelder(1, satz.text(P::PNr), p.PLTKan, p.PLTInd, zBloecke_, zKurz_, zEinheit_, zLang_);
}

bool LV::pufferIstMeiner() const {
    const LVZustand& z = lvZustand();
    return rec_ != 0 && z.gelesenAus == rec_ && z.gelesenerSchluessel == schluessel_;
}

void LV::MoveFirst() { move(kErster); }
void LV::MoveLast() { move(lvAnzahlLesen()); }
void LV::MoveNext() { move(rec_ + 1); }
void LV::MovePrevious() { move(rec_ - 1); }

int32_t LV::Anz() const {
    // Read afresh: another user may have inserted or deleted positions.
    const int32_t anz = lvAnzahlLesen();
    return anz >= kErster ? anz - (kErster - 1) : 0;
}

int32_t LV::Rec() const { return rec_ >= kErster ? rec_ - (kErster - 1) : 0; }

void LV::setRec(int32_t v) {
    const int32_t anz = lvAnzahlLesen();
    int64_t satz = int64_t(v) + (kErster - 1);
    if (satz > anz) satz = anz;
    if (satz < kErster) satz = kErster;
    move(int32_t(satz));
}

std::string LV::Key() const { return LVSatz().text(P::PNr); }

int32_t LV::satzUnterSperre(const std::string& schluessel) const {
    const Kanal& plv = projektZustand().PLVKan;
    if (plv.nr == 0 || Trim(schluessel).empty()) return 0;
    const KeyPlace ort = lvSchluesselPlatz(schluessel);
    std::string gelesen;
    const ByKeyResult r = waitingForFile([&] { return readByKey(plv, ort, schluessel, rec_, gelesen); });
    return r.outcome == ByKey::Gone ? 0 : r.position;
}

void LV::setKey(const std::string& v) {
    std::string schluessel = UCase(Trim(v));
    LVSatz().setText(P::PNr, schluessel);
    int32_t anz = 0;
    // Another user's insert or delete can shift the position between the
    // lookup and the read: the record read must hold the number, or the
    // lookup is made again (each miss means the bill changed meanwhile).
    constexpr int kVersuche = 20;
    for (int i = 0; i < kVersuche; ++i) {
        std::string gesucht = schluessel;
        // Through the project's own channel: no open and close per lookup.
        const Kanal& plv = projektZustand().PLVKan;
        int32_t satz = 0;
        if (plv.nr != 0) {
            satz = DB_FindPosNr(gesucht, plv, anz);
        } else {
            satz = DB_FindPosNr(gesucht, AktPrjPfad(), -1, anz);
        }
        // A lookup that met another user's lock reads record by record, and
        // a shift between two reads can hide a position that is there: the
        // look under the whole-file lock decides.
        if (satz == 0) satz = satzUnterSperre(gesucht);
        // Deletes since the lookup may have left the bill shorter than the
        // number found: the lookup is made again, rather than reporting a
        // position that is there as missing.
        if (satz != 0 && satz > lvAnzahlLesen()) continue;
        move(satz);
        if (satz == 0 || UCase(Trim(LVSatz().text(P::PNr))) == schluessel) return;
    }
    // Still on another position after every look: no current position
    // rather than one a following write would give this one's values.
    move(0);
}

void LV::DBInit() { LVSatzLeeren(LVSatz()); }

}  // namespace bau
