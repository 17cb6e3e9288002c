/*
 * Routes the project's calls for global variables to registered functions, using the apartment's
 * own set if there is one and the shared defaults otherwise.
 */
#include "project/global_variables_hook.h"

#include "core/apartment.h"

namespace bau {

namespace {

GlobVarHooks& vorgaben() {
    // Created at first use, so registration works during static initialisation too.
    static GlobVarHooks hooks;
    return hooks;
}

struct ApartmentHooks {
    bool gesetzt = false;
    GlobVarHooks hooks;
};
PerApartment<ApartmentHooks> gHooks;

const GlobVarHooks& hooks() { return gHooks->gesetzt ? gHooks->hooks : vorgaben(); }

}  // namespace

// Even an empty set counts as set and switches the defaults off.
void setGlobVarHooks(GlobVarHooks hooks) { gHooks.get() = {true, std::move(hooks)}; }

void setGlobVarHookDefaults(GlobVarHooks hooks) { vorgaben() = std::move(hooks); }

void GlobVarTabelleLeeren() {
    if (hooks().tabelleLeeren) hooks().tabelleLeeren();
}

void GlobVarTabelleLesenUndLaden(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, int16_t ansatzNachkomma) {
    if (hooks().lesenUndLaden) hooks().lesenUndLaden(plv, pk7, pk7Anz, ansatzNachkomma);
}

}  // namespace bau
