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
#include "records/keyless_records.h"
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
    std::string daten;
    raiseIfFailed(readRecord(projektZustand().PLVKan, satz, daten), "LV:Move");
    // A position without its number in a sorted bill is told, once for each
    // open; the sort flag is read only for such a position.
    if (keylessRecord(daten, P::PNr) && lvSortiert() == -1)
        tellKeyless(projektZustand().PLVKan, satz, satz == anz, "LV:Move");
    standOn(satz, daten);
}

void LV::standOn(int32_t satz, const std::string& daten, bool texteLesen) {
    eof_ = 0;
    bof_ = 0;
    rec_ = satz;
    LVZustand& z = lvZustand();
    z.LVSatz.bytes().assign(daten);
    z.LVSatz.bytes().resize(std::size_t(P::kLength), '\0');
    z.gelesenAus = satz;
    z.gelesenerSchluessel = z.LVSatz.text(P::PNr);
    schluessel_ = z.gelesenerSchluessel;
    if (lvHooks().k7ZeilenVergessen) lvHooks().k7ZeilenVergessen();
    z.UMLGelesen = false;
    lueckenAufl_ = -1;
    if (texteLesen) zTexteLesen();
}

void LV::standOnInserted(int32_t satz, const std::string& daten) {
    l_.leeren();
    k_.leeren();
    n_.leeren();
    // A record the insert has just written holds no chain yet: its second
    // language's texts are empty without a read of their file.
    standOn(satz, daten, false);
    zKurz_.clear();
    zEinheit_.clear();
    zLang_.clear();
    zBloecke_.assign(kZKapazitaet + 2, 0);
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

void LV::setKey(const std::string& v) {
    std::string schluessel = UCase(Trim(v));
    LVSatz().setText(P::PNr, schluessel);
    int32_t anz = 0;
    std::string gesucht = schluessel;
    const Kanal& plv = projektZustand().PLVKan;
    if (plv.nr == 0) {
        move(DB_FindPosNr(gesucht, AktPrjPfad(), -1, anz));
        return;
    }
    // The lookup's place is a hint: another user's insert or delete can shift
    // the position before it is read. The record that holds the number is
    // read under the whole-file lock, looked for at the hint first, so the
    // cursor stands on this position or on none.
    const int32_t hinweis = DB_FindPosNr(gesucht, plv, anz);
    if (Trim(gesucht).empty()) {
        move(0);
        return;
    }
    const KeyPlace ort = lvSchluesselPlatz(gesucht);
    std::string gelesen;
    const ByKeyResult r = waitingForFile([&] { return readByKey(plv, ort, gesucht, hinweis, gelesen); });
    if (r.outcome == ByKey::Gone) {
        move(0);
        return;
    }
    l_.leeren();
    k_.leeren();
    n_.leeren();
    gelesen.resize(std::size_t(P::kLength), '\0');
    standOn(r.position, gelesen);
}

void LV::DBInit() { LVSatzLeeren(LVSatz()); }

}  // namespace bau
