/*
 * Holds the apartment's channel entries, each tying a number to one particular open of a file.
 * DB_Open fills an entry through kanalEintrag, and forgetChannel blanks it. Lookups by handle or
 * number also ask the file number table, so a leftover entry alone proves nothing.
 */
#include "records/channel_table.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "records/file_numbers.h"

#include <array>

namespace bau {

namespace {
struct KanalTabelle {
    std::array<KanalEintrag, kMaxKanal + 1> eintraege;  // element 0 unused
};

PerApartment<KanalTabelle> gTabelle;
}  // namespace

KanalEintrag& kanalEintrag(int16_t nr, const char* routine) {
    if (nr < 1 || nr > kMaxKanal) throw AutomationError(err::kSubscript, routine, errorText(err::kSubscript));
    return gTabelle->eintraege[std::size_t(nr)];
}

void forgetChannel(int16_t nr) {
    if (nr < 1 || nr > kMaxKanal) return;
    KanalEintrag& e = gTabelle->eintraege[std::size_t(nr)];
    e.Modus = 0;
    e.Pfad.assign(kPfadBreite, ' ');
    e.Satzlaenge = 0;
    e.ErsterDatensatz = 0;
    e.serial = 0;
}

KanalEintrag* liveEntry(const Kanal& kanal) {
    if (kanal.nr < 1 || kanal.nr > kMaxKanal || kanal.serial == 0) return nullptr;
    KanalEintrag& e = gTabelle->eintraege[std::size_t(kanal.nr)];
    // Handle {3, 7} is dead once entry 3 carries serial 8, although the number still matches.
    if (e.Modus == 0 || e.serial != kanal.serial) return nullptr;
    if (!fileOfNumber(kanal.nr, kanal.serial)) return nullptr;
    return &e;
}

Kanal channelFor(int16_t nr) {
    if (nr < 1 || nr > kMaxKanal) return {};
    const KanalEintrag& e = gTabelle->eintraege[std::size_t(nr)];
    if (e.Modus == 0 || !fileOfNumber(nr, e.serial)) return {};
    // The serial travels with the number, so this handle fails in liveEntry after the entry is
    // cleared.
    return Kanal{nr, e.serial};
}

}  // namespace bau
