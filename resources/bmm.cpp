/*
 * Describes the `M` kind to the shared cursor and maps `ExtPreisWartung` onto one bit of the
 * `KzBits` text.
 */
#include "resources/bmm.h"

#include "base/startup.h"
#include "platform/utility/bits.h"
#include "records/record_clearing.h"

namespace bau {

namespace {

namespace M = layout::BMMSatz;

const ResourceKind kBMM{
    'M', 2, ".BMM", &BMDateienZustand::BMM, &BMMSatzLeeren,
    "BMM:Move", "BMM:DBPut", "BMM:DBDelte", "BMM:DBInsertKey",
    false, false, true,
};

}  // namespace

BMM::BMM() : SurchargedResource(kBMM) { ServerStart(); }

Variant BMM::ExtPreisWartung() const {
    return Variant(util::GetBit(text(M::KzBits), M::kBitExtPreisWartung));
}

void BMM::setExtPreisWartung(const Variant& v) {
    const bool clear = v == Variant() || v == Variant("");
    // `SetBit` works on this copy of the field; without the `setText` after it the record would
    // keep its old bit.
    std::string bits = text(M::KzBits);
    util::SetBit(bits, M::kBitExtPreisWartung, clear ? 0 : 1);
    setText(M::KzBits, bits);
}

}  // namespace bau
