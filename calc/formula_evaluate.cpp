// `FormelRechnen`: the fast way first, the rewriting way for the rest.

#include "calc/formula_eval.h"

#include "base/basic_types.h"

namespace bau {

void FormelRechnen(const std::string& text, double& ergebnis, int16_t& status) {
    // Positions inside the text are 16-bit: a longer text cannot be read.
    if (text.size() > formel::kMaxLaenge) raiseOverflow();
    if (formelRechnenSchnell(text, ergebnis, status)) return;
    formelRechnenUmschreibend(text, ergebnis, status);
}

}  // namespace bau
