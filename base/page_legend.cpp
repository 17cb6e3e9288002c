#include "base/page_legend.h"

#include "base/legend_procedures.h"
#include "base/settings.h"
#include "core/apartment.h"
#include "core/status.h"
#include "platform/textservice/textdienst.h"

namespace bau {

// The dispatch of page_legend_dispatch.cpp: runs the procedures of the
// first row that holds the name; false when no row does.
bool legendeVerteilen(PPLegendenCls& legende, const std::string& name);

namespace {

PerApartment<LegendenZustand> g_legenden;

constexpr int32_t kText1245 = 1245;
constexpr int32_t kSeitennummer = 3;
constexpr int32_t kBlattnummer = 7;

}  // namespace

LegendenZustand& legendenZustand() { return g_legenden.get(); }

bool legendeParGesetzt(const Variant& wert) {
    if (wert.isArray() || wert.isError()) return false;
    return wert == Variant(true);
}

PPLegendenCls::~PPLegendenCls() {
    if (printObject_) printObject_->removeEventSink(this);
    zustand_.LegendeAktuell.clear();
    for (std::size_t i = 1; i <= 10; ++i) zustand_.LegendePar[i] = Variant();
}

void PPLegendenCls::SetPPReferenz(const std::shared_ptr<Paginor_4>& Referenz) {
    if (!Referenz || Referenz == printObject_) return;
    if (printObject_) printObject_->removeEventSink(this);
    printObject_ = Referenz;
    printObject_->addEventSink(this);
}

Paginor_4& PPLegendenCls::PP() const {
    if (!printObject_) throw AutomationError(err::kObjectNotSet, "PPLegendenCls:PP", errorText(err::kObjectNotSet));
    return *printObject_;
}

void PPLegendenCls::PP_NewPage(int32_t PageType) {
    if (PageType != 0) return;
    LegendenZustand& z = zustand_;
    if (z.LegendeAktuell == "Leg_K7_Buch") {
        Paginor_4& pp = PP();
        const int32_t seite = pp.PageNumber();
        pp.SetHeadField(kSeitennummer, "Seite: " + std::to_string(seite));
        return;
    }
    if (z.LegendeAktuell == "Leg_Ambl01" || z.LegendeAktuell == "Leg_Ambl01P") {
        // Parameter 3 is the sheet number, parameter 2 the running page
        // counter, printed as "sheet.page" before it counts on.
        if (z.LegendePar[3] > Variant(int16_t(0))) {
            PP().SetHeadField(kBlattnummer, CStr(z.LegendePar[3]) + "." + CStr(z.LegendePar[2]));
            z.LegendePar[2] = z.LegendePar[2] + Variant(int16_t(1));
        }
    }
}

void PPLegendenCls::PP_EndPage(int32_t PageType) {
    if (PageType != 0) return;
    Text1245 = textdienst().GetDruckText(kText1245);
    Paginor_4& pp = PP();
    pp.SetFont(einstellungen().glPPFont, 8.0, false, false, true);
    pp.SetPosition(10, kAreaLegend);
    // A copy: a procedure may change the name for the next page.
    const std::string name = zustand_.LegendeAktuell;
    legendeVerteilen(*this, name);
    pp.SetFont(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    if (name.compare(0, 6, "Leg_LV") == 0) {
        if (const auto& leer = legendenProzeduren().LeerProzedur2) leer(2, pp);
    }
}

void PPLegendenCls::Leg_AR_RE() {
    if (const auto& p = legendenProzeduren()[LegendenProzedur::Leg_AR_RE]) p(*this);
}

void legendeAnlegen() {
    // Taken out of its place first: dropping the old drawer clears the
    // legend state, which the new one must find as it is.
    std::unique_ptr<PPLegendenCls> alt = std::move(legendenZustand().LegendeObjekt);
    alt.reset();
    legendenZustand().LegendeObjekt = std::make_unique<PPLegendenCls>(legendenZustand());
}

void legendeFreigeben() {
    std::unique_ptr<PPLegendenCls> alt = std::move(legendenZustand().LegendeObjekt);
}

}  // namespace bau
