#pragma once
// The state of the calculation run that the resource lines book into:
// hours by BAS number and costs by cost type while the run is active, and
// the abort request. The BAS number of the line being evaluated and the
// run's flag for the evaluator are the sheet evaluation's (calc/k7_state.h).
//
// Invariants
// - `CORechenlauf` is set only between the run's start and its clean-up;
//   outside it the tables hold one element and nothing is booked.
// - Bookings go by direct index into tables of 10,000 entries; a code
//   outside 0 to 9999 is not booked but kept in `uebergangen` (one entry per
//   kind and code), which the run lists in its report.
// - One state per apartment.
//
// The codes a run skipped are listed in its report under "NICHT GEBUCHTE
// BETRÄGE" (key K703); a sheet ended by damage under "BESCHÄDIGTE
// KALKULATIONEN" (K704).

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace bau {

inline constexpr int32_t kCOTabellenGroesse = 10000;

struct RechenlaufZustand {
    bool CORechenlauf = false;
    std::vector<double> COStunden = std::vector<double>(1, 0.0);
    std::vector<double> COKosten = std::vector<double>(1, 0.0);
    bool RechenlaufAbbruch = false;
    // The cost-group collection: while `COGruppenSammeln` is set, every cost
    // booked to a cost type goes to its group as well. Nothing sets it.
    bool COGruppenSammeln = false;
    std::vector<int16_t> COKostenGruppe;
    std::vector<double> COGruppenKosten;
    // Codes whose bookings were skipped: ('S', BAS number) or ('K', cost type).
    std::set<std::pair<char, int32_t>> uebergangen;
    // A run is in progress (from its start to the end of its clean-up).
    bool laeuft = false;
};

RechenlaufZustand& rechenlaufZustand();

// Books hours under a BAS number / costs under a cost type while the run is
// active; a code outside 0 to 9999 is remembered instead.
void coStundenBuchen(int32_t bas, double stunden);
void coKostenBuchen(int32_t kostenart, double betrag);

// True while a calculation run is in progress in this apartment.
bool rechenlaufAktiv();

}  // namespace bau
