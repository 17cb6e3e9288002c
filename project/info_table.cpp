#include "project/info_table.h"

#include "base/strings.h"
#include "core/record.h"
#include "project/project_state.h"
#include "records/follow_chain.h"

namespace bau {

namespace {

constexpr int16_t kChunk = 117;
constexpr Field kName{1, 30};
constexpr Field kWert{31, 60};

}  // namespace

void PositionsInfoLesenSchreiben(int32_t modus, std::vector<int32_t>& Bloecke, InfoTabelle& tabelle) {
    ProjektZustand& z = projektZustand();
    if (Bloecke.size() < 2) Bloecke.resize(2, 0);
    std::string keinName;
    int16_t n = 0;
    if (modus == 1) {
        if (Bloecke[1] < 1) {
            for (auto& zeile : tabelle) zeile = {"", ""};
            return;
        }
        std::vector<std::string> daten(kInfoZeilen + 1);
        (void)DB_Folgedaten(folgemodus::kLesen, keinName, kChunk, "i", "", z.PLTKan, z.PLTInd, daten, Bloecke, n);
        for (std::size_t i = 1; i <= std::size_t(n) && i <= kInfoZeilen; ++i) {
            const Record c(daten[i]);
            tabelle[i - 1] = {RTrim(c.text(kName)), RTrim(c.text(kWert))};
        }
        return;
    }
    if (modus != 2) return;
    std::size_t letzte = kInfoZeilen;
    while (letzte > 0 && Trim(tabelle[letzte - 1][0] + tabelle[letzte - 1][1]).empty()) --letzte;
    if (letzte == 0) {
        Bloecke[1] = 0;
        return;
    }
    std::vector<std::string> daten(1);
    for (std::size_t i = 0; i < letzte; ++i) {
        Record c(std::size_t(kChunk), ' ');
        c.setText(kName, tabelle[i][0]);
        c.setText(kWert, tabelle[i][1]);
        daten.push_back(c.bytes());
    }
    n = int16_t(letzte);
    (void)DB_Folgedaten(folgemodus::kSchreiben, keinName, kChunk, "i", "", z.PLTKan, z.PLTInd, daten, Bloecke, n);
}

}  // namespace bau
