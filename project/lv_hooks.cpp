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
    bool gesetzt = false;
    LVHooks hooks;
};
PerApartment<HookZustand> gHooks;

}  // namespace

LVHooks& lvHookDefaults() {
    static LVHooks hooks;
    return hooks;
}

void setLVHooks(LVHooks hooks) { gHooks.get() = {true, mitEigenen(std::move(hooks))}; }

const LVHooks& lvHooks() {
    // The defaults are complete once the program has started: an apartment
    // takes them at its first call.
    HookZustand& z = gHooks.get();
    if (!z.gesetzt) z = {true, mitEigenen(lvHookDefaults())};
    return z.hooks;
}

}  // namespace bau
