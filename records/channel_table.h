#pragma once
// The channel table `KanalTabelle` of the apartment: one entry for each
// channel number 1 to 50, free (`Modus` 0, `Pfad` blank) or naming the file
// open on that file number. Used by the channel routines only; holders of a
// channel go through records/channels.h.

#include "records/channels.h"

#include <cstdint>
#include <string>

namespace bau {

inline constexpr int16_t kMaxKanal = 50;
inline constexpr int kPfadBreite = 200;

struct KanalEintrag {
    int16_t Modus = 0;
    std::string Pfad = std::string(kPfadBreite, ' ');
    int16_t Satzlaenge = 0;
    int16_t ErsterDatensatz = 0;
    int16_t Formatwert = 0;
    uint64_t serial = 0;  // the serial of the open the entry names; 0 when free
};

// The entry of a channel number; error 9 (AutomationError) outside 1 to 50.
KanalEintrag& kanalEintrag(int16_t nr, const char* routine);
// Clears `Pfad`, `Satzlaenge`, `Modus`, `ErsterDatensatz` and the serial of
// the entry of nr; numbers outside 1 to 50 have none. Does not close.
void forgetChannel(int16_t nr);
// The entry a live handle names, or nullptr when the handle is dead, closed
// or no channel.
KanalEintrag* liveEntry(const Kanal& kanal);
// Whether the mode is one of the byte modes (the original's test: 199 or more).
inline bool isByteMode(int16_t modus) { return modus >= 199; }

}  // namespace bau
