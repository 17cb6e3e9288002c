#pragma once
// The apartment's file numbers 1 to 255: every file user of the server (the
// channels of the record layer and any other routine that keeps a file open
// under a number) takes the lowest free number here, so that the numbers
// stay unique across the users as the platform's file numbers were.
//
// Invariants
// - A number is free or holds exactly one open file.
// - Every open of a number gets a fresh serial (never 0, never reused in the
//   apartment); a holder that kept the serial can tell whether the number
//   still holds its own open (`fileOfNumber(nr, serial)`).
// - Closing a number of a channel (1 to 50) frees the channel's entry too,
//   whoever closes it.

#include "platform/fs/file_system.h"
#include "core/status.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bau {

inline constexpr int16_t kMaxFileNumber = 255;

// Opens the file on the lowest free number. 67 (too many files) when every
// number is taken; the platform's error when the open fails (the number then
// stays free).
Status openFileNumber(const std::string& path, const OpenMode& mode, int16_t& nr);
// Puts a file already open on the lowest free number (67 when none is
// free; the file is then dropped).
Status adoptFileNumber(std::unique_ptr<File> file, int16_t& nr);
// The serial of the open on nr; 0 when the number is free or out of range.
uint64_t fileNumberSerial(int16_t nr);
// The file open on nr, or nullptr; with a serial only while that open lasts.
File* fileOfNumber(int16_t nr);
File* fileOfNumber(int16_t nr, uint64_t serial);
// Closes the file on nr and frees the number (and the channel entry of a
// number up to 50). 52 when nr is not open; the number is free afterwards
// even when the close itself reports an error.
Status closeFileNumber(int16_t nr);
// The lowest free number (0 when none), as the platform's FreeFile reports it.
int16_t freeFileNumber();

}  // namespace bau
