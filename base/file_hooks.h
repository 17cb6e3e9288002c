#pragma once
// The close-all of the record layer, as the runtime base calls it.
//
// Ending a `QV4` object closes every file the apartment holds open and
// empties its channel table. The runtime base lies below the record layer,
// so it calls the close-all through this hook, which the record layer
// registers in an apartment when it opens the first file there (before
// that, there is nothing to close and the hook does nothing).

#include <functional>

namespace bau {

// Runs the close-all of the calling apartment; does nothing when none is
// registered. Never throws (destructors call it).
void closeAllFilesHook() noexcept;

// Registers the close-all of the calling apartment; an empty function
// removes it.
void setCloseAllFilesHook(std::function<void()> hook);

}  // namespace bau
