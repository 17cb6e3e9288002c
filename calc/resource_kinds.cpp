/*
 * Keeps one constant row per resource kind, through which the shared routines reach that kind's
 * project file, master file and record.
 */
#include "calc/resource_kinds.h"

#include "records/resource_records.h"

#include <array>

namespace bau {

namespace {

const std::array<BMArt, 4> kArten{{
    {'L', 1, ".BML", &BMDateienZustand::BML, &BMDateienZustand::StammBML, &BMLSatz},
    {'M', 2, ".BMM", &BMDateienZustand::BMM, &BMDateienZustand::StammBMM, &BMMSatz},
    {'G', 3, ".BMG", &BMDateienZustand::BMG, &BMDateienZustand::StammBMG, &BMGSatz},
    {'A', 4, ".BMA", &BMDateienZustand::BMA, &BMDateienZustand::StammBMA, &BMASatz},
}};

}  // namespace

const BMArt* bmArt(char letter) {
    for (const BMArt& a : kArten)
        if (a.letter == letter) return &a;
    return nullptr;
}

// `i` must be 0 to 3 and is not checked; 2 gives "G", whose `dateiArt` is 3.
const BMArt& bmArtNr(int i) { return kArten[std::size_t(i)]; }

}  // namespace bau
