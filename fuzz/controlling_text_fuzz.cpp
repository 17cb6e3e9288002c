// Fuzz target of the cost-type text import: the line reading and the merge
// into in-memory tables of the three kinds of line. Nothing may crash; the
// merge may change only what a line names (descriptions, group assignment,
// amount, account of the entry of its number, or a new entry), keeps every
// stored entry in its order, and finds the same result through the index
// as through the literal search wherever both apply.

#include "core/apartment.h"
#include "core/record.h"
#include "layouts/controlling_layout.h"
#include "quantities/controlling_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace bau;
namespace E = layout::COEintrag;

// Stored entries carry a serial at positions 3 to 6, which no import writes.
controlling::Kette tabelle(const std::vector<int16_t>& nummern) {
    controlling::Kette k;
    k.daten.resize(1);
    k.bloecke.assign(2, 0);
    for (std::size_t i = 0; i < nummern.size(); ++i) {
        Record r(std::string(std::size_t(E::kLength), 'x'));
        r.setInt16(E::nummer.pos, nummern[i]);
        r.setInt32(3, int32_t(i + 1));
        r.setText(E::bezeichnung, "Gespeichert");
        (void)k.anfuegen(r.bytes());
    }
    return k;
}

bool beschreibbar(int pos) {
    for (Field f : {E::nummer, E::bezeichnung, E::gruppenzuordnung, E::ist, E::kontonummer})
        if (pos >= f.pos && pos < f.pos + f.width) return true;
    return false;
}

// Stored entries all there, in order, changed only in the fields an import
// writes; a new entry starts from blanks.
void pruefen(const controlling::Kette& vorher, const controlling::Kette& nachher) {
    if (nachher.n < vorher.n || nachher.n > std::max<int>(vorher.n, kostentext::kMaxEintraege)) std::abort();
    int32_t naechster = 1;
    for (int i = 1; i <= nachher.n; ++i) {
        const std::string& e = nachher.daten[std::size_t(i)];
        if (e.size() != std::size_t(E::kLength)) std::abort();
        const int32_t serie = Record(e).int32(3);
        if (serie == 0x20202020) continue;  // a new entry
        if (serie != naechster) std::abort();
        const std::string& alt = vorher.daten[std::size_t(naechster++)];
        for (int p = 1; p <= E::kLength; ++p)
            if (!beschreibbar(p) && e[std::size_t(p - 1)] != alt[std::size_t(p - 1)]) std::abort();
        if (Record(e).int16(1) != Record(alt).int16(1)) std::abort();
    }
    if (naechster != vorher.n + 1) std::abort();
}

void mischen(const std::vector<std::string>& zeilen, const kostentext::Importart& art,
             const std::vector<int16_t>& nummern) {
    const controlling::Kette vorher = tabelle(nummern);
    controlling::Kette schnell = vorher;
    std::vector<kostentext::Zeilenfehler> fehlerSchnell;
    (void)kostentext::zeilenMischen(zeilen, art, schnell, fehlerSchnell);
    pruefen(vorher, schnell);
    if (zeilen.size() > 2000) return;  // the literal way is quadratic
    controlling::Kette woertlich = vorher;
    std::vector<kostentext::Zeilenfehler> fehlerWoertlich;
    (void)kostentext::zeilenMischen(zeilen, art, woertlich, fehlerWoertlich, true);
    if (schnell.n != woertlich.n || fehlerSchnell.size() != fehlerWoertlich.size()) std::abort();
    for (int i = 1; i <= schnell.n; ++i)
        if (schnell.daten[std::size_t(i)] != woertlich.daten[std::size_t(i)]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view inhalt(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> zeilen(std::size_t(kostentext::kMaxZeilen) + 1);
    (void)kostentext::TextdateiZeilenLesen(inhalt, zeilen);
    if (zeilen.empty() || zeilen.size() > std::size_t(kostentext::kMaxZeilen) + 1) std::abort();

    const bool flagge = size > 0 && (data[0] & 1) != 0;
    const kostentext::Importart arten[] = {
        {'H', 10, 12, 9, true, false, true, false},
        {'G', 10, 12, 99, flagge, flagge, true, false},
        {'K', 9, 12, 9999, flagge, !flagge, flagge, true},
    };
    for (const kostentext::Importart& art : arten) {
        mischen(zeilen, art, {});
        mischen(zeilen, art, {-3, 1, 1, 5, 12, 400});  // in number order, a number twice
        mischen(zeilen, art, {12, 3, 7, 3});            // in no order
    }
    return 0;
}
