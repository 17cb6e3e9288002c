/*
 * Passes two requests on to the project's own routines, filling in the arguments the callers do
 * not give. The long text is worked on as a copy with tables made for each call, so no gap state
 * carries over. The totals go straight into the caller's variables.
 */
#include "project/bill_hooks.h"

#include "project/bill_totals.h"
#include "project/gap_fill.h"
#include "project/project_state.h"

namespace bau {

namespace {
constexpr std::size_t kTabellenZeilen = 1001;
constexpr std::size_t kBloecke = 1000;
}  // namespace

std::string langtextMitLuecken(const std::string& text, int32_t lueckenKopf, const std::string& PNr,
                               const std::string& SaA, const std::string& KTx) {
    ProjektZustand& p = projektZustand();
    LueckenTabelle luecken(kTabellenZeilen);
    // 1002 entries, indices 0 to 1001, all 0 except the head set in entry 1.
    std::vector<Long> zeiger(kBloecke + 2, 0);
    zeiger[1] = lueckenKopf;
    Integer anzahl = 0;
    std::string lText = text;
    const Variant null(Integer(0));
    Variant zusatz2 = null, zusatz3 = null, fehler;
    LV_LangtextAufbauen(4, "\xDC", PNr, p.PLTKan, p.PLTInd, luecken, zeiger, anzahl, lText, null, zusatz2, zusatz3,
                        &fehler, SaA, KTx);
    return lText;
}

void summenDesLV(const Kanal& kanal, int32_t anz, std::vector<double>& LVSumMitZuNa,
                 std::vector<double>& LVSumOhneZuNa, double& LVEnthZuNa, double& LVKostenGesamt,
                 double& LVStundenGesamt, Variant& Varinate, Variant& Zuord, Variant& Aktion) {
    // `Aktion` goes by address, so one that is Missing comes back as 0.
    LVSummenErmitteln(kanal, anz, LVSumMitZuNa, LVSumOhneZuNa, LVEnthZuNa, LVKostenGesamt, LVStundenGesamt,
                      Varinate, Zuord, &Aktion);
}

}  // namespace bau
