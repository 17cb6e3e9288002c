/*
 * Holds one set of callbacks per apartment and passes each line store call on to the matching one,
 * if it is set.
 */
#include "resources/resource_line_hooks.h"

#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<ResourceLineHooks> gHooks;
}

void setResourceLineHooks(ResourceLineHooks hooks) { gHooks.get() = std::move(hooks); }

void loadResourceLines(char kind, int32_t head, const std::string& ownerKey) {
    if (gHooks->load) gHooks->load(kind, head, ownerKey);
}

void recomputeResourceLines(char kind) {
    if (gHooks->recompute) gHooks->recompute(kind);
}

// Without a hook `head` stays untouched, and false tells the caller to keep the stored one.
bool saveResourceLines(char kind, const std::string& ownerKey, int32_t& head) {
    return gHooks->save ? gHooks->save(kind, ownerKey, head) : false;
}

void clearResourceLines(char kind) {
    if (gHooks->clear) gHooks->clear(kind);
}

}  // namespace bau
