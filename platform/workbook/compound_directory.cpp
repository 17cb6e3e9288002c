#include "platform/workbook/compound_directory.h"

#include <algorithm>
#include <array>
#include <string>

namespace bau {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kNameLengthAt = 0x40;
constexpr uint16_t kNameFieldBytes = 64;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kDimension = 0x0200;

uint16_t u16(const std::vector<uint8_t>& b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

uint32_t u32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class Directory {
public:
    Directory(const ByteSource& read, int64_t fileSize) : read_(read), fileSize_(fileSize) {}

    bool fits() {
        std::vector<uint8_t> header;
        if (fileSize_ < int64_t(kHeaderSize) || !read_(0, kHeaderSize, header)) return true;
        if (!std::equal(kSignature.begin(), kSignature.end(), header.begin())) return true;
        const uint16_t shift = u16(header, 0x1E);
        if (shift != 9 && shift != 12) return false;
        sectorSize_ = std::size_t(1) << shift;
        // The header fills the first sector; the last may be cut short.
        sectors_ = uint32_t(std::min<int64_t>((fileSize_ - 1) / int64_t(sectorSize_), kEndOfChain));
        return readFat(header) && entriesFit(u32(header, 0x30)) && sheetsFit(u32(header, 0x38));
    }

private:
    bool sector(uint32_t id, std::vector<uint8_t>& out) const {
        if (id >= sectors_) return false;
        const int64_t at = (int64_t(id) + 1) * int64_t(sectorSize_);
        std::vector<uint8_t> bytes;
        const std::size_t length = std::size_t(std::min<int64_t>(int64_t(sectorSize_), fileSize_ - at));
        if (!read_(at, length, bytes)) return false;
        bytes.resize(sectorSize_, 0);
        out = std::move(bytes);
        return true;
    }

    // The sectors of the allocation table: 109 in the header, the rest in a
    // chain of sectors whose last slot leads to the next.
    bool readFat(const std::vector<uint8_t>& header) {
        const uint32_t count = u32(header, 0x2C);
        if (count > sectors_) return false;
        std::vector<uint32_t> ids;
        for (std::size_t i = 0; i < kHeaderFatSlots && ids.size() < count; ++i)
            ids.push_back(u32(header, 0x4C + 4 * i));
        const std::size_t perSector = sectorSize_ / 4 - 1;
        uint32_t next = u32(header, 0x44);
        for (uint32_t hops = 0; ids.size() < count; ++hops) {
            std::vector<uint8_t> bytes;
            if (hops >= sectors_ || !sector(next, bytes)) return false;
            for (std::size_t i = 0; i < perSector && ids.size() < count; ++i) ids.push_back(u32(bytes, 4 * i));
            next = u32(bytes, 4 * perSector);
        }
        for (uint32_t id : ids) {
            std::vector<uint8_t> bytes;
            if (!sector(id, bytes)) return false;
            for (std::size_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(u32(bytes, 4 * i));
        }
        return true;
    }

    // Every entry along the directory's chain keeps its name in its field.
    bool entriesFit(uint32_t id) {
        for (uint32_t hops = 0; id != kEndOfChain; ++hops) {
            std::vector<uint8_t> bytes;
            if (id == kFreeSector || hops >= sectors_ || id >= fat_.size() || !sector(id, bytes)) return false;
            for (std::size_t at = 0; at + kEntrySize <= sectorSize_; at += kEntrySize) {
                const uint16_t nameLength = u16(bytes, at + kNameLengthAt);
                if (nameLength > kNameFieldBytes) return false;
                if (isWorkbookName(bytes, at, nameLength)) {
                    workbookStart_ = u32(bytes, at + 0x74);
                    workbookSize_ = u32(bytes, at + 0x78);
                }
            }
            id = fat_[id];
        }
        return true;
    }

    // "Workbook" or "Book" (UTF-16 with its terminating zero).
    static bool isWorkbookName(const std::vector<uint8_t>& b, std::size_t at, uint16_t length) {
        for (const char* name : {"Workbook", "Book"}) {
            const std::size_t chars = std::char_traits<char>::length(name);
            if (length != 2 * (chars + 1)) continue;
            bool same = true;
            for (std::size_t i = 0; i < chars && same; ++i)
                same = b[at + 2 * i] == uint8_t(name[i]) && b[at + 2 * i + 1] == 0;
            if (same) return true;
        }
        return false;
    }

    // Each sheet's stream of records (from one BOF to the next) holds one
    // DIMENSION at most: the library sizes a sheet's cell table by the first
    // and takes a later one as the sheet's size without resizing the table,
    // reading and writing past it. A workbook stream small enough for the
    // short-sector store is left to the library.
    bool sheetsFit(uint32_t shortCutoff) const {
        if (workbookSize_ == 0 || workbookSize_ < shortCutoff) return true;
        std::vector<uint8_t> stream;
        uint32_t id = workbookStart_;
        for (uint32_t hops = 0; stream.size() < workbookSize_; ++hops) {
            std::vector<uint8_t> bytes;
            if (hops >= sectors_ || id >= fat_.size() || !sector(id, bytes)) return false;
            stream.insert(stream.end(), bytes.begin(), bytes.end());
            id = fat_[id];
        }
        stream.resize(workbookSize_);
        int dimensions = 0;
        for (std::size_t at = 0; at + 4 <= stream.size(); at += 4 + u16(stream, at + 2)) {
            const uint16_t type = u16(stream, at);
            if (type == kBof) dimensions = 0;
            if (type == kDimension && ++dimensions > 1) return false;
        }
        return true;
    }

    const ByteSource& read_;
    int64_t fileSize_;
    std::size_t sectorSize_ = 0;
    uint32_t sectors_ = 0;
    std::vector<uint32_t> fat_;
    uint32_t workbookStart_ = kEndOfChain;
    uint32_t workbookSize_ = 0;
};

}  // namespace

bool compoundDirectoryFits(const ByteSource& read, int64_t fileSize) { return Directory(read, fileSize).fits(); }

}  // namespace bau
