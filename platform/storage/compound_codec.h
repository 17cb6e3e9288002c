#pragma once
// The bytes of a compound file and the tree of elements they hold, both
// ways, through libgsf. A store is read whole into memory and written whole,
// which is all libgsf offers for writing: into memory, or through a stream
// of the file layer's file.
//
// Invariants: decoding never trusts the file: a tree deeper than 64 levels,
// more than kMaxElements elements or streams larger than the file itself is
// refused with 30251 (invalid header), as is anything libgsf cannot read.
// Names in the tree are Windows-1252; libgsf's are UTF-8.

#include "platform/storage/compound_file.h"

#include "platform/fs/file_system.h"

#include <string>
#include <string_view>
#include <vector>

namespace bau::stg {

struct Element {
    std::string name;
    bool storage = false;
    Bytes data;                     // a stream's bytes
    std::vector<Element> children;  // a storage's elements
};

inline constexpr std::size_t kMaxElements = 1'000'000;
inline constexpr int kMaxDepth = 64;

// 0 and the root's elements, or 30251.
int32_t decodeCompound(std::string_view file, Element& root);
inline int32_t decodeCompound(const Bytes& file, Element& root) {
    return decodeCompound(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), root);
}
// 0 and the file's bytes, or an error number.
int32_t encodeCompound(const Element& root, Bytes& file);
// Writes the file straight into `file` (from its start), without a copy of
// the whole file in memory; 0 or an error number. A write the file refuses
// (a full disk, a size limit) fails it, whatever libgsf makes of it.
int32_t writeCompound(const Element& root, File& file);

}  // namespace bau::stg
