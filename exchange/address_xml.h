#pragma once
// The address exchange: addresses of the address master with all their
// parts written to an XML exchange file made from the template
// "Tevo_Orbitex_V4_Adressen.xml", and read back into another master with a
// printed protocol. The routines work over an address engine (`ADRV3Cls`)
// that the caller has opened; the engine knows nothing of them.
//
// Invariants
// - An import writes an address only after its whole element has been read
//   and checked in memory: a failing element (raised to the caller) leaves
//   nothing of itself in the files, the addresses before it stay.
// - Every record is written by its match code under the master's lock
//   (master_by_key.h), never at a number found before the chain writes.
// - A master that cannot be written is reported (70) before anything is
//   written, and the run writes nothing.
// - The export reads records 3 to the count only, and saves the file once,
//   at the end, in the template's declaration and encoding.

#include "addresses/adr_engine.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace bau {

class GridModel;

// Writes the addresses marked in the grid (column 1 = -1, record number in
// column 8) into a file the user chooses in a save dialog.
void XML_Export(ADRV3Cls& engine, GridModel& SS);

// Reads the exchange file into the engine's master: `intFlag1` replaces
// addresses whose code exists, `intFlag2` inserts new ones, `intFlag3`
// adds missing branch numbers to the catalogue.
void XML_Import(ADRV3Cls& engine, const std::string& strQuelldatei, int16_t intFlag1, int16_t intFlag2,
                int16_t intFlag3);

// Appends a value element `Name` with the value's text (trailing blanks
// removed) as the last child of `Node`; nothing for an empty name.
void XMLWertAnhaengen(pugi::xml_node Node, const std::string& Name, const std::string& Value,
                      const std::string& AttrName = {}, const std::string& AttrValue = {});
// Appends an element `Name` under the last child of `Node` and returns that
// child (the parent of the new element); no node for an empty name.
pugi::xml_node XMLElementAnhaengen(pugi::xml_node Node, const std::string& Name);

// The four result lists of an import, each entry followed by "</>".
struct AdressImportListen {
    std::string ungueltig, neu, aktualisiert, branchen;
};

// The question at the end of an import and, on yes, the printed protocol.
void ImportProtokoll(const std::string& Titel, const AdressImportListen& listen);

}  // namespace bau
