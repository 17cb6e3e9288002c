#pragma once
// The shared resource records `BMLSatz`, `BMMSatz`, `BMGSatz` and `BMASatz`:
// one 220-byte record per resource kind and apartment, which the calculation
// reads resources into (the cursor classes keep a buffer per object); the
// keyed search reads every record it
// probes with codes 1 to 4 (and 102) into the record of the code, and the
// keyed insert builds its new record there. A record starts as 220 NULs.

#include "core/record.h"

#include <cstdint>

namespace bau {

Record& BMLSatz();
Record& BMMSatz();
Record& BMGSatz();
Record& BMASatz();

// The shared record of a resource code (1 and 102 labour, 2 material,
// 3 equipment, 4 the fourth kind), or nullptr for any other code.
Record* sharedResourceRecord(int16_t code);

}  // namespace bau
