#pragma once
// The legend gallery: one document per legend name and parameter set, each
// of two pages with its legend and a few list lines, written as SVG so a
// person can look at every legend.
//
// How a name is added: one row in gallery_table.cpp -- the legend name, a
// short name of the set (part of the file name), the legend parameters and,
// where the legend reads more state (the sheet print's flags), a set-up
// function run before the pages are built and a function printing the
// list lines of a page (plain sample lines when none is given).

#include "base/variant.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bau {
class Paginor_4;
class PPLegendenCls;
}

namespace bau::galerie {

struct Eintrag {
    std::string legende;
    std::string satz;
    std::array<Variant, 11> par{};  // 1 to 10, as `LegendePar`
    std::function<void(const std::shared_ptr<Paginor_4>&)> einrichten;
    std::function<void(Paginor_4&)> zeilen;
    // Set-up of the drawer itself (its footer members), after it was made.
    std::function<void(PPLegendenCls&)> zeichner;
    // "Q" across, "H" upright (the measurement sheets with their footer).
    std::string ausrichtung = "Q";
};

std::vector<Eintrag> eintraege();
// The billing legends' rows (gallery_billing.cpp).
void billingEintraege(std::vector<Eintrag>& t);
// The site and office legends' rows (gallery_office.cpp).
void officeEintraege(std::vector<Eintrag>& t);

}  // namespace bau::galerie
