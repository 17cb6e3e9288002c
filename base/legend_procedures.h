#pragma once
// The table of drawing procedures of the page-legend drawer. The frame
// (page_legend.h) decides which procedure draws a legend; the procedures
// themselves live in legends/, above the runtime base, and reach the frame
// only through this table.
//
// How a procedure registers: a namespace-scope registration in a .cpp of
// legends/ calls `legendenProzedurEintragen` when the library is loaded
// (every program links the library whole), for example
//     [[maybe_unused]] const bool eingetragen = [] {
//         legendenProzedurEintragen(LegendenProzedur::LVLegendeDrucken, LVLegendeDrucken);
//         return true;
//     }();
// The procedure is called without arguments beyond the drawer; it reads
// `LegendeAktuell` and `LegendePar` (legendenZustand()), `Text1245`,
// `AmblStandFuß` and `AmblNrSeite1` of the drawer and draws on its `PP()`.
//
// Invariants
// - An empty entry draws nothing (the legend stays empty, the font is
//   still set and reset by the frame).
// - An apartment may replace the whole table (tests record which procedure
//   the dispatch reached); nullptr brings back the process's table.

#include <cstdint>
#include <functional>
#include <memory>

namespace bau {

class PPLegendenCls;
class Paginor_4;

enum class LegendenProzedur : int {
    ASLegendeDrucken,
    LVLegendeDrucken,
    PVLegendeDrucken,
    Leg_AR_RE,
    AmblFussDrucken,
    BTLegendeDrucken,
    StdNaKaLegendeDrucken,
    HBLegendeDrucken,
    BDLegendeDrucken,
    KOABASLegendeDrucken,
    K7BMLegendeDrucken,
    WKABCLegendeDrucken,
    ABSelLegendeDrucken,
    BalkenplanLegendeDrucken,
    BMUmrechLegendeDrucken,
    NormFehlerLegendeDrucken,
    Zq4LegendeDrucken,
    SiGeLegendeDrucken,
    Anzahl
};

using LegendenProzedurFn = std::function<void(PPLegendenCls&)>;

struct LegendenProzeduren {
    LegendenProzedurFn eintrag[static_cast<int>(LegendenProzedur::Anzahl)];
    // `LeerProzedur2`(2, PP), called after the bill-of-quantities legends;
    // empty in this server, a host may fill it.
    std::function<void(int16_t, Paginor_4&)> LeerProzedur2;

    const LegendenProzedurFn& operator[](LegendenProzedur p) const { return eintrag[static_cast<int>(p)]; }
    LegendenProzedurFn& operator[](LegendenProzedur p) { return eintrag[static_cast<int>(p)]; }
};

// Fills one entry of the process's table (at load time).
void legendenProzedurEintragen(LegendenProzedur p, LegendenProzedurFn fn);
// A copy of the process's table, for an apartment that changes single entries.
LegendenProzeduren legendenProzedurenVorgabe();
// The table of the calling apartment; nullptr goes back to the process's.
void setLegendenProzeduren(std::shared_ptr<const LegendenProzeduren> tabelle);
// The table the calling apartment's drawers use.
const LegendenProzeduren& legendenProzeduren();

}  // namespace bau
