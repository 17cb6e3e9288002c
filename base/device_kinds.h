#pragma once
// The equipment kind of an equipment resource record. Records written before
// the two-character kind field existed hold two NUL characters there and
// their kind in the one-character field of the older layout.

#include "core/record.h"

#include <string>

namespace bau {

// The kind without trailing blanks. A record of the older layout is brought
// to the new one in memory: its old kind moves into the two-character field
// (blank-padded) and the old field becomes a blank. Writing the record back
// is the caller's choice. A buffer shorter than the record raises error 9.
std::string GerArtLesen(Record& BMGSatz);

}  // namespace bau
