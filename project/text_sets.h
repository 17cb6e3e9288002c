#pragma once
// Small packers of position and project values into chains of the text
// store ".PLT" and into header fields of ".PLV":
// - `ZTextFelder`: the three second-language texts of a position, one
//   chain "Z" keyed by the position number: short text, "|", unit, "|",
//   long text. Neither the short text nor the unit may hold a "|" (the
//   cursor refuses one), or the texts would come back shifted.
// - `HKZBits`: the HKZ code 0 to 3 in bits 22 and 23 of a position's flags.
// - `LVKopfZaehler` and `PositionsFelderLesenSchreiben`: the project's three
//   text sets "A", "R" and "B" of seven texts each, kept twice (the old
//   form of two chunks and the new form of seven) as unkeyed chains "A",
//   whose heads stand in header records 2 and 4.
// The text-set chains go through a ".PLT" channel of the call's own.

#include "records/follow_chain.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bau {

// Mode 1 reads the chain at `Bloecke[1]`; a chain without a "|" leaves the
// three texts as they are, one with a single "|" sets only the short text.
// Mode 2 writes the three texts (an all-blank set gives head 0 and writes
// nothing) and leaves the head in `Bloecke[1]`; a chain that could not be
// written leaves the list as it came, so the caller keeps its old head.
ChainResult ZTextFelder(int32_t modus, const std::string& Schluessel, const Kanal& kanal, int32_t& Anz,
                        std::vector<int32_t>& Bloecke, std::string& KurzText, std::string& Einheit,
                        std::string& LangText);

// Mode 1 reads the code from the flags (8 characters); any other mode writes
// codes 0 to 3 into them and leaves them alone for any other code.
void HKZBits(int32_t modus, std::string& Bits, int16_t& Code);

// The heads of text set "A", "R" or "B": mode 1 reads both from the header
// records, 2 writes them. Any other letter does nothing.
void LVKopfZaehler(int32_t modus, const std::string& Satz, const Kanal& kanal, int32_t& AlterKopf,
                   int32_t& NeuerKopf);

// Texts 1 to 7 are elements 0 to 6. Mode 1 reads the new form when it has a
// head (or the old has none), else the old form (texts 6 and 7 empty);
// mode 2 writes both forms into the blocks of their stored chains and
// returns both heads.
using TextSatz = std::array<std::string, 7>;
void PositionsFelderLesenSchreiben(int32_t modus, int32_t& AlterKopf, int32_t& NeuerKopf, TextSatz& Texte);

}  // namespace bau
