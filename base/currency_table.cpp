/*
 * Fills a Variant array from the constant rates and finds a code in such an array by a search from
 * the first row down. The search reads the caller's array, not the constants, so it must be filled
 * before a code other than EUR is looked up.
 */
#include "base/currency_table.h"

#include <iterator>

namespace bau {

namespace {

struct Kurs {
    const char* code;
    double kurs;
    const char* nachkomma;
};

// The irrevocably fixed conversion rates of the euro.
constexpr Kurs kKurse[] = {
    {"ATS", 13.7603, "2"}, {"BEF", 40.3399, "2"}, {"DEM", 1.95583, "2"},  {"ESP", 166.386, "2"},
    {"EUR", 1, "2"},       {"FIM", 5.94573, "2"}, {"FRF", 6.55957, "2"},  {"IEP", 0.787564, "2"},
    {"ITL", 1936.27, "0"}, {"LUF", 40.3399, "2"}, {"NLG", 2.20371, "2"},  {"PTE", 200.482, "2"},
    {"GRD", 340.75, "2"},
};

}  // namespace

void G_WaehrungsTabelle(Variant& tabelle) {
    constexpr Long zeilen = static_cast<Long>(std::size(kKurse));
    tabelle = Variant::array(1, zeilen, 1, 3);
    for (Long z = 1; z <= zeilen; ++z) {
        // Table rows count from 1, kKurse from 0: row 3 is kKurse[2], DEM.
        const Kurs& k = kKurse[z - 1];
        tabelle.at(z, 1) = Variant(k.code);
        tabelle.at(z, 2) = std::string_view(k.code) == "EUR" ? Variant(Integer{1}) : Variant(k.kurs);
        tabelle.at(z, 3) = Variant(k.nachkomma);
    }
}

void G_WaehrungSuchen(const Variant& tabelle, std::string_view code, double& kurs,
                      std::string& nachkomma) {
    if (code == "EUR") {
        kurs = 1;
        nachkomma = std::string("2");  // a temporary: GCC 12 warns wrongly on a literal
        return;
    }
    const Variant gesucht(code);
    for (Long z = 1; z <= tabelle.ubound(1); ++z) {
        // The first matching row ends the search; without one the loop runs out and neither output
        // is assigned.
        if (tabelle.at(z, 1) == gesucht) {
            kurs = tabelle.at(z, 2).toDouble();
            nachkomma = tabelle.at(z, 3).toString();
            return;
        }
    }
}

}  // namespace bau
