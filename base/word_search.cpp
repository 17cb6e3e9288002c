/*
 * Splits a search text into words, keeps them per apartment, and tests later texts for containing
 * all of them, so operation 1 has to run before operation 2.
 */
#include "base/word_search.h"

#include "core/apartment.h"
#include "base/basic_types.h"
#include "core/status.h"
#include "platform/utility/text_ops.h"

#include <algorithm>
#include <optional>

namespace bau {

namespace {

constexpr std::size_t kMaxWorte = 10;

struct WortListe {
    std::optional<std::vector<std::string>> worte;
    int16_t anzahl = 0;
};
PerApartment<WortListe> g_wortListe;

bool istTrenner(char c) { return c == '.' || c == ' '; }

}  // namespace

void S_WorteTrennen(std::string_view text, std::vector<std::string>& worte, int16_t& anzahl) {
    for (std::string& w : worte) w.clear();
    std::size_t index = 1;
    bool vorherTrenner = false;  // the start counts as no separator
    // For "a. b" the dot moves index to 2, the blank after it is skipped as part of the same run,
    // and b goes to word 2, so anzahl is 2.
    for (char c : text) {
        if (!istTrenner(c)) {
            // Words past the list's end are dropped rather than failing.
            if (index <= worte.size()) worte[index - 1] += c;
        } else if (!vorherTrenner && index <= worte.size()) {
            ++index;
        }
        vorherTrenner = istTrenner(c);
    }
    // The index stops one past the list when there are too many words: with 10 entries and 12
    // words it ends at 11, and the minimum gives 10.
    anzahl = static_cast<int16_t>(std::min(index, worte.size()));
}

void S_SuchWorte(int16_t operation, std::string_view suchText, std::string& text, int16_t& ergebnis) {
    WortListe& liste = g_wortListe.get();
    switch (operation) {
    case 1:
        liste.worte.emplace(kMaxWorte);
        S_WorteTrennen(suchText, *liste.worte, liste.anzahl);
        text = (*liste.worte)[0];
        break;
    case 2:
        if (!liste.worte) raiseBasicError(err::kSubscript);
        ergebnis = -1;
        for (int16_t i = 0; i < liste.anzahl; ++i) {
            if (util::QInstr2(1, text, (*liste.worte)[static_cast<std::size_t>(i)]) == 0) {
                ergebnis = 0;
                break;
            }
        }
        break;
    case 3:
        liste.worte.reset();
        liste.anzahl = 0;
        break;
    default:
        break;
    }
}

}  // namespace bau

