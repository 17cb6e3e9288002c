#pragma once
// Adapting the server's dialogs to the user: one scale factor per start-up
// (glFormFaktor, from the setting glAnpassen and the screen size), the
// user's screen font on every control that shows text, the input settings
// on every input box, the system colours on grids, panels and the text
// editor, and the host form's icon. Sizes are in twips.
//
// Invariants: a form is adapted once, when it loads, from its design-time
// places; positions and sizes of moved controls lie on whole pixels; a
// control whose Tag is "L" keeps its place and size.

#include "base/basic_types.h"
#include "base/variant.h"
#include "platform/dialog/form_model.h"

namespace bau {

// The form scale factor of the apartment (1.0 until start-up computes it).
double glFormFaktor();

// L_Skalierung is declared with the start-up steps (startup_steps.h).

// glFormFaktor times the value, by the Variant multiplication rules.
Variant L_Skaliert(const Variant& wert);

// The system metric (2, 32 widths; 3, 4, 15, 33 heights) in twips; 0 for
// any other number.
Integer L_SystemMetrikTwips(Long& metrik);

// Scales and adapts the form and all its controls.
void L_FormAnpassen(FormModel& form);

}  // namespace bau
