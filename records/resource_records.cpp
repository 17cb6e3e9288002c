/*
 * Hands out references into one per-apartment set of four record buffers, by name or by resource
 * code, so callers in an apartment overwrite each other's contents.
 */
#include "records/resource_records.h"

#include "core/apartment.h"
#include "layouts/resource_layout.h"

namespace bau {

namespace {

struct ResourceRecords {
    Record bml{layout::BMSatz::kLength, '\0'};
    Record bmm{layout::BMSatz::kLength, '\0'};
    Record bmg{layout::BMSatz::kLength, '\0'};
    Record bma{layout::BMSatz::kLength, '\0'};
};

PerApartment<ResourceRecords> g_records;

}  // namespace

Record& BMLSatz() { return g_records->bml; }
Record& BMMSatz() { return g_records->bmm; }
Record& BMGSatz() { return g_records->bmg; }
Record& BMASatz() { return g_records->bma; }

Record* sharedResourceRecord(int16_t code) {
    switch (code) {
    // Codes 1 and 102 share one buffer: filling it for 102 replaces the record left by 1.
    case 1: case 102: return &BMLSatz();
    case 2: return &BMMSatz();
    case 3: return &BMGSatz();
    case 4: return &BMASatz();
    default: return nullptr;
    }
}

}  // namespace bau
