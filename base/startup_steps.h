#pragma once
// Two steps of the settings loader that belong to the input-field and the
// form modules of the runtime base: building the input character sets and
// computing the form scale. They are called from start-up by these names;
// each module defines its step in its own file and removes the placeholder
// body from startup_steps.cpp.

namespace bau {

// Builds the character sets of the input fields (every start-up).
void G_InitZeichen();

// Computes the form scale factor from glAnpassen and the base size, which
// stays unchanged (start-up passes 10).
void L_Skalierung(float& groesse);

}  // namespace bau
