// `Leg_AR_RE`: the case table of the billing legends and its entry.

#include "legends/billing_legends.h"

#include "base/legend_procedures.h"
#include "base/numbers.h"
#include "legends/billing_texts.h"

#include <stdexcept>

namespace bau {

namespace legenden {

// Arrays and error values are answered before the comparison and count as not clear, so they never
// reach the Variant equality.
bool legendeParGeloescht(const Variant& wert) {
    if (wert.isArray() || wert.isError()) return false;
    return wert == Variant(false);
}

void fallEintragen(ArReFaelle& faelle, const std::string& name, ArReFall fall) {
    // emplace leaves an existing entry untouched and reports false, so a duplicate is never
    // silently replaced.
    if (!faelle.emplace(name, std::move(fall)).second)
        throw std::logic_error("Leg_AR_RE: Legende " + name + " doppelt eingetragen");
}

const ArReFaelle& arReFaelle() {
    // Built on the first call, not at program start. If a family throws, the table stays unbuilt
    // and the next call tries again.
    static const ArReFaelle faelle = [] {
        ArReFaelle f;
        addMeasurementSheetCases(f);
        addQuantityComparisonCases(f);
        addSummarySheetCase(f);
        addInvoiceCases(f);
        addJointVentureCases(f);
        addExchangeListCases(f);
        return f;
    }();
    return faelle;
}

}  // namespace legenden

void Leg_AR_RE(PPLegendenCls& legende) {
    Paginor_4& pp = legende.PP();
    // A copy: a case may not change which case it is.
    const std::string name = legende.zustand().LegendeAktuell;
    const int32_t h = CLng(pp.TextHeight(legenden::texte::kMessText));
    const legenden::ArReFaelle& faelle = legenden::arReFaelle();
    const auto it = faelle.find(name);
    if (it == faelle.end()) return;
    // The call data holds references to locals of this procedure, so a case must not keep it
    // beyond its return.
    it->second(legenden::ArReAufruf{legende, pp, name, h});
}

namespace {

[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::Leg_AR_RE, Leg_AR_RE);
    // The footer is entered here too, as its own source file registers nothing.
    legendenProzedurEintragen(LegendenProzedur::AmblFussDrucken, AmblFussDrucken);
    return true;
}();

}  // namespace
}  // namespace bau
