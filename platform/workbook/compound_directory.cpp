#include "platform/workbook/compound_directory.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bau {

namespace {

using Bytes = std::vector<uint8_t>;

// Fills `out` with `length` bytes from `offset`; false when the file holds
// fewer.
using ByteSource = std::function<bool(int64_t offset, std::size_t length, Bytes& out)>;

constexpr std::array<uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr uint32_t kHeaderFatSlots = 109;
constexpr uint32_t kShortCutoff = 4096;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kNameLengthAt = 0x40;
constexpr std::size_t kStartAt = 0x74;
constexpr std::size_t kSizeAt = 0x78;
constexpr uint16_t kNameFieldBytes = 64;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kDimension = 0x0200;

uint16_t u16(const Bytes& b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

uint32_t u32(const Bytes& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

struct Stream {
    uint32_t start;
    uint32_t size;
};

class Directory {
public:
    Directory(const ByteSource& read, int64_t fileSize) : read_(read), fileSize_(fileSize) {}

    bool fits() {
        Bytes header;
        if (fileSize_ < int64_t(kHeaderSize) || !read_(0, kHeaderSize, header)) return true;
        if (!std::equal(kSignature.begin(), kSignature.end(), header.begin())) return true;
        const uint16_t shift = u16(header, 0x1E);
        if (shift != 9 && shift != 12) return false;
        if (u32(header, 0x38) != kShortCutoff) return false;
        sectorSize_ = std::size_t(1) << shift;
        // The header fills the first sector; the last may be cut short. The
        // library computes a sector's offset in 32 bits, where a sector past
        // 4 GiB wraps onto another.
        const int64_t inFile = (fileSize_ - 1) / int64_t(sectorSize_);
        const int64_t inReach = (int64_t(1) << 32) / int64_t(sectorSize_) - 1;
        sectors_ = uint32_t(std::min(inFile, inReach));
        return readFat(header) && entriesFit(u32(header, 0x30)) && workbookFits(u32(header, 0x40));
    }

private:
    bool sector(uint32_t id, Bytes& out) const {
        if (id >= sectors_) return false;
        const int64_t at = (int64_t(id) + 1) * int64_t(sectorSize_);
        Bytes bytes;
        const std::size_t length = std::size_t(std::min<int64_t>(int64_t(sectorSize_), fileSize_ - at));
        if (!read_(at, length, bytes)) return false;
        bytes.resize(sectorSize_, 0);
        out = std::move(bytes);
        return true;
    }

    bool readFat(const Bytes& header) {
        std::vector<uint32_t> ids;
        if (!tableSectors(header, ids)) return false;
        for (uint32_t id : ids) {
            Bytes bytes;
            if (!sector(id, bytes)) return false;
            for (std::size_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(u32(bytes, 4 * i));
        }
        return true;
    }

    // The sectors of the allocation table in the library's order: every
    // header slot that is not free, then the slots of the extension sectors.
    // The header's count must name exactly these, so that both build the
    // same table: its slots within the count are sectors, those past it free.
    bool tableSectors(const Bytes& header, std::vector<uint32_t>& ids) const {
        const uint32_t count = u32(header, 0x2C);
        if (count > sectors_) return false;
        for (uint32_t i = 0; i < kHeaderFatSlots; ++i) {
            const uint32_t id = u32(header, 0x4C + 4 * std::size_t(i));
            if (i < count ? id == kFreeSector : id != kFreeSector) return false;
            if (i < count) ids.push_back(id);
        }
        return extensionSectors(header, count, ids);
    }

    // The library reads as many extension sectors as the header says, each
    // slot but the last naming a table sector and the last leading to the
    // next: that many must hold the rest of the count, and their slots past
    // it name none.
    bool extensionSectors(const Bytes& header, uint32_t count, std::vector<uint32_t>& ids) const {
        const uint32_t perSector = uint32_t(sectorSize_ / 4 - 1);
        const uint32_t rest = count > kHeaderFatSlots ? count - kHeaderFatSlots : 0;
        const uint32_t needed = (rest + perSector - 1) / perSector;
        if (u32(header, 0x48) != needed) return false;
        uint32_t next = u32(header, 0x44);
        for (uint32_t n = 0; n < needed; ++n) {
            Bytes bytes;
            if (!sector(next, bytes)) return false;
            for (uint32_t i = 0; i < perSector; ++i) {
                const uint32_t id = u32(bytes, 4 * std::size_t(i));
                if (ids.size() < count)
                    ids.push_back(id);
                else if (id != kFreeSector && id != kEndOfChain)
                    return false;
            }
            next = u32(bytes, 4 * std::size_t(perSector));
        }
        return true;
    }

    // Every entry along the directory's chain keeps its name in its field;
    // the library finds its streams in the first sector.
    bool entriesFit(uint32_t id) {
        for (uint32_t hops = 0; id != kEndOfChain; ++hops) {
            Bytes bytes;
            if (id == kFreeSector || hops >= sectors_ || id >= fat_.size() || !sector(id, bytes)) return false;
            for (std::size_t at = 0; at + kEntrySize <= sectorSize_; at += kEntrySize)
                if (u16(bytes, at + kNameLengthAt) > kNameFieldBytes) return false;
            if (hops == 0) findStreams(bytes);
            id = fat_[id];
        }
        return true;
    }

    // As the library finds them: the first entry named "Workbook" or "Book"
    // that has a start sector, and the last "Root Entry" before it (the store
    // of short streams); the library scans no further.
    void findStreams(const Bytes& first) {
        for (std::size_t at = 0; at + kEntrySize <= sectorSize_; at += kEntrySize) {
            const std::u16string name = entryName(first, at);
            const Stream stream{u32(first, at + kStartAt), u32(first, at + kSizeAt)};
            if (name == u"Root Entry") root_ = stream;
            if ((name == u"Workbook" || name == u"Book") && stream.start != kFreeSector) {
                workbook_ = stream;
                return;
            }
        }
    }

    // The name with its declared length, cut at its first zero as the
    // library's comparison of the converted name cuts it.
    static std::u16string entryName(const Bytes& b, std::size_t at) {
        std::u16string name;
        const std::size_t units = u16(b, at + kNameLengthAt) / 2;
        for (std::size_t i = 0; i < units; ++i) {
            const char16_t unit = char16_t(u16(b, at + 2 * i));
            if (unit == 0) break;
            name.push_back(unit);
        }
        return name;
    }

    // The workbook stream as the library parses it. It takes the stream as a
    // short one when the file has a short allocation table and the stream is
    // at most the cutoff, and then parses the start of the short-stream store,
    // whatever the entry's start says; the store is held in a buffer of its
    // own size, which a larger workbook would overrun. A file without a
    // workbook entry is refused by the library itself.
    bool workbookFits(uint32_t shortTableSectors) const {
        if (!workbook_) return true;
        const uint32_t cutoff = shortTableSectors > 0 ? kShortCutoff : 0;
        Bytes stream;
        if (workbook_->size > cutoff) return chain(*workbook_, stream) && sheetsFit(stream);
        if (!root_ || !chain(*root_, stream) || stream.size() < workbook_->size) return false;
        stream.resize(workbook_->size);
        return sheetsFit(stream);
    }

    // A stream's bytes along its chain, which ends right after the sectors
    // its size needs: the library reads on to the chain's end, and past its
    // sector buffer once beyond the size.
    bool chain(const Stream& s, Bytes& out) const {
        uint32_t id = s.start;
        for (uint32_t hops = 0; out.size() < s.size; ++hops) {
            Bytes bytes;
            if (hops >= sectors_ || id >= fat_.size() || !sector(id, bytes)) return false;
            out.insert(out.end(), bytes.begin(), bytes.end());
            id = fat_[id];
        }
        out.resize(s.size);
        return id == kEndOfChain;
    }

    // Each sheet's stream of records (from one BOF to the next) holds one
    // DIMENSION at most: the library sizes a sheet's cell table by the first
    // and takes a later one as the sheet's size without resizing the table,
    // reading and writing past it.
    static bool sheetsFit(const Bytes& stream) {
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
    std::optional<Stream> root_;
    std::optional<Stream> workbook_;
};

}  // namespace

bool compoundDirectoryFits(const uint8_t* data, std::size_t size) {
    const ByteSource read = [&](int64_t offset, std::size_t length, Bytes& out) {
        if (offset < 0 || uint64_t(offset) > size || size - std::size_t(offset) < length) return false;
        out.assign(data + offset, data + offset + length);
        return true;
    };
    return Directory(read, int64_t(size)).fits();
}

}  // namespace bau
