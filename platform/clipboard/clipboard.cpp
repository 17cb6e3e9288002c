/*
 * Holds the text in an optional, so an empty text that was set reads back as an empty string,
 * while a cleared clipboard gives nullopt.
 */
#include "platform/clipboard/clipboard.h"

#include "core/apartment.h"

namespace bau {

namespace {
struct ClipboardState {
    std::optional<std::string> text;
};
PerApartment<ClipboardState> g_clipboard;
}  // namespace

void clipboardClear() { g_clipboard->text.reset(); }

void clipboardSetText(std::string_view text) { g_clipboard->text = std::string(text); }

std::optional<std::string> clipboardText() { return g_clipboard->text; }

}  // namespace bau
