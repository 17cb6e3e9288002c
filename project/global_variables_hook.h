#pragma once
// The global calculation variables of the open project, as the project open
// and close reach them. The formula interpreter keeps the table of global
// variables; it lies above the project, so the project calls it through
// these hooks. The interpreter registers its own as the defaults of every
// apartment when it is linked in; an apartment may set others (tests do).
// Without either, every hook does nothing: a project opens without global
// variables.

#include "records/channels.h"

#include <cstdint>
#include <functional>

namespace bau {

struct GlobVarHooks {
    // `GlobVarTabelleLeeren`: empties the interpreter's table.
    std::function<void()> tabelleLeeren;
    // `GlobVarLesen` followed by `GlobVarTabelleLaden`: reads the rows of
    // chain "V" (head in ".PLV" record 4) through the ".PLV" channel and the
    // ".PK7" side-file channel with its count, and loads them into the
    // interpreter with the formula decimals.
    std::function<void(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, int16_t ansatzNachkomma)> lesenUndLaden;
};

// Registers the hooks of the calling apartment; empty members do nothing.
void setGlobVarHooks(GlobVarHooks hooks);
// The hooks of every apartment that sets none of its own (set once, while
// the program starts).
void setGlobVarHookDefaults(GlobVarHooks hooks);

// The calls the project makes; each does nothing without a hook.
void GlobVarTabelleLeeren();
void GlobVarTabelleLesenUndLaden(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, int16_t ansatzNachkomma);

}  // namespace bau
