// ABB: opening the register, the moves, inserting a key, seeking a key and
// writing the current offer back by its key.

#include "project/offer_register.h"

#include "base/error_object.h"
#include "base/settings.h"
#include "base/startup.h"
#include "base/text_helpers.h"
#include "platform/codepage/codepage.h"
#include "layouts/offer_register_layout.h"
#include "records/by_key.h"
#include "records/keyed_file.h"
#include "records/keyless_records.h"
#include "records/record_clearing.h"
#include "records/record_shift.h"

#include <algorithm>
#include <array>

namespace bau {

namespace {

namespace L = layout::ABBSatz;

constexpr int16_t kDateiArt = 20;
constexpr Long kKopfSaetze = L::kFirstDataRecord - 1;
constexpr int32_t kUngueltigeSatzNr = 99003;
constexpr int32_t kKeyVorhanden = 990072;

void melden(int32_t nr, const char* quelle) { FehlerMelden(nr, quelle); }

}  // namespace

ABB::ABB() : satz_(std::size_t(L::kLength)) {
    ServerStart();
    ABBSatzLeeren(satz_);
}

ABB::~ABB() {
    try {
        DB_Close(kanal_, wasOpen_);
    } catch (...) {
        // Nothing is left to write at the end; destructors never throw.
    }
}

void ABB::DBOpen() {
    (void)G_Init(10);
    // A second open starts afresh; the channel of the first is given back.
    if (kanal_.nr != 0) DB_Close(kanal_, wasOpen_);
    datei_ = einstellungen().glABBDat + "Angebotsbuch" + ".ABB";
    std::string name = datei_;
    DB_Open(name, access::kRecordsShared2, kanal_, anz_, wasOpen_);
}

void ABB::leeren() {
    ABBSatzLeeren(satz_);
    key_.clear();
}

// Inserts by other users raise the count in the header; reading it again
// before a move or a search lets this cursor reach their offers.
void ABB::anzLesen() {
    if (kanal_.nr == 0) return;
    DB_GetAnz(anz_, kanal_);
}

void ABB::DBMove() {
    eof_ = 0;
    bof_ = 0;
    if (satzNr_ > anz_) {
        satzNr_ = 0;
        eof_ = -1;
    }
    if (satzNr_ < L::kFirstDataRecord) {
        satzNr_ = 0;
        bof_ = -1;
    }
    if (satzNr_ == 0) {
        leeren();
        melden(kUngueltigeSatzNr, "ABB:DBMove");
        return;
    }
    std::string bytes;
    raiseIfFailed(readRecord(kanal_, satzNr_, bytes), "ABB:DBMove");
    // An offer without its number is told, once for each open.
    if (keylessRecord(bytes, L::Key)) tellKeyless(kanal_, satzNr_, satzNr_ == anz_, "ABB:DBMove");
    satz_ = Record(std::move(bytes));
    key_ = satz_.text(L::Key);
}

void ABB::MoveFirst() {
    anzLesen();
    satzNr_ = L::kFirstDataRecord;
    DBMove();
}

void ABB::MoveLast() {
    anzLesen();
    satzNr_ = anz_;
    DBMove();
}

void ABB::MoveNext() {
    anzLesen();
    satzNr_ = satzNr_ + 1;
    DBMove();
}

void ABB::MovePrevious() {
    anzLesen();
    satzNr_ = satzNr_ - 1;
    DBMove();
}

Long ABB::Anz() const { return std::max<Long>(anz_ - kKopfSaetze, 0); }

Long ABB::Rec() const { return std::max<Long>(satzNr_ - kKopfSaetze, 0); }

void ABB::setRec(Long v) {
    anzLesen();
    const int64_t ziel = std::max<int64_t>(std::min<int64_t>(int64_t(v) + kKopfSaetze, anz_), L::kFirstDataRecord);
    satzNr_ = Long(ziel);
    DBMove();
}

std::string ABB::Key() const { return satz_.text(L::Key); }

void ABB::setKey(std::string& v) {
    // Keys are stored upper-cased (the keyed insert does it), so the lookup
    // upper-cases too.
    v = upperCp1252(S_RechtsBuendig(Variant(v), int16_t(L::Key.width)));
    anzLesen();
    std::string schluessel = v;
    bool gefunden = false;
    DB_SearchKey(schluessel, anz_, kDateiArt, kanal_, satzNr_, gefunden, false);
    // Not found is looked at again under the whole-file lock: a search that
    // met another user's insert reads record by record, and a shift between
    // two reads can hide an offer that is there.
    if (nachSchluesselLaden(schluessel)) {
        return;
    } else {
        leeren();
        melden(kUngueltigeSatzNr, "ABB:Key");
    }
}

void ABB::DBInsertKey(std::string& NewABBJahr, std::string& NewABBNr, std::string& NewABBBereich,
                      std::string& NewABBLand) {
    const std::array<std::pair<std::string*, Field>, 4> teile{{{&NewABBJahr, L::keyYear},
                                                              {&NewABBNr, L::keyNumber},
                                                              {&NewABBBereich, L::keyArea},
                                                              {&NewABBLand, L::keyCountry}}};
    for (const auto& [teil, feld] : teile) {
        if (teil->size() > std::size_t(feld.width)) {
            leeren();
            melden(kUngueltigeSatzNr, "ABB:DBInsertKey");
            return;
        }
    }
    std::string schluessel;
    for (const auto& [teil, feld] : teile) {
        *teil = upperCp1252(S_LinksBuendig(Variant(*teil), int16_t(feld.width)));
        schluessel += *teil;
    }
    anzLesen();
    bool gefunden = false;
    std::string gesucht = schluessel;
    DB_SearchKey(gesucht, anz_, kDateiArt, kanal_, satzNr_, gefunden, false);
    if (gefunden) {
        leeren();
        melden(kKeyVorhanden, "ABB:DBInsertKey");
        return;
    }
    bool ok = false;
    Long position = 0;
    DB_NewKey(datei_, schluessel, kDateiArt, kanal_, anz_, position, ok);
    if (!ok) {
        // Another user inserted the key meanwhile; the keyed insert told.
        leeren();
        return;
    }
    satzNr_ = position;
    if (!nachSchluesselLaden(schluessel)) DBMove();
}

// Another user's insert or delete can shift the offer between the search and
// the read: the record is read by its key under the whole-file lock, starting
// at the number the search gave.
bool ABB::nachSchluesselLaden(const std::string& schluessel) {
    const KeyPlace ort = *keyPlaceOf(kDateiArt);
    std::string bytes;
    const ByKeyResult r = waitingForFile([&] { return readByKey(kanal_, ort, schluessel, satzNr_, bytes); });
    if (r.outcome == ByKey::Gone) return false;
    anzLesen();
    eof_ = 0;
    bof_ = 0;
    satzNr_ = r.position;
    satz_ = Record(std::move(bytes));
    key_ = satz_.text(L::Key);
    return true;
}

void ABB::DBPut() {
    if (satzNr_ > anz_ || satzNr_ < L::kFirstDataRecord) satzNr_ = 0;
    if (satzNr_ == 0 || key_.empty()) {
        satzNr_ = 0;
        leeren();
        melden(kUngueltigeSatzNr, "ABB:DBPut");
        return;
    }
    // The number is where the offer stood when it was read; the write finds
    // its key under the whole-file lock, so another user's insert or delete
    // meanwhile cannot send the edit onto a neighbour.
    const KeyPlace ort = *keyPlaceOf(kDateiArt);
    const ByKeyResult r =
        waitingForFile([&] { return writeByKey(kanal_, ort, key_, satzNr_, satz_.bytes()); });
    if (r.outcome == ByKey::Gone) {
        // Another user removed the offer: nothing is written, and the
        // buffer keeps the client's values.
        satzNr_ = 0;
        melden(kUngueltigeSatzNr, "ABB:DBPut");
        return;
    }
    satzNr_ = r.position;
    // Inserts of others moved it up: the count is at least where it stands.
    anz_ = std::max(anz_, satzNr_);
}

}  // namespace bau
