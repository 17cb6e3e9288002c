#pragma once
// `DokFeld`: one field of a text document, as the document field list and
// the text server exchange it, and as the address engine delivers its free
// print variables. Its fields, their order and their types are fixed.

#include <cstdint>
#include <string>

namespace bau {

struct DokFeld {
    int16_t FeldNr = 0;          // the number by which the text server asks for a value
    int32_t FeldTyp = 0;         // field type code for the text server
    int32_t Aktualisierbar = 0;  // 1: the value is asked for when the document is refreshed
    std::string Platzhalter;     // the tag in the document, such as "{Name 1}"
    std::string Bez;             // caption of the field in a choice list
    std::string Wert;            // the current value; may be empty
    int32_t Gruppe = 0;          // mask of the field group that produced the entry
};

}  // namespace bau
