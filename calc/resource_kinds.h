#pragma once
// What sets the four resource kinds apart for the calculation: the letter,
// the file-kind code of the keyed routines, the extension, the project and
// master files in the resource file set and the shared record of the kind.

#include "core/record.h"
#include "resources/resource_files.h"

#include <cstdint>

namespace bau {

struct BMArt {
    char letter;        // "L", "M", "G", "A"
    int16_t dateiArt;   // 1 to 4
    const char* extension;
    BMDatei BMDateienZustand::*projekt;
    BMDatei BMDateienZustand::*stamm;
    Record& (*satz)();  // `BMLSatz` ... `BMASatz`
};

// The kind of a letter; nullptr for any other letter.
const BMArt* bmArt(char letter);

// The four kinds in the order L, M, G, A.
const BMArt& bmArtNr(int i);

}  // namespace bau
