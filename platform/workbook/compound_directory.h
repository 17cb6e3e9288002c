#pragma once
// The first filter a compound file (the container of an .xls workbook)
// passes before the workbook library reads it. The check reads the header,
// allocation table, directory and workbook stream as the library does, and
// refuses a file where the library would read elsewhere than the check
// looked, or past its own buffers:
// - a sector size other than 512 or 4,096 bytes, a short-stream cutoff
//   other than 4,096, a sector beyond the file or the library's 32-bit
//   offsets;
// - a table count that disagrees with the header's slots or the extension
//   sectors (the library takes every slot that is not free, whatever the
//   count, and as many extension sectors as the header says);
// - a directory entry declaring a name longer than its 64-byte field, a
//   directory chain that leaves the file or runs in a circle;
// - a workbook stream whose chain leaves the file, circles or runs on past
//   its size, a short workbook larger than the short-stream store, and a
//   sheet with a second DIMENSION record.
// The workbook stream is the library's: the first entry named "Workbook" or
// "Book" (up to the name's first zero) with a start sector in the
// directory's first sector, taken from the start of the short-stream store
// when the file has a short allocation table and the stream is at most
// 4,096 bytes, else from its own chain.
//
// A file without the compound-file signature is left to the library, which
// reads it as an unwrapped old workbook or refuses it. Faults of this kind
// were found by fuzz/rating_workbook_fuzz.cpp under the address sanitizer;
// its corpus keeps the files.

#include <cstddef>
#include <cstdint>

namespace bau {

// False when the file of `size` bytes at `data` is a compound file the
// library must not read; a file without the compound-file signature is
// left to the library.
bool compoundDirectoryFits(const uint8_t* data, std::size_t size);

}  // namespace bau
