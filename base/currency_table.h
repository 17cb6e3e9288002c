#pragma once
// The fixed euro conversion rates of the former national currencies of the
// euro area, as the table that a project's second currency is looked up in:
// a Variant array of rows 1 to 13 and columns 1 to 3 (code, units per euro,
// decimals as text). The rates are Doubles, the euro row's the Integer 1.

#include "base/variant.h"

#include <string>
#include <string_view>

namespace bau {

// Makes the table the 13 by 3 array of the rates.
void G_WaehrungsTabelle(Variant& tabelle);

// The rate and decimals of a currency code: "EUR" is 1 and "2" without a
// look at the table; any other code is compared exactly with column 1 of
// rows 1 to the table's last row. An unknown code leaves both as passed.
void G_WaehrungSuchen(const Variant& tabelle, std::string_view code, double& kurs,
                      std::string& nachkomma);

}  // namespace bau
