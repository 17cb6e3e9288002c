#pragma once
// The parts of the billing-quantity run (billing_run.h) that its files
// share: the settings as the run reads them, the positions by number, the
// in-place write of the billed rows and the update of the positions.

#include "layouts/measurement_layout.h"
#include "records/channels.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace bau::abrechnung {

// The bounds and switches of record 5 of ".PLV", normalised.
struct Grenzen {
    int16_t vonLz = 0, bisLz = 0, vonAz = 0, bisAz = 0;
    std::string vonBTC, bisBTC;      // 4 characters
    std::string vonPos, bisPos;      // 14 characters
    std::string buchstaben;          // `Mark` letters (filter 1)
    int16_t zaNummer = 0;            // `ZA` number (filter 3)
    std::string vonAMBL, bisAMBL;    // 8 characters
    int16_t vonFi = 0, bisFi = 0, vonPa = 0, bisPa = 0, vonTask = 0, bisTask = 0, vonTakt = 0, bisTakt = 0;
    int16_t filterArt = 0;
    int16_t addierModus = 0;
    int16_t lzVonNull = 0;
    int16_t nachrechnen = 0;
};

// Reads the settings (record 5 through `plv`), switches the position filter
// off for the legends that bill every position, and completes and orders
// every bound pair.
Grenzen einstellungenLesen(const Kanal& plv);

// A position of the bill, by its 14-character number: the fields of the
// filter and what the run gathers for it.
struct Posten {
    char Mark = ' ';
    int16_t ZA = 0;
    int32_t kopf = 0;   // ".PAF" block of the first billed row
    double A = 0;       // measured sum
    double B = 0;       // corrected sum
};
using Positionen = std::unordered_map<std::string, Posten>;

// The positions of ".PLV" records 41 to the count (the first record of a
// number that stands twice).
Positionen positionenLesen(const Kanal& plv, int32_t anz);

// `ArM`, `KArM` and `AbrKopf` of every position from its sums, by number,
// under the whole-file lock of ".PLV"; with progress.
void positionenSchreiben(const Kanal& plv, const Positionen& positionen, bool addieren);

// The billed rows j of a sheet (each row's 109-character chunk into its
// block of ".PAF", directly behind the block's header), all in one writer's
// turn of the side file, so that another user reads the sheet's rows all
// before the run or all after it.
void zeilenSchreiben(const Kanal& paf, const std::vector<int32_t>& bloecke, std::span<const ABFZeile> zeilen,
                     const std::vector<int>& billed);

// Re-evaluates the formula of billed row j with the variables of the rows
// above it; its result stays.
void formelNachrechnen(std::span<ABFZeile> zeilen, int j);

// The host's progress display, ended on every way out.
class Fortschritt {
public:
    Fortschritt(int32_t von, int32_t bis, int32_t beschriftung);
    ~Fortschritt();
    Fortschritt(const Fortschritt&) = delete;
    Fortschritt& operator=(const Fortschritt&) = delete;
    // Every tenth step is shown.
    void schritt(int32_t wert, int32_t zaehler);
};

}  // namespace bau::abrechnung
