#include "resources/bma.h"

#include "base/startup.h"
#include "records/record_clearing.h"
#include "resources/line_store_owner.h"
#include "resources/resource_line_hooks.h"

namespace bau {

namespace {

const ResourceKind kBMA{
    'A', 4, ".BMA", &BMDateienZustand::BMA, &BMASatzLeeren,
    "BMA:Move", "BMA:DBPut", "BMA:DBDelte", "BMA:DBInsertKey",
    true, true, false,
};

}  // namespace

BMA::BMA() : ResourceCursor(kBMA) {
    ServerStart();
    // The store is emptied with its count, so no object saves blank lines
    // under the count of the lines it loaded before.
    clearResourceLines(kBMA.letter);
    lineStoreOwner("A").release();
}

void BMA::BMAZeilenLesen() { loadLines(true); }

}  // namespace bau
