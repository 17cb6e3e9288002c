#pragma once
// The drawing procedures of the site and office lists: safety and health
// plan, the Zq4 module's commercial lists, the schedule bar chart, surety
// letters, hours lists and week plan, AS lists, tender book and site diary.
// Each fills its entry of the drawer's procedure table when the library is
// loaded and is called by the page-end handler after it set the legend font
// and the position; a host or a test may call one directly.
//
// Invariants
// - Each procedure takes a copy of `LegendeAktuell` on entry and compares
//   it exactly (case-sensitive); a name it does not know draws nothing.
// - They draw through the preview's caption face (`PrintCaption`,
//   `AdvanceLines`, `AdvanceY`, `SetCurrentY`, `AreaGap` …), fetch every
//   print text at the moment of its caption and keep nothing between pages,
//   except the site diary's page counter, which lives in `LegendePar`(4).
// - Nothing is trapped: an error of the preview, the text service or a
//   legend value that does not convert ends the procedure at that step;
//   what was drawn before stays drawn.
//
// The safety plan's alternative captions follow `glProduktCode` ("QV4SG_40"
// the safety-plan program, this server "QV4_4"). "Leg_PL" calls
// `LeerProzedur0` and draws nothing. Literal captions beyond ASCII are byte
// constants at the top of their procedure's file, one place per procedure.

#include "base/page_legend.h"

#include <string>

namespace bau {

void SiGeLegendeDrucken(PPLegendenCls& legende);        // sige_legends.cpp
void Zq4LegendeDrucken(PPLegendenCls& legende);         // zq4_legends.cpp
void BalkenplanLegendeDrucken(PPLegendenCls& legende);  // balkenplan_legends.cpp
void HBLegendeDrucken(PPLegendenCls& legende);          // hb_stdnaka_as_legends.cpp
void StdNaKaLegendeDrucken(PPLegendenCls& legende);     // hb_stdnaka_as_legends.cpp
void ASLegendeDrucken(PPLegendenCls& legende);          // hb_stdnaka_as_legends.cpp
void ABSelLegendeDrucken(PPLegendenCls& legende);       // absel_legends.cpp
void BTLegendeDrucken(PPLegendenCls& legende);          // bt_legends.cpp

// The picture names of the site diary's letterhead, relative to `glExePf`:
// per apartment, empty until a host sets them.
struct BTBildNamen {
    std::string BTLogoDatei;
    std::string BTBildLinks;
    std::string BTBildRechts;
};
BTBildNamen& btBildNamen();

}  // namespace bau
