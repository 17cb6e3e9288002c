#pragma once
// Totals of the bill of quantities: one pass over the position records of
// ".PLV" (from record 41), group surcharges applied from the innermost
// level ("LG") outwards, then the surcharges of the whole bill from header
// record 16. Amounts: index 0 the total price, 1 to 4 the price shares.
//
// Every amount is rounded position by position to the project's currency
// decimals; the records are read in pieces of consecutive records, not one
// by one. A variant number is the text's value rounded to an Integer; only
// 0 to 9 select. Assignment codes given without a variant number change
// nothing, and a variant number without codes selects with no codes.

#include "base/variant.h"
#include "records/channels.h"

#include <cstdint>
#include <vector>

namespace bau {

// `Aktion` chooses the quantity: 0 (also when not given; the caller's
// variable is then set to 0) `LvM`, 1 `ArM`, 2 `ArM` + `KArM`, any other
// value 0; above 0 positions whose unit price is only shown count too.
void LVSummenErmitteln(const Kanal& kanal, int32_t Anz, std::vector<double>& LVSumMitZuNa,
                       std::vector<double>& LVSumOhneZuNa, double& LVEnthZuNa, double& LVKostenGesamt,
                       double& LVStundenGesamt, const Variant& Varinate = Variant::missing(),
                       const Variant& Zuord = Variant::missing(), Variant* Aktion = nullptr);

}  // namespace bau
