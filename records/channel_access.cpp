// Reads, writes, locks and lengths through a channel handle. Each call first
// makes sure the handle still names the open it was given, so a holder of a
// dead channel can never reach the file that a later open put on the number.

#include "records/channel_table.h"
#include "records/channels.h"
#include "records/file_numbers.h"

#include <algorithm>
#include <span>

namespace bau {

namespace {

struct Live {
    KanalEintrag* eintrag = nullptr;
    File* file = nullptr;
};

Status fail(int32_t code) { return Status::Error(code, errorText(code)); }

Status live(const Kanal& kanal, Live& l) {
    if (kanal.nr < 0 || kanal.nr > kMaxKanal) return fail(err::kSubscript);
    l.eintrag = liveEntry(kanal);
    if (!l.eintrag) return fail(err::kBadFileNumber);
    l.file = fileOfNumber(kanal.nr, kanal.serial);
    return Status::Ok();
}

Status writable(const Live& l) {
    return l.file->writable() ? Status::Ok() : fail(err::kPathFileAccess);
}

// Reads count bytes at offset into `data`; the part beyond the end of the
// file is NUL.
Status readPadded(File& file, int64_t offset, std::size_t count, std::string& data) {
    data.resize(count);
    return bau::readPadded(file, offset, std::span<char>(data));
}

// The unit a record number counts: F bytes in record modes, one byte in byte
// modes (where the number is a byte position), as the platform's Get and Put
// count them.
int64_t unitOf(const KanalEintrag& e) { return isByteMode(e.Modus) ? 1 : e.Satzlaenge; }

// Offset and length of `count` units from unit `first`; record 0 and count 0
// is the whole file.
Status lockedRange(const KanalEintrag& e, int32_t first, int32_t count, int64_t& offset, int64_t& length) {
    if (first < 0 || (first == 0 && count != 0)) return fail(err::kBadRecordNumber);
    if (first == 0) {
        offset = 0;
        length = kWholeFile;
    } else {
        offset = (int64_t{first} - 1) * unitOf(e);
        length = int64_t{count < 1 ? 1 : count} * unitOf(e);
    }
    return Status::Ok();
}

// The length a caller names for a record of the channel: 0 means F; in
// record modes it may not exceed F.
Status recordLength(const KanalEintrag& e, int& length) {
    if (length == 0) length = e.Satzlaenge;
    if (length < 0 || (!isByteMode(e.Modus) && length > e.Satzlaenge)) return fail(err::kBadRecordLength);
    return Status::Ok();
}

}  // namespace

Status readRecord(const Kanal& kanal, int32_t record, std::string& data, int length) {
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    if (Status s = recordLength(*l.eintrag, length); !s.ok()) return s;
    if (record < 1) return fail(err::kBadRecordNumber);
    return readPadded(*l.file, (int64_t{record} - 1) * unitOf(*l.eintrag), std::size_t(length), data);
}

Status writeRecord(const Kanal& kanal, int32_t record, std::string_view data) {
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    if (!isByteMode(l.eintrag->Modus) && data.size() > std::size_t(l.eintrag->Satzlaenge))
        return fail(err::kBadRecordLength);
    if (record < 1) return fail(err::kBadRecordNumber);
    if (Status s = writable(l); !s.ok()) return s;
    return l.file->writeAt((int64_t{record} - 1) * unitOf(*l.eintrag), data);
}

Status writeInRecord(const Kanal& kanal, int32_t record, int start, std::string_view data, int length) {
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    if (Status s = recordLength(*l.eintrag, length); !s.ok()) return s;
    if (record < 1) return fail(err::kBadRecordNumber);
    if (start < 1 || start > length || std::size_t(length - start + 1) < data.size()) return fail(err::kIllegalCall);
    if (Status s = writable(l); !s.ok()) return s;
    return l.file->writeAt((int64_t{record} - 1) * unitOf(*l.eintrag) + start - 1, data);
}

Status readBytes(const Kanal& kanal, int64_t position, std::size_t count, std::string& data) {
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    if (position < 1) return fail(err::kBadRecordNumber);
    return readPadded(*l.file, position - 1, count, data);
}

Status writeBytes(const Kanal& kanal, int64_t position, std::string_view data) {
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    if (position < 1) return fail(err::kBadRecordNumber);
    if (Status s = writable(l); !s.ok()) return s;
    return l.file->writeAt(position - 1, data);
}

Status fileLength(const Kanal& kanal, int64_t& bytes) {
    bytes = 0;
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    return l.file->size(bytes);
}

Status truncateFile(const Kanal& kanal, int64_t bytes) {
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    if (Status s = writable(l); !s.ok()) return s;
    return l.file->truncate(bytes);
}

Status lockRange(const Kanal& kanal, int32_t record, int32_t count) {
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    int64_t offset = 0, length = 0;
    if (Status s = lockedRange(*l.eintrag, record, count, offset, length); !s.ok()) return s;
    // A read-only channel cannot hold an exclusive lock; its shared lock still
    // keeps every other opener from writing the range.
    return l.file->lock(offset, length, l.file->writable() ? LockKind::exclusive : LockKind::shared);
}

Status unlockRange(const Kanal& kanal, int32_t record, int32_t count) {
    Live l;
    if (Status s = live(kanal, l); !s.ok()) return s;
    int64_t offset = 0, length = 0;
    if (Status s = lockedRange(*l.eintrag, record, count, offset, length); !s.ok()) return s;
    return l.file->unlock(offset, length);
}

File* channelFile(const Kanal& kanal) {
    return liveEntry(kanal) ? fileOfNumber(kanal.nr, kanal.serial) : nullptr;
}

}  // namespace bau
