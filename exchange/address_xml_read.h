#pragma once
// Reading one address element of an exchange file into memory: the record,
// the remark, the ten branch slots, the further-address table and the
// remarks of persons and contacts, with the persons and contacts in the
// engine's tables. Nothing is written to the files here, so an element that
// fails (a number that is none, a 101st person or contact, a further-address
// row outside 0 to 50) leaves the master as it was.

#include "addresses/adr_engine.h"
#include "core/record.h"

#include <pugixml.hpp>

#include <set>
#include <string>
#include <vector>

namespace bau::adrxml {

// The catalogue work state of a run: the numbers known (exact texts) and
// the entries added, in the order met.
struct CatalogueWork {
    std::set<std::string> known;
    ADRV3Cls::CatalogueRows rows;  // 1..N (element 0 unused): number, designation, text
    std::string newBranches;       // every added number followed by the separator
};

struct ImportAddress {
    Record satz;
    std::string remark;
    std::vector<std::string> slots;  // 1..10 (element 0 unused)
    ADRV3Cls::FurtherRows further;   // rows 0..50
    std::vector<std::string> personRemarks, contactRemarks;  // 1-based by count
    int16_t persons = 0, contacts = 0;
};

// The first child of `parent` with the name (exact); an empty node when none.
pugi::xml_node XMLKnotenSuchen(pugi::xml_node parent, const char* name);

// The text of an element and its descendants, as a server text.
std::string elementText(pugi::xml_node node);

// Reads the address element into `a` and the engine's person and contact
// tables. Invalid match codes are added to `invalid`; with `addBranches`
// the branch numbers the catalogue lacks are added to `catalogue`. Errors
// are raised (AutomationError) before anything is written.
void readAddress(pugi::xml_node element, bool version4, bool addBranches, ADRV3Cls& engine, ImportAddress& a,
                 std::string& invalid, CatalogueWork& catalogue);

}  // namespace bau::adrxml
