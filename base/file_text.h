#pragma once
// Reading and writing a whole small file of outside data (an INI file, an
// XML file) through the file layer, so that the server's path rules apply:
// either separator, case-insensitive names, Windows-1252 path texts.

#include "core/status.h"

#include <cstdint>
#include <string>

namespace bau {

// Files larger than this are refused (7, out of memory): settings and
// exchange files are small, and a mistaken path must not fill the memory.
inline constexpr int64_t kMaxWholeFile = int64_t{256} << 20;

// The file's bytes as stored; 53 when it is missing, the file layer's error
// otherwise. The file is opened for reading and shared with every writer;
// a save written in place is waited for, so the bytes are its old or its
// new content whole (platform/fs/in_place_note.h).
Status readWholeFile(const std::string& path, std::string& bytes);

// Replaces the file's content with the bytes (a missing file is created):
// written beside it and put in its place, so that a writer that dies or
// fails half-way leaves the file as it was, and refused (70) while another
// user has the file open for writing or holds it against writing
// (platform/fs/written_beside.h).
Status writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace bau
