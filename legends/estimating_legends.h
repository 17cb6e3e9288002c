#pragma once
// The drawing procedures of the estimating and costing lists beside the
// calculation-sheet and resource ones (k7bm_legends.h): exchange errors and
// resource conversion, goods categories, ABC and joint venture,
// controlling, bill-of-quantities lists, price comparison and unit-price
// database. Each registers itself in the frame's procedure table, chooses
// its layout by `LegendeAktuell` and keeps no state between pages, except
// "Leg_ARGE", which stores its cut partner names back into `LegendePar`.
//
// The price comparison and unit-price database legends also read values
// the code printing the list leaves here (`ListenLegendenWerte`), one set
// per apartment beside the legend state; releasing a drawer leaves them.
//
// Positions a legend computes (the joint-venture columns, the bidder
// columns) are checked as the lists compute them (`integer`, `lng`: 16 or 32
// bits, error 6 outside), never wrapped; a text where a count or position is
// read gives 13. Texts known only when drawn (`Text1245`, `EPText`, a joined
// legend parameter, `BDSpaltentitel`) are `value(n)` pieces of the rows, so
// a failing conversion ends the legend at that caption. Literal captions
// beyond ASCII are byte constants in legends/legend_literals.h only.

#include "base/page_legend.h"
#include "legends/layout_rows.h"

#include <array>
#include <cstdint>
#include <string>

namespace bau {

void NormFehlerLegendeDrucken(PPLegendenCls& legende);
void BMUmrechLegendeDrucken(PPLegendenCls& legende);
void WKABCLegendeDrucken(PPLegendenCls& legende);
void KOABASLegendeDrucken(PPLegendenCls& legende);
void LVLegendeDrucken(PPLegendenCls& legende);
// The supplement row under the block (Art 1 or 2), when parameter 3 is set.
void LVLegendeZusatz(PPLegendenCls& legende, int16_t Art);
void PVLegendeDrucken(PPLegendenCls& legende);
void BDLegendeDrucken(PPLegendenCls& legende);

struct ListenLegendenWerte {
    int16_t PVListenArt = 0;                   // kind of the comparison list, 0 to 4
    int16_t PVBieterAnzahl = 0;                // number of bidder columns
    std::array<std::string, 100> PVBieterName;  // 0 to 99; 0 is not printed
    int16_t PVSpaltenBreite = 0;               // width of one bidder column
    int32_t PVSpaltenStart = 0;                // x where the first column begins
    std::string BDSpaltentitel;                // last caption of "Leg_BD08"
};

ListenLegendenWerte& listenLegendenWerte();

namespace legenden {

// The test "= False" of a legend parameter: a Variant comparison with the
// Boolean False, so Empty, False and numbers equal to 0 hold.
bool parFalsch(const Variant& wert);
// Positions computed by a legend as the lists compute them: 16-bit
// (Integer) or 32-bit (Long) results, error 6 outside the range.
int16_t integer(int64_t wert);
int32_t lng(int64_t wert);
// A caption whose position or text is known only now.
void beschriften(Paginor_4& pp, int32_t x, const std::string& text, Align a, bool lineBreak = false);
// One step drawn by the layout interpreter.
void schritt(Paginor_4& pp, const LayoutStep& s);
// A project's unit-price component name, k = 1 to 4 (9 otherwise).
const std::string& epText(int32_t k);
// 9, for an index outside its table.
[[noreturn]] void indexFehler();

}  // namespace legenden
}  // namespace bau
