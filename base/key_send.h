#pragma once
// Simulated keys: posted to the apartment's key queue, which the shown form
// consumes after the current event (platform/dialog/desktop.h).

#include "base/basic_types.h"
#include "base/variant.h"

namespace bau {

// Presses and releases the key, inside the modifier key when one is given:
// 1 Shift, 2 Ctrl, 4 Alt; any other given value stands for key code 0.
void L_TasteSenden(Integer taste, const Variant& modifier = Variant::missing());

}  // namespace bau
