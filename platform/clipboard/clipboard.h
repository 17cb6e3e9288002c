#pragma once
// The system clipboard as the server uses it: plain text only. In this
// build it is held in memory, one per apartment, so that tests and
// headless hosts never share or disturb a desktop's clipboard.

#include <optional>
#include <string>
#include <string_view>

namespace bau {

// Empties the clipboard.
void clipboardClear();
// Puts `text` (Windows-1252) on the clipboard, replacing what it held.
void clipboardSetText(std::string_view text);
// The text on the clipboard; nothing when it holds none.
std::optional<std::string> clipboardText();

}  // namespace bau
