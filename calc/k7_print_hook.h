#pragma once
// The evaluator's print action (action 2): the line goes to the
// calculation-sheet print's row routine `K7ZeileDrucken`, which lives in
// legends/, above this folder. legends/ fills the hook when it is loaded;
// without it the print action prints nothing.

#include "layouts/k7_line.h"

#include <cstdint>
#include <functional>

namespace bau {

// Prints one evaluated line; `Ebene` is the depth of the line in the
// expansion of position references (0 for the sheet's own lines).
using K7ZeileDruckenHook = std::function<void(K7Zeile& Zeile, double& Faktor, int16_t Ebene)>;

// The hook of every apartment that sets none of its own (load time).
void setK7ZeileDruckenVorgabe(K7ZeileDruckenHook hook);
// The hook of the calling apartment; an empty one goes back to the default.
void setK7ZeileDrucken(K7ZeileDruckenHook hook);

// The print action's call, with the current reference depth.
void k7ZeileDruckenAufrufen(K7Zeile& Zeile, double Faktor);

}  // namespace bau
