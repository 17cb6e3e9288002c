/*
 * Turns rows of name and value into fixed-width chain records and back, one chunk for each row.
 * Reading starts at the head in `Bloecke[1]` and cuts each chunk into its two columns. Writing
 * packs the rows up to the last filled one and restores the block list when the chain yields no
 * valid head.
 */
#include "project/info_table.h"

#include "base/strings.h"
#include "core/record.h"
#include "project/header_fields.h"
#include "project/text_store.h"

#include <algorithm>

namespace bau {

namespace {

constexpr Field kName{1, 30};
constexpr Field kWert{31, 60};

}  // namespace

void PositionsInfoLesenSchreiben(int32_t modus, std::vector<int32_t>& Bloecke, std::span<InfoZeile> tabelle) {
    // Entry 1 must exist, and the subtraction below must not wrap.
    if (Bloecke.size() < 2) Bloecke.resize(2, 0);
    const std::size_t kapazitaet = std::min(Bloecke.size() - 2, tabelle.size());
    if (modus == 1) {
        if (Bloecke[1] < 1) {
            for (auto& zeile : tabelle) zeile = {"", ""};
            return;
        }
        EigeneTextDatei plt;
        const std::vector<std::string> daten = plt.lesen("i", Bloecke, int16_t(kapazitaet));
        for (std::size_t i = 1; i < daten.size() && i <= kapazitaet; ++i) {
            const Record c(daten[i]);
            tabelle[i - 1] = {RTrim(c.text(kName)), RTrim(c.text(kWert))};
        }
        return;
    }
    if (modus != 2) return;
    // Joined and trimmed, a row counts when it compares above a blank.
    std::size_t letzte = kapazitaet;
    while (letzte > 0 && !(Trim(tabelle[letzte - 1][0] + tabelle[letzte - 1][1]) > " ")) --letzte;
    if (letzte == 0) {
        Bloecke[1] = 0;
        return;
    }
    std::vector<std::string> daten(1);
    // Blank rows between filled ones are written too, so that each row keeps its place.
    for (std::size_t i = 0; i < letzte; ++i) {
        Record c(std::size_t(kTextSatzChunk), ' ');
        c.setText(kName, tabelle[i][0]);
        c.setText(kWert, tabelle[i][1]);
        daten.push_back(c.bytes());
    }
    EigeneTextDatei plt;
    // The write may change the list, so the old head is kept aside.
    std::vector<int32_t> vorher = Bloecke;
    if (!kopfGilt(plt.schreiben("i", daten, Bloecke))) Bloecke = std::move(vorher);
}

}  // namespace bau
