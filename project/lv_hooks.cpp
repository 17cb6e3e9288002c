#include "project/lv_hooks.h"

#include "core/apartment.h"

namespace bau {

namespace {

struct ApartmentHooks {
    bool gesetzt = false;
    LVHooks hooks;
};
PerApartment<ApartmentHooks> gHooks;

}  // namespace

LVHooks& lvHookDefaults() {
    static LVHooks hooks;
    return hooks;
}

void setLVHooks(LVHooks hooks) { gHooks.get() = {true, std::move(hooks)}; }

const LVHooks& lvHooks() { return gHooks->gesetzt ? gHooks->hooks : lvHookDefaults(); }

}  // namespace bau
