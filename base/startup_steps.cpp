#include "base/startup_steps.h"

namespace bau {

// Placeholders until the input-field and form modules bring their steps.
void G_InitZeichen() {}
void L_Skalierung(float&) {}

}  // namespace bau
