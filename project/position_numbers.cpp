// The position-number table and the insert of a position record.

#include "project/position_numbers.h"

#include "base/input_fields.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "core/apartment.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"
#include "layouts/position_layout.h"
#include "project/project_state.h"

#include <algorithm>

namespace bau {

namespace {

namespace P = layout::LVSatz;

constexpr int32_t kErster = P::kFirstDataRecord;
constexpr int32_t kLetzterMoeglich = kErster + kPositionsTabelleEintraege - 1;  // 100041
constexpr int kBreite = P::PNr.width;
constexpr int64_t kStueck = int64_t{1} << 20;  // bytes read at once
constexpr int32_t kTitel = 780;
constexpr int32_t kZuGross = 13445;
constexpr int32_t kKritisch = 16;

struct Tabelle {
    std::vector<std::string> eintraege;
    std::string* eintrag(int64_t satz) {
        if (satz < kErster || satz > kLetzterMoeglich) return nullptr;
        if (eintraege.empty()) eintraege.resize(std::size_t(kPositionsTabelleEintraege));
        return &eintraege[std::size_t(satz - kErster)];
    }
};
PerApartment<Tabelle> gTabelle;

std::string normalisiert(const std::string& s) { return S_LinksBuendig(Variant(RTrim(s)), int16_t(kBreite)); }

// The records the caller counts, within the table.
int32_t bis(int32_t anz) { return std::min(anz, kLetzterMoeglich); }

int16_t laden(int32_t& Anz) {
    std::string pfad = AktPrjPfad() + ".PLV";
    int64_t bytes = 0;
    if (!fileSystem().exists(pfad) || !fileSystem().fileSize(pfad, bytes).ok()) return -1;
    if (bytes / P::kLength > kLetzterMoeglich) {
        L_Beep();
        textdienst().MeldungZeigen(kTitel, kZuGross, kKritisch);
        return -1;
    }
    Kanal kanal;
    bool warOffen = false;
    DB_Open(pfad, access::kBytesReadOnly, kanal, Anz, warOffen);
    if (kanal.nr == 0) return -1;
    Tabelle& t = gTabelle.get();
    bool gelesen = lockRange(kanal).ok();
    const int32_t letzter = bis(Anz);
    std::string stueck;
    for (int64_t von = kErster; gelesen && von <= letzter;) {
        const int64_t anzahl = std::min<int64_t>(kStueck / P::kLength, letzter - von + 1);
        gelesen = readBytes(kanal, (von - 1) * P::kLength + 1, std::size_t(anzahl * P::kLength), stueck).ok();
        for (int64_t i = 0; gelesen && i < anzahl; ++i)
            *t.eintrag(von + i) = stueck.substr(std::size_t(i * P::kLength + P::PNr.pos - 1), std::size_t(kBreite));
        von += anzahl;
    }
    (void)unlockRange(kanal);
    DB_Close(kanal, warOffen);
    return gelesen ? 0 : -1;
}

}  // namespace

int16_t PositionsNummernTabelle(int16_t Operation, int32_t& Anz, std::string& Schluessel, int32_t& SatzNr) {
    Tabelle& t = gTabelle.get();
    switch (Operation) {
        case 0:
            return laden(Anz);
        case 1:
        case 2: {
            Schluessel = normalisiert(Schluessel);
            if (Operation == 2) SatzNr = 0;
            for (int32_t r = kErster; r <= bis(Anz); ++r) {
                if (*t.eintrag(r) != Schluessel) continue;
                if (Operation == 1 && r == SatzNr) continue;
                if (Operation == 2) SatzNr = r;
                return -1;
            }
            return 0;
        }
        case 3:
            for (int32_t r = bis(Anz - 1); r >= SatzNr && r >= kErster; --r)
                if (std::string* oben = t.eintrag(int64_t(r) + 1)) *oben = *t.eintrag(r);
            if (std::string* e = t.eintrag(SatzNr)) *e = Schluessel;
            return 0;
        case 4:
            for (int64_t r = std::max(int64_t(SatzNr) + 1, int64_t(kErster) + 1); r <= int64_t(Anz) + 1; ++r) {
                std::string* unten = t.eintrag(r - 1);
                std::string* e = t.eintrag(r);
                if (unten == nullptr || e == nullptr) break;
                *unten = *e;
            }
            return 0;
        case 5:
            if (std::string* e = t.eintrag(SatzNr)) *e = Schluessel;
            return 0;
        case 6:
            t.eintraege = {};
            return 0;
        default:
            return 0;
    }
}

}  // namespace bau
