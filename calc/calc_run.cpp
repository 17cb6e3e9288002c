/*
 * Starts and guards the calculation run, and keeps what outlives a single run: the event hook and
 * the report lines, both held per apartment. K7Rechenlauf takes a local Lauf through starten,
 * bereichSetzen, positionenRechnen and beenden, in that order. While a run yields to events,
 * client code can call back in; the nested-run test and the project-close check both ask
 * rechenlaufAktiv and report the same error.
 */
#include "calc/calc_run.h"

#include "base/error_object.h"
#include "base/host_form.h"
#include "base/text_helpers.h"
#include "calc/calc_run_steps.h"
#include "calc/k7_state.h"
#include "calc/run_state.h"
#include "core/apartment.h"
#include "platform/dialog/form_model.h"
#include "project/close_guard.h"
#include "layouts/position_layout.h"
#include "layouts/uml_layout.h"
#include "records/record_shift.h"

#include <cmath>

namespace bau {

namespace {

namespace P = layout::LVSatz;

struct LaufVorgaben {
    std::function<void()> ereignisse;
    std::vector<std::string> bericht;
};

PerApartment<LaufVorgaben> gVorgaben;

// A project open or close while a run yields would close the run's files.
[[maybe_unused]] const bool gSchliessenGeprueft = [] {
    // Registered during static initialisation, so no caller has to set it up. Returning true
    // refuses the close or open, after the error has been reported under `quelle`.
    setProjektSchliessenPruefung([](const std::string& quelle) {
        if (!rechenlaufAktiv()) return false;
        FehlerMelden(rechenlauf::kLaeuftBereits, quelle, rechenlauf::kLaeuftBereitsText);
        return true;
    });
    return true;
}();

}  // namespace

// An empty function brings back the default, FormModel::doEvents.
void setRechenlaufEreignisse(std::function<void()> ereignisse) { gVorgaben->ereignisse = std::move(ereignisse); }

// Refers to the live list, which the next run changes; copy it to keep the lines longer.
const std::vector<std::string>& rechenlaufBericht() { return gVorgaben->bericht; }

namespace rechenlauf {

void ereignisseAbarbeiten() {
    if (gVorgaben->ereignisse)
        gVorgaben->ereignisse();
    else
        FormModel::doEvents();
}

std::vector<std::string>& bericht() { return gVorgaben->bericht; }

}  // namespace rechenlauf

double MengenBasisWert(int16_t Code, const Record& Position, const Kanal& umlKanal) {
    switch (Code) {
    case 101: return Position.dbl(P::Pm1.pos);
    case 102: return Position.dbl(P::Pm2.pos);
    case 103: return Position.dbl(P::Pm3.pos);
    case 104: return Position.dbl(P::Pm4.pos);
    case 106: return Position.dbl(P::ArM.pos);
    case 107: return Position.dbl(P::ArM.pos) + Position.dbl(P::KArM.pos);
    // Without an apportionment record (number 0 or less) the position's own `LvM` counts, and the
    // "W"/"E" rule below is not applied. A failed read raises an error, so it cannot pass as
    // quantity 0.
    case 105: {
        const int32_t uml = Position.int32(P::umlNumber.pos);
        if (uml <= 0) return Position.dbl(P::LvM.pos);
        std::string satz;
        raiseIfFailed(readRecord(umlKanal, uml, satz, layout::UMLSatz::kLength), "K7Rechenlauf");
        return Record(satz).dbl(layout::UMLSatz::Mg.pos);
    }
    // With `LvM` 12, a "W" position gives 0, an "E" position gives 0 if its flag bit is set and
    // otherwise 12.
    default: {
        const std::string poa = Position.text(P::PoA);
        if (poa == "W") return 0;
        if (poa == "E" && G_BitGesetzt(Position.text(P::flags), P::kBitEP_Auswerfen)) return 0;
        return Position.dbl(P::LvM.pos);
    }
    }
}

void K7Rechenlauf(int16_t Modus, const Variant& Exportdatei, const Variant& /*Frei*/, Variant& Ergebnis,
                  std::string& VonPos, std::string& BisPos) {
    if (rechenlaufAktiv()) {
        // A client call made while the run lets messages run: the running
        // run's tables and channels must stay as they are.
        FehlerMelden(rechenlauf::kLaeuftBereits, "K7Rechenlauf", rechenlauf::kLaeuftBereitsText);
        Ergebnis = Variant(int16_t(-1));
        return;
    }
    rechenlauf::Lauf lauf(Modus);
    if (!lauf.starten(Exportdatei)) {
        Ergebnis = Variant(int16_t(-1));
        return;
    }
    // Changes the caller's strings, so a refused or failed start leaves them as they were given.
    lauf.bereichSetzen(VonPos, BisPos);
    const bool abgebrochen = !lauf.positionenRechnen();
    // Also called after an abort, with the flag keeping the results unwritten. An exception in the
    // walk skips this call and leaves the clean-up to the destructor of `lauf`.
    lauf.beenden(abgebrochen);
}

}  // namespace bau
