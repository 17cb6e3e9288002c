#pragma once
// What the subsystems above the project do when a `PRJ` object is created:
// the measurement side makes its row store afresh. The measurement side
// registers its routine when it is linked in (before any client call);
// without one, creating a `PRJ` does nothing further.

#include <functional>

namespace bau {

// Sets the routine every `PRJ` object runs at its creation (once, while the
// program starts).
void setPRJErzeugtHook(std::function<void()> hook);

// Runs the registered routine, when there is one.
void PRJErzeugt();

}  // namespace bau
