/*
 * Returns a record's kind without trailing blanks; two NULs in the newer field first make it take
 * over the older field's kind.
 */
#include "base/device_kinds.h"

#include "base/strings.h"
#include "layouts/resource_layout.h"

namespace bau {

std::string GerArtLesen(Record& BMGSatz) {
    namespace f = layout::BMGSatz;
    std::string art = BMGSatz.text(f::GerArt);
    if (art == std::string(2, '\0')) {
        art = BMGSatz.text(f::GerArtAlt);
        BMGSatz.setText(f::GerArtAlt, " ");
        BMGSatz.setText(f::GerArt, art);
        art = BMGSatz.text(f::GerArt);
    }
    return RTrim(art);
}

}  // namespace bau
