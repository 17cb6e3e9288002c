#pragma once
// `Leg_AR_RE`, the drawing procedure of the billing lists (measurement
// sheets, quantity comparisons, summary sheet, invoice and joint-venture
// lists), and `AmblFussDrucken`, the footer of the measurement sheets.
//
// `Leg_AR_RE` copies the legend name, measures the line height h (the text
// "Äg" in the legend font, rounded half to even) and hands both to the one
// case of its table that carries the name (exact, case-sensitive); a name
// without a case draws nothing. The cases draw through the caption face of
// the preview (`PrintCaption`, `AdvanceLines`, `AdvanceY`), fetch every
// print text at every drawing and keep nothing between pages.
//
// How a case is added: a family of legends writes its cases in its own
// legends/billing_*.cpp (or site_*.cpp …) and a function
// `add…Cases(ArReFaelle&)` that enters them by name; `arReFaelle()` in
// billing_legends.cpp calls each such function once. A name entered twice
// is a fault of the table: building it raises std::logic_error, which the
// legend tests meet first.
//
// Tests: `BillingSheetLegendTest.EveryCaseIsADispatchNameAndEnteredOnce`
// checks that every case name is one the dispatch hands to `Leg_AR_RE`.
// Flags of the legend parameters: `legendeParGesetzt` (equals True) and
// `legendeParGeloescht` (equals False); 1 is neither. Literal captions with
// umlauts live in legends/billing_texts.h as byte escapes; gallery rows of
// the family in gallery/gallery_billing.cpp.

#include "base/page_legend.h"
#include "legends/layout_rows.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>

namespace bau {

// The billing legends' procedure; the drawer's public `Leg_AR_RE` runs it.
void Leg_AR_RE(PPLegendenCls& legende);
// The measurement-sheet footer, drawn in the page footer area (3).
void AmblFussDrucken(PPLegendenCls& legende);

namespace legenden {

// What a case of `Leg_AR_RE` is given: the drawer, its preview, the copy of
// the legend name taken on entry and the line height h.
struct ArReAufruf {
    PPLegendenCls& legende;
    Paginor_4& pp;
    const std::string& name;
    int32_t h;

    const Variant& par(int i) const { return legende.zustand().LegendePar[std::size_t(i)]; }
    // Draws a layout through the caption face.
    void draw(const Layout& layout, std::span<const std::string> texts = {}) const {
        drawLayout(pp, layout, Face::Caption, texts);
    }
};

using ArReFall = std::function<void(const ArReAufruf&)>;
using ArReFaelle = std::unordered_map<std::string, ArReFall>;

// The table of cases, built once.
const ArReFaelle& arReFaelle();

// The families (one file each).
void addMeasurementSheetCases(ArReFaelle& faelle);    // billing_sheets.cpp
void addQuantityComparisonCases(ArReFaelle& faelle);  // billing_comparisons.cpp
void addSummarySheetCase(ArReFaelle& faelle);         // billing_summary.cpp
void addInvoiceCases(ArReFaelle& faelle);             // billing_invoices.cpp
void addJointVentureCases(ArReFaelle& faelle);        // billing_joint_venture.cpp
void addExchangeListCases(ArReFaelle& faelle);       // b2114_legends.cpp

// A legend value counts as clear only when it equals False (Empty does,
// 1 does not); the counterpart of `legendeParGesetzt`.
bool legendeParGeloescht(const Variant& wert);

// Enters one case; a name already in the table raises std::logic_error.
void fallEintragen(ArReFaelle& faelle, const std::string& name, ArReFall fall);

}  // namespace legenden
}  // namespace bau
