#pragma once
// The second currency of the open project: the conversion formula, the
// factor and the code stored in ".PLV" record 4.

#include <string>

namespace bau {

// Reads the three values through the project's ".PLV" (a read-only open
// that hands out the open project's channel again). A code field never
// written (six NULs) gives "EUR" and the factor 1 / the euro rate of the
// project's currency `Waeh`; a factor whose size is below 1E-7 gives 1.
// Without an open project the results are "", 1 and "".
void G_ZweitWaehrungFaktor(std::string& formel, double& faktor, std::string& zweitWaehrung);

}  // namespace bau
