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
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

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

// An entry is a number of exactly the width or no number at all: a lookup
// compares with a key normalised to the width, so an entry of any other
// length (nothing yet, or a key set as the caller gave it) matches nothing
// and is kept as "no number". Fixed-size entries let an insert or delete
// move the rest of the table with one memmove.
struct Eintrag {
    std::array<char, kBreite> nummer{};
    bool gesetzt = false;
    bool ist(const std::string& schluessel) const {
        return gesetzt && std::string_view(nummer.data(), nummer.size()) == schluessel;
    }
    void setzen(const std::string& s) {
        gesetzt = s.size() == nummer.size();
        if (gesetzt) std::copy(s.begin(), s.end(), nummer.begin());
    }
};

struct Tabelle {
    std::vector<Eintrag> eintraege;
    Eintrag* eintrag(int64_t satz) {
        if (satz < kErster || satz > kLetzterMoeglich) return nullptr;
        if (eintraege.empty()) eintraege.resize(std::size_t(kPositionsTabelleEintraege));
        return &eintraege[std::size_t(satz - kErster)];
    }
    // Moves the entries of records von .. bis (both in the table) by one
    // record up (+1) or down (-1), the neighbour in that direction
    // overwritten.
    void schieben(int64_t von, int64_t bis, int richtung) {
        if (von > bis) return;
        Eintrag* erster = eintrag(von);
        std::memmove(erster + richtung, erster, std::size_t(bis - von + 1) * sizeof(Eintrag));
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
            t.eintrag(von + i)->setzen(
                stueck.substr(std::size_t(i * P::kLength + P::PNr.pos - 1), std::size_t(kBreite)));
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
                if (!t.eintrag(r)->ist(Schluessel)) continue;
                if (Operation == 1 && r == SatzNr) continue;
                if (Operation == 2) SatzNr = r;
                return -1;
            }
            return 0;
        }
        case 3:
            // Entries SatzNr .. Anz - 1 move up; the last of the table drops out.
            t.schieben(std::max<int64_t>(SatzNr, kErster), std::min<int64_t>(int64_t(Anz) - 1, kLetzterMoeglich - 1),
                       1);
            if (Eintrag* e = t.eintrag(SatzNr)) e->setzen(Schluessel);
            return 0;
        case 4:
            // Entries SatzNr + 1 .. Anz + 1 move down; the last moved stays too.
            t.schieben(std::max<int64_t>(int64_t(SatzNr) + 1, kErster + 1),
                       std::min<int64_t>(int64_t(Anz) + 1, kLetzterMoeglich), -1);
            return 0;
        case 5:
            if (Eintrag* e = t.eintrag(SatzNr)) e->setzen(Schluessel);
            return 0;
        case 6:
            t.eintraege = {};
            return 0;
        default:
            return 0;
    }
}

}  // namespace bau
