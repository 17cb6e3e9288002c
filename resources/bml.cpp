/*
 * Describes the `L` kind to the shared cursor and treats `ko` as a computed total, which a let
 * spreads over its parts.
 */
#include "resources/bml.h"

#include "base/startup.h"
#include "base/text_helpers.h"
#include "records/record_clearing.h"

#include <cmath>

namespace bau {

namespace {

namespace L = layout::BMLSatz;

const ResourceKind kBML{
    'L', 1, ".BML", &BMDateienZustand::BML, &BMLSatzLeeren,
    "BML:DBMove", "BML:DBPut", "BML:DBDelete", "BML:DBInsertKey",
    false, false, false,
};

}  // namespace

BML::BML() : SurchargedResource(kBML) { ServerStart(); }

double BML::ko() const { return KoA1() + KoA2() + KoA3() + KoA4(); }

void BML::setko(const Variant& v) {
    Variant value = v;
    const double target = G_ZahlKonvert(value, "D").toDouble();
    const double sum = ko();
    // The absolute value lets a negative sum scale too; near zero there is no usable divisor.
    if (std::fabs(sum) > 0.0005) {
        // Parts 10, 20, 30, 40 and a target of 50 give 0.5, so 5, 10, 15, 20.
        const double factor = target / sum;
        setKoA1(KoA1() * factor);
        setKoA2(KoA2() * factor);
        setKoA3(KoA3() * factor);
        setKoA4(KoA4() * factor);
    } else {
        setKoA1(target);
    }
}

}  // namespace bau
