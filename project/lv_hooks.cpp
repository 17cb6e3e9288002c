#include "project/lv_hooks.h"

#include "core/apartment.h"
#include "project/bill_hooks.h"

namespace bau {

namespace {

// The gap fill-ins and the totals are the project's own: they fill their
// hooks wherever nobody registered another.
LVHooks mitEigenen(LVHooks hooks) {
    if (!hooks.langtextAufbauen) hooks.langtextAufbauen = langtextMitLuecken;
    if (!hooks.summenErmitteln) hooks.summenErmitteln = summenDesLV;
    return hooks;
}

struct HookZustand {
    LVHooks hooks = mitEigenen({});
};
PerApartment<HookZustand> gHooks;

}  // namespace

void setLVHooks(LVHooks hooks) { gHooks->hooks = mitEigenen(std::move(hooks)); }

const LVHooks& lvHooks() { return gHooks->hooks; }

}  // namespace bau
