#pragma once
// The page-legend drawer `PPLegendenCls`: the frame that draws the fixed
// block of a printed list (its page legend) on every page of a print
// preview. It listens to the preview's page events: `NewPage` fills the
// page-number and sheet-number head fields, `EndPage` draws the legend
// named by `LegendeAktuell`, handed to one drawing procedure by the
// 18-row dispatch (page_legend_dispatch.cpp).
//
// Invariants
// - The legend state (`LegendeAktuell`, `LegendePar` 1 to 10, the drawer
//   the print list makes, `LegendeObjekt`) is one per apartment and shared
//   by every drawer; dropping any drawer clears the name and the values.
// - A drawer is subscribed to at most one preview, the one in `PP`:
//   `SetPPReferenz` with another preview unsubscribes it from the old one,
//   and a dropped drawer is unsubscribed, so no preview calls a dead sink.
// - The drawing procedures live in legends/, above this layer: they are
//   entries of one table (legend_procedures.h) that legends/ fills when it
//   is loaded. An empty entry draws nothing.
// - The handlers trap nothing: a failure of the preview or the text service
//   ends the handler and goes back to the preview, which keeps it as the
//   failure of the event (`Paginor_4::eventFailures`).
//
// Head fields: `NewPage` fills field 3 ("Seite: n", "Leg_K7_Buch") and field
// 7 ("sheet.page", the measurement sheets). The preview's areas run from the
// top margin down: header, legend, a gap, body, a gap, footer; a page whose
// footer area a legend drew on keeps that footer alone
// (platform/printer/paginor.h).

#include "base/variant.h"
#include "platform/printer/paginor.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bau {

struct LegendenZustand;

class PPLegendenCls : public PaginorEvents {
public:
    // Made without a print object.
    explicit PPLegendenCls(LegendenZustand& zustand) : zustand_(zustand) {}
    // Dropping the drawer unsubscribes it and clears the legend name and
    // the ten legend values.
    ~PPLegendenCls() override;
    PPLegendenCls(const PPLegendenCls&) = delete;
    PPLegendenCls& operator=(const PPLegendenCls&) = delete;

    // The preview whose events the drawer receives from now on; nullptr
    // keeps the previous one.
    void SetPPReferenz(const std::shared_ptr<Paginor_4>& Referenz);
    const std::shared_ptr<Paginor_4>& printObject() const { return printObject_; }
    // The preview the procedures draw on; 91 when none was set.
    Paginor_4& PP() const;

    void PP_NewPage(int32_t PageType);
    void PP_EndPage(int32_t PageType);
    // The billing legends' procedure, public as the hosts call it too.
    void Leg_AR_RE();

    // Read by the measurement-sheet footer procedure.
    int16_t AmblStandFuß = 0;
    int16_t AmblNrSeite1 = 0;
    // Print text 1245, fetched at the start of every legend.
    std::string Text1245;

    LegendenZustand& zustand() const { return zustand_; }

private:
    void NewPage(int32_t PageType) override { PP_NewPage(PageType); }
    void EndPage(int32_t PageType) override { PP_EndPage(PageType); }

    LegendenZustand& zustand_;
    std::shared_ptr<Paginor_4> printObject_;
};

// The drawer comes last, so it is dropped while the values it clears still live.
struct LegendenZustand {
    std::string LegendeAktuell;
    std::array<Variant, 11> LegendePar;  // 1 to 10; element 0 unused
    std::unique_ptr<PPLegendenCls> LegendeObjekt;
};

LegendenZustand& legendenZustand();

// A new drawer in the apartment's one place (the one before is dropped).
void legendeAnlegen();
// Drops the apartment's drawer, when there is one.
void legendeFreigeben();

// A legend parameter counts as set when it equals True in a Variant
// comparison: Boolean True or a number equal to -1.
bool legendeParGesetzt(const Variant& wert);

// Every legend name of the dispatch, in the order of its rows.
std::vector<std::string> legendenNamen();

}  // namespace bau
