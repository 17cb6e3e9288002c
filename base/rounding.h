#pragma once
// The one rounding rule of the system, the balancing of four rounded price
// shares against their rounded total, and the guarded quotient.
//
// Rounding adds 0.500001 rather than 0.5 before taking Int, so that values
// lying a hair below a half in binary round up and a half of a negative
// value rounds towards plus infinity (-2.345 gives -2.34 with 2 decimals).

#include "base/variant.h"

#include <string_view>

namespace bau {

// Int(x * f + 0.500001) / f with f = 10^d. The decimals text: "" takes the
// project's currency decimals WaehRu, "D" chooses d by the size of x (below
// 2: 2; to 150: 1; to 1000: 0; to 10000: -1; to 100000: -2; above: -3), any
// other text gives its leading number, rounded to an Integer.
double G_Runden(double x, std::string_view nachkomma);

// Rounds the four shares (each times faktor) and their sum so that the
// rounded shares add up to the rounded total: a difference goes to the
// largest rounded share (the first of equal ones). The inputs are taken by
// value, so a caller may pass its share variables as outputs too; the
// outputs are written in the order raw sum, rounded total, shares 1 to 4,
// so a variable passed as both raw sum and total ends with the total.
void G_RundungsAusgleich(double faktor, double k1, double k2, double k3, double k4,
                         double& rohSumme, double& r1, double& r2, double& r3, double& r4,
                         double& gesamt);

// a / b, or the Integer 0 when |b| is 0.00001 or less.
Variant G_Quotient(const Variant& a, const Variant& b);

}  // namespace bau
