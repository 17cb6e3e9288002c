#pragma once
// Gaps in the texts of a position: places marked "&" + digits where a value
// is filled in for the position, and the position's gap table that holds
// the fill-ins, stored as the chain "Ü" of ".PLT" with its head in the
// position record.
//
// Markers: "&" + five digits (number 01-99, kind 0-2, width in
// characters) is a long marker of six characters; "&" + three digits and a
// non-digit (or the end of the text) a short one of four, width 43. Any
// other "&" is text. A position following a base position ("GP") inherits
// the base position's gaps; their ids end in "GP".
//
// Invariants
// - A scan never loops: after a fill-in it goes on behind the inserted
//   text, so a fill-in holding its own marker is not filled again.
// - A marker whose number no entry of the table has is filled as an empty
//   gap (dots of its width), never from another gap's entry.
// - Entries are read and written only inside the caller's table: a stored
//   table longer than the table's rows loads the rows it has, and gap
//   number 00 never lands in row 0.
// - Nothing is kept between calls but the host that receives unfilled
//   gaps (`LueckenEmpfaenger`), which this server never sets itself.

#include "base/basic_types.h"
#include "base/variant.h"
#include "records/channels.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bau {

// Rows 0 to n of the gap table: column 0 the gap id, column 1 the fill-in.
// Row 0 is not used by a well-formed table; `LV.LTxt` makes rows 0 to 1000.
using LueckenTabelle = std::vector<std::array<std::string, 2>>;

// The host that receives the unfilled gaps of an assembled long text.
class LueckenEmpfaengerObjekt {
public:
    virtual ~LueckenEmpfaengerObjekt() = default;
    virtual void SetTexte2SS(std::string& PosNr, std::string& Art, const std::string& SaA) = 0;
};
void setLueckenEmpfaenger(std::shared_ptr<LueckenEmpfaengerObjekt> empfaenger);

// The mask character that hides "&" from the fill pass.
inline constexpr char kLueckenMaske = '\xFE';

// Modus 1 reads the stored table (`Zeiger`[1] its head) into `Luecken` and
// `Anzahl`; 2 writes entries 1..`Anzahl` (fill-ins trimmed in place) and
// leaves the head in `Zeiger`[1] (0: no table); 3 collects the gaps of
// record `Zusatz3` of the ".PLV" whose channel number is `Zusatz1`
// (`Zusatz2` its last record) from the base position's texts, its own short
// text when it is a "GP" and `LText`, with the numbering check; 4 assembles
// the long text `LText` with every gap filled, `Zusatz1` -1 handing over
// unfilled kind-0 gaps too, `Zusatz2` the unfilled flag in and out (Long,
// -1 = set). `Art` is not used.
void LV_LangtextAufbauen(Integer Modus, const std::string& Art, const std::string& PosNr, const Kanal& PLTKan,
                         Long& PLTInd, LueckenTabelle& Luecken, std::vector<Long>& Zeiger, Integer& Anzahl,
                         std::string& LText, const Variant& Zusatz1, Variant& Zusatz2, Variant& Zusatz3,
                         Variant* FehlerFlag = nullptr, const std::string& SaA = "  ",
                         const std::string& KTx = "");

}  // namespace bau
