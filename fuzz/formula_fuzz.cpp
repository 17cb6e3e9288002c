// Fuzz target of the formula interpreter: the evaluator (both ways, which
// must agree wherever the fast way reads the text), the syntax check and the
// assigning and evaluating commands, on any text up to 32,767 characters.

#include "calc/formula_command.h"
#include "calc/formula_eval.h"
#include "calc/formula_syntax.h"
#include "calc/global_variables.h"
#include "core/apartment.h"
#include "core/automation_error.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace bau;

struct Lauf {
    double wert = 0;
    int16_t status = 0;
    int32_t fehler = 0;
};

template <class F>
Lauf lauf(F rechne) {
    Lauf l;
    try {
        rechne(l.wert, l.status);
    } catch (const AutomationError& e) {
        l.fehler = e.number();
    }
    return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size < formel::kMaxLaenge ? size : formel::kMaxLaenge);
    // An odd first byte runs everything with a project's global table
    // loaded, which admits "&" into formulas.
    if (size > 0 && (data[0] & 1) != 0) GlobVarGeladenSetzen(true);

    bool schnellGelesen = false;
    const Lauf schnell = lauf([&](double& w, int16_t& s) { schnellGelesen = formelRechnenSchnell(text, w, s); });
    const Lauf umschreibend = lauf([&](double& w, int16_t& s) { formelRechnenUmschreibend(text, w, s); });
    if (schnellGelesen &&
        (schnell.fehler != umschreibend.fehler || schnell.status != umschreibend.status ||
         !(schnell.wert == umschreibend.wert || (schnell.wert != schnell.wert && umschreibend.wert != umschreibend.wert))))
        std::abort();  // the two ways of the evaluator disagree

    std::string geprueft = text;
    int16_t status = 0;
    FormelSyntaxPruefen(geprueft, status);

    std::string zeile;
    double wert = 0;
    FormelBefehl(formel::kStillAn, zeile, wert, 2, status);
    for (int16_t opcode : {formel::kZuweisen, formel::kRechnen, formel::kMitWertenUndBemerkung}) {
        zeile = text;
        status = 0;
        try {
            FormelBefehl(opcode, zeile, wert, 2, status);
        } catch (const AutomationError&) {
        }
    }
    Apartment::reset();
    return 0;
}
