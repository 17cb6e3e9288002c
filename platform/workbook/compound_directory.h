#pragma once
// A look at the directory of a compound file before the workbook library
// reads it. The library converts each directory entry's name with the
// length the entry declares, without holding it to the 64 bytes of the
// name field, and so reads far past the entry for a declared length above
// 64. It also sizes a sheet's cell table by the sheet's first DIMENSION
// record and takes a second one as the sheet's size without resizing the
// table. Such a file, and one whose directory or workbook stream cannot be
// walked (a chain that leaves the file or runs in a circle, a sector size
// the format lacks), is refused here; the library never sees it.
//
// A workbook stream below the short-sector cutoff (4,096 bytes; the writers
// of the format pad the stream to it) is not looked into, and a file without
// the compound-file signature is left to the library, which refuses it
// itself. Chosen over reading workbooks in a child process: each fault is a
// rule of the format the file breaks, the check is small and costs nothing
// per cell, and a child would have to carry every cell back and be started
// per import from a server whose threads may hold locks across a fork.
//
// Both faults were found by fuzz/rating_workbook_fuzz.cpp under the address
// sanitizer; its corpus holds a directory entry with a name length of
// 65,535, a directory chain in a circle and a sheet with two DIMENSION
// records.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace bau {

// Fills `out` with `length` bytes from `offset`; false when the file holds
// fewer or cannot be read.
using ByteSource = std::function<bool(int64_t offset, std::size_t length, std::vector<uint8_t>& out)>;

// False when the file is a compound file whose directory the library must
// not read; a file without the compound-file signature is left to the
// library, which refuses it itself.
bool compoundDirectoryFits(const ByteSource& read, int64_t fileSize);

}  // namespace bau
