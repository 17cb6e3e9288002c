#pragma once
// The controlling chains of ".PK7" ("H" main groups, "g" groups, "k" cost
// types, "B" BAS entries, 117-byte entries, heads in ".PLV" record 4) and
// the one way to change them.
//
// Invariants
// - Every read-modify-write of a controlling chain (the run's targets, the
//   actual hours of `CO_BAS.DBPut`, the text import) holds the controlling
//   lock from the read of the head to the write of the new head: an
//   exclusive lock on 16 bytes of ".PLV" at 2^61 + 136 (far beyond its
//   records, so readers of the heads are never refused), taken through the
//   project's ".PLV" channel. A change another user makes meanwhile waits,
//   so it is never read stale and overwritten.
// - A change starts from the chain as stored at that moment, read whole
//   (up to the Integer count of a chain), never from a table a client
//   loaded earlier: no chain is written back shorter than it is stored.
// - A chain whose read reported damage, or that cannot be read, is not
//   written; a chain written only in part keeps the old head.

#include "records/channels.h"
#include "records/follow_chain.h"

#include "core/status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bau::controlling {

struct KettenArt {
    char art;        // kind letter of the chain
    int16_t kopf;    // position of its head in ".PLV" record 4
};
inline constexpr KettenArt kHauptgruppen{'H', 137};
inline constexpr KettenArt kGruppen{'g', 141};
inline constexpr KettenArt kKostenarten{'k', 145};
inline constexpr KettenArt kBASEintraege{'B', 149};

// Entry 1 to n of a chain as read (element 0 unused), each 117 bytes, and
// its block list (element 1 the head).
struct Kette {
    std::vector<std::string> daten;
    std::vector<int32_t> bloecke;
    int16_t n = 0;
    ChainResult gelesen = ChainResult::Complete;

    // Appends an entry (a new block at the next write); false when the
    // chain already holds the most entries a chain can count.
    bool anfuegen(std::string eintrag);
};

// Reads the chain as stored now, through the ".PLV" channel (head) and the
// side-file channel of ".PK7" (blocks). A failing head read is the status.
Status ketteLesen(const Kanal& plv, Kanal& pk7, int32_t& pk7Anz, KettenArt art, Kette& kette);

// What a change under the controlling lock came to.
enum class Aenderung {
    Geschrieben,   // the changed chain and its head are stored
    Unveraendert,  // the change asked for no write
    Beschaedigt,   // the stored chain read with damage (the user was told); nothing written
    Fehlgeschlagen // the lock, a read or the write failed; `status` says why
};

// Holds the controlling lock, reads the chain, lets `aendern` change it
// (returning false when nothing is to be written), writes it and its head.
// The lock is waited for a few seconds, then the change fails with 70.
Aenderung ketteAendern(const Kanal& plv, Kanal& pk7, int32_t& pk7Anz, KettenArt art,
                       const std::function<bool(Kette&)>& aendern, Status& status);

// The controlling lock alone (RAII), for callers that read several chains.
class KettenSperre {
public:
    explicit KettenSperre(const Kanal& plv);
    ~KettenSperre();
    KettenSperre(const KettenSperre&) = delete;
    KettenSperre& operator=(const KettenSperre&) = delete;
    const Status& status() const { return status_; }

private:
    Kanal plv_;
    Status status_;
};

}  // namespace bau::controlling
