#include "resources/resource_line_hooks.h"

#include "core/apartment.h"

namespace bau {

namespace {

ResourceLineHooks& defaults() {
    static ResourceLineHooks hooks;
    return hooks;
}

struct ApartmentHooks {
    bool set = false;
    ResourceLineHooks hooks;
};
PerApartment<ApartmentHooks> gHooks;

const ResourceLineHooks& hooks() { return gHooks->set ? gHooks->hooks : defaults(); }

}  // namespace

void setResourceLineHooks(ResourceLineHooks h) { gHooks.get() = {true, std::move(h)}; }

void setResourceLineHookDefaults(ResourceLineHooks h) { defaults() = std::move(h); }

void loadResourceLines(char kind, int32_t head, const std::string& ownerKey) {
    if (hooks().load) hooks().load(kind, head, ownerKey);
}

void recomputeResourceLines(char kind) {
    if (hooks().recompute) hooks().recompute(kind);
}

bool saveResourceLines(char kind, const std::string& ownerKey, int32_t& head) {
    return hooks().save ? hooks().save(kind, ownerKey, head) : false;
}

void clearResourceLines(char kind) {
    if (hooks().clear) hooks().clear(kind);
}

}  // namespace bau
