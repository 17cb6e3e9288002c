#pragma once
// The resource-quantity lists `BMMengenListe`: per resource kind, every
// resource that an evaluation met since the last clear, with the record
// number where it lies in the project file and two quantity sums (for `Mg`
// and `MgWp`). The calculation run clears the lists before its first
// position and writes the sums into the project's resource records after
// its last one (the pass, quantity_pass.cpp).
//
// Invariants
// - Entries are numbered from 1 in the order they were met; index 0 holds
//   none. The capacity grows in steps of 100 and never loses an entry.
// - A number is found through a hash index of the exact numbers, so a
//   lookup costs the same with 10 or 10,000 entries.
// - A record number kept here is a hint only: another user's insert or
//   delete moves records, so every use compares the record's key first.
// - One set of lists per apartment, shared by every evaluation.
// - A record kept with its entry serves only while the calculation run is
//   active (which clears the lists at its start): outside a run every use
//   reads the file.
// - The run reads the project's file of a kind once, when it looks up its
//   first resource of the kind (`projektAbbild`); a number the file did not
//   hold then is searched in the file, since another user may have entered
//   it meanwhile. Emptied with the list.

#include "records/channels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bau {

struct BMMengenListe {
    std::vector<std::string> nummern{std::string()};  // 14 characters each; element 0 unused
    std::vector<int32_t> satzNr{0};                   // record in the project file
    std::vector<double> summe{0};                     // to become `Mg`
    std::vector<double> summeWp{0};                   // to become `MgWp`
    // The project record of the entry as the calculation run read it (empty
    // until then): a run reads each resource record once.
    std::vector<std::string> gelesen{std::string()};
    int32_t anzahl = 0;
    int32_t kapazitaet = 0;

    // The project's records of the kind as the run read them: by number, the
    // record number and the bytes (the first record of a number).
    struct Abbild {
        Kanal kanal;  // the channel read; another channel is read afresh
        std::unordered_map<std::string, std::pair<int32_t, std::string>> saetze;
    };
    std::optional<Abbild> projektAbbild;

    // The entry of `nr` (14 characters), 0 when absent.
    int32_t suchen(const std::string& nr) const;
    // Adds an entry with sums 0 and gives its index; on first use the
    // capacity becomes 100, then it grows by 100 as needed.
    int32_t anfuegen(const std::string& nr, int32_t satz);
    // A record was inserted at `position`: every record number at or above
    // it moves up one (the entries' and the run's read of the file).
    void verschieben(int32_t position);
    // Empties the list (count and capacity 0).
    void leeren();

private:
    // Entry numbers by number, open addressing (0 marks a free place; the
    // size is a power of two, at most half used): a lookup, which every
    // resource line of a run makes, reads one small array and one number.
    std::vector<int32_t> index_;
    int32_t platz(const std::string& nr) const;
};

// One entry of the outside list of resource quantities that the pass of
// code 10 updates (nothing in the server fills it).
struct AussenMenge {
    std::string nr;  // 14 characters
    double menge = 0;
    double mengeWp = 0;
};

// The per-apartment values of the resource-line computation.
struct BMRechenZustand {
    std::array<BMMengenListe, 4> listen;  // L, M, G, A
    double PosMengenFaktor = 0;           // quantity of the position being calculated
    bool MengenZielWp = false;            // quantities go to the second sums
    std::vector<AussenMenge> aussenListe;
};

BMRechenZustand& bmRechenZustand();

// The list of a kind letter "L", "M", "G" or "A".
BMMengenListe& BMMengenListeVon(char kind);

}  // namespace bau
