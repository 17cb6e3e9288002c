// Fuzz target of the country table reader (addresses/country_table.h): any
// bytes give a table of at most kMaxRows countries with two-character ids,
// and the lookups find the first country of an id.

#include "addresses/country_table.h"
#include "base/variant.h"
#include "core/apartment.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace bau;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    // The languages are the first two names of the header, when it has them.
    const std::size_t first = content.find(';');
    const std::size_t second = first == std::string::npos ? first : content.find(';', first + 1);
    const std::string ui = first == std::string::npos ? std::string() : content.substr(first + 1, second - first - 1);
    const std::string print = second == std::string::npos ? std::string() : content.substr(second + 1, 8);

    CountryTable table;
    table.parse(content, ui, print);
    if (table.rows().size() > CountryTable::kMaxRows) std::abort();
    for (const CountryRow& row : table.rows())
        if (row.Code.size() != 2) std::abort();
    Variant tabelle;
    table.GetLänderCodeTabelle(1, tabelle);
    if (!table.rows().empty()) {
        const CountryRow& row = table.rows().front();
        if (table.GetLänderCodeName(1, row.Code) != row.NameUI) std::abort();
        if (table.GetLänderCodeName(2, row.Code) != row.NamePrint) std::abort();
        (void)table.GetLänderIDName(row.NameUI);
    }
    Apartment::reset();
    return 0;
}
