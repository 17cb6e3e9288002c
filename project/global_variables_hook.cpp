#include "project/global_variables_hook.h"

#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<GlobVarHooks> gHooks;
}

void setGlobVarHooks(GlobVarHooks hooks) { gHooks.get() = std::move(hooks); }

void GlobVarTabelleLeeren() {
    if (gHooks->tabelleLeeren) gHooks->tabelleLeeren();
}

void GlobVarTabelleLesenUndLaden(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, int16_t ansatzNachkomma) {
    if (gHooks->lesenUndLaden) gHooks->lesenUndLaden(plv, pk7, pk7Anz, ansatzNachkomma);
}

}  // namespace bau
