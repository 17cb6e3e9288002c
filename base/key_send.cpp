/*
 * Queues a simulated key as separate down and up events, with the modifier's pair around the key's
 * own.
 */
#include "base/key_send.h"

#include "platform/dialog/desktop.h"

namespace bau {

namespace {
int16_t modifierKey(const Variant& modifier) {
    if (!modifier.isNumeric()) return 0;
    const double m = modifier.toDouble();
    // Values are compared whole, not as bit masks: 3 does not mean Shift and Ctrl together but
    // gives 0.
    if (m == 1) return vk::kShift;
    if (m == 2) return vk::kControl;
    if (m == 4) return vk::kMenu;
    return 0;
}
}  // namespace

void L_TasteSenden(Integer taste, const Variant& modifier) {
    Desktop& d = desktop();
    const bool mitModifier = !modifier.isMissing();
    const int16_t mod = mitModifier ? modifierKey(modifier) : 0;
    if (mitModifier) d.postKey(mod, scanCodeOf(mod), false);
    d.postKey(taste, scanCodeOf(taste), false);
    d.postKey(taste, scanCodeOf(taste), true);
    if (mitModifier) d.postKey(mod, scanCodeOf(mod), true);
}

}  // namespace bau
