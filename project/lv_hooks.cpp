#include "project/lv_hooks.h"

#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<LVHooks> gHooks;
}

void setLVHooks(LVHooks hooks) { gHooks.get() = std::move(hooks); }

const LVHooks& lvHooks() { return gHooks.get(); }

}  // namespace bau
