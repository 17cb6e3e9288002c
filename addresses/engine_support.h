#pragma once
// Small pieces shared by the address engine's files: the text numbers of
// its messages, fitted texts and its two ways of failing.

#include "core/layout.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bau {

namespace engine {
inline constexpr int32_t kTitleHinweis = 780;
inline constexpr int32_t kMatchUnbekannt = 32195;    // no address has the code
inline constexpr int32_t kAdresse = 16030;           // before the code of a duplicate
inline constexpr int32_t kBereitsVorhanden = 16025;  // after it
}  // namespace engine

// The text cut or blank-padded to the width.
std::string fitted(std::string_view text, std::size_t width);

// The subscript error 9 raised to the engine's caller.
[[noreturn]] void raiseSubscript(const char* member);

// A write refused because the master cannot be written: reported through
// the error object (70, the platform's wording), and the member returns.
void reportReadOnly(const std::string& source);

// The fields of a stored chunk (NUL-padded when short) laid over a new
// entry of the chain: what lies between or after the fields stays as the
// template has it.
Record entryOver(Record entry, std::string chunk, std::span<const LayoutField> fields);

}  // namespace bau
