#pragma once
// What the platform tells the error log. The log lies in the runtime base,
// above the platform: the base fills this hook when it is loaded
// (base/shipped_file_hooks.cpp), before any client call. It is the
// process's, the same for every apartment; without it nothing is told.

#include <cstdint>
#include <functional>
#include <string>

namespace bau {

using ErrorLogHook = std::function<void(int32_t number, const std::string& source, const std::string& text)>;
void setErrorLogHook(ErrorLogHook log);

// Tells the error log once per apartment for each `what` (a shipped file
// found nowhere, a folder the server cannot name or write): a client that
// imports workbook after workbook, or prints page after page, gets one
// line. `what` is noted before the line is written, so a line whose own
// writing meets the same trouble ends there.
void tellErrorLogOnce(const std::string& what, int32_t number, const std::string& source, const std::string& text);

}  // namespace bau
