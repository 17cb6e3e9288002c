#pragma once
// Element lines: their stored form in the "E" chain of ".PEF", their
// derivation from the template and from nested elements, the computation
// of a whole sheet with the dimension variables, and its display in a grid.
//
// Invariants
// - Reading derives texts, units, prices and amounts but evaluates no
//   formula: the stored quantities stand. Only `ElementBlattRechnen`
//   evaluates, and it visits all 200 slots.
// - An element already on the current nesting path counts as not found
//   (33440), so lines that reach their own element end.
// - A "P" line needs the list's directory; without one it finds nothing
//   (34285).
// - Nested elements are read afresh for every "E" line: nothing is cached,
//   so a sheet always shows the nested elements as they are stored.

#include "platform/dialog/grid_model.h"
#include "quantities/element_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace bau {

inline constexpr int kElementEintragLaenge = 103;

// The 103-character entry of a line; positions 78-103 NUL.
std::string elementEintrag(const Elementzeile& z);
// Fills `Nr`, `Ans`, `Erg` and `ErrFlag` from an entry (short entries read
// as blanks and zeros).
void elementZeileAusEintrag(std::string_view eintrag, Elementzeile& z);

void ElementZeileLeeren(Elementzeile& z);

// Reads the "E" chain of element `nr` (head in `bloecke[1]`) into `blatt`
// and derives every line; `pfad` holds the elements being read around it.
// `bloecke` comes back with the chain's blocks.
ChainResult ElementZeilenLesen(ElementListe* liste, const std::string& nr, std::vector<int32_t>& bloecke,
                               ElementBlatt& blatt, int16_t& anzahl, std::vector<std::string>& pfad);
// Writes lines 1..anzahl as the "E" chain of `nr`, rewriting the blocks in
// `bloecke` (0 entries get new blocks). The new head, 0 for no lines or a
// blank number; `ergebnis` says whether the chain was written.
int32_t ElementZeilenSchreiben(ElementListe& liste, const std::string& nr, std::vector<int32_t>& bloecke,
                               const ElementBlatt& blatt, int16_t anzahl, ChainResult& ergebnis);
void ElementZeileRechnen(ElementListe* liste, ElementBlatt& blatt, int i, std::vector<std::string>& pfad);
void ElementMassformelRechnen(double L, double B, double H, double S, double F, double V);
// Computes the whole sheet of element `nr`; with `zeigen` -1 each row is
// shown in `grid`. A null grid is touched not at all.
void ElementBlattRechnen(GridModel* grid, double L, double B, double H, double S, double F, double V,
                         ElementBlatt& blatt, int16_t zeigen, ElementListe* liste, const std::string& nr);
void ElementZeileAnzeigen(GridModel& grid, const Elementzeile& z, int32_t zeile);

}  // namespace bau
