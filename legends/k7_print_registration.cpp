// The calculation's print action reaches the sheet print through the hook
// the calculation keeps; it is filled here when the library is loaded.

#include "calc/k7_print_hook.h"
#include "legends/k7_sheet_print.h"

namespace bau {

namespace {

[[maybe_unused]] const bool gDruckEingetragen = [] {
    setK7ZeileDruckenVorgabe([](K7Zeile& zeile, double& faktor, int16_t ebene) {
        k7DruckZustand().K7Ebene = ebene;
        K7ZeileDrucken(zeile, faktor);
    });
    return true;
}();

}  // namespace

}  // namespace bau
