#pragma once
// `K7BMLegendeDrucken`, the drawing procedure of the calculation-sheet and
// resource lists: the legend name chooses one layout (layout_rows.h) and
// the layout is drawn on the drawer's preview. It keeps no state between
// pages: only the name and parameters 1 and 2 change what is drawn.

#include "base/page_legend.h"
#include "legends/layout_rows.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace bau {

void K7BMLegendeDrucken(PPLegendenCls& legende);

namespace legenden {

// The layouts of one procedure by legend name; a name not in the table draws nothing.
using LayoutChoice = std::unordered_map<std::string, std::function<void(PPLegendenCls&)>>;

// The calculation-sheet lists "Leg_ChkK7" and "Leg_K7Rck" (k7bm_legends.cpp).
void addSheetListLayouts(LayoutChoice& choice);
// The resource lists and sheets K4, K5, K6 ("Leg_BM_…", resource_legends.cpp).
void addResourceListLayouts(LayoutChoice& choice);
// Per-kind resources, goods groups, apportionment, "Leg_PW" (kind_legends.cpp).
void addKindListLayouts(LayoutChoice& choice);

}  // namespace legenden
}  // namespace bau
