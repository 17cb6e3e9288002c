/*
 * Describes the `G` kind to the shared cursor and keeps `GerArt` as decimal text, read back
 * through `Val`.
 */
#include "resources/bmg.h"

#include "base/error_object.h"
#include "base/numbers.h"
#include "base/startup.h"
#include "records/record_clearing.h"

namespace bau {

namespace {

namespace G = layout::BMGSatz;

const ResourceKind kBMG{
    'G', 3, ".BMG", &BMDateienZustand::BMG, &BMGSatzLeeren,
    "BMG:Move", "BMG:DBPut", "BMG:DBDelte", "BMG:DBInsertKey",
    true, false, false,
};

constexpr int16_t kHighestKind = 99;

}  // namespace

BMG::BMG() : SurchargedResource(kBMG) { ServerStart(); }

Variant BMG::GerArt() const { return Variant(Val(text(G::GerArt))); }

void BMG::setGerArt(const Variant& v) {
    const int16_t kind = v.toInteger();
    // Checked before anything is stored: 99 still fits the two-character field, 100 would need
    // three, so it reports 9 and the buffer stays.
    if (kind < 0 || kind > kHighestKind) {
        FehlerMelden(9, "BMG:GerArt");
        return;
    }
    setText(G::GerArt, std::to_string(kind));
}

}  // namespace bau
