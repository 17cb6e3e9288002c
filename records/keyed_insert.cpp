// DB_NewKey: a new key inserted at its place in a keyed file, the whole
// change under the whole-file lock of the caller's channel.

#include "base/strings.h"
#include "platform/textservice/textdienst.h"
#include "records/file_kinds.h"
#include "records/finished_shift.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"
#include "records/shift_journal.h"
#include "records/resource_records.h"

#include <algorithm>

namespace bau {

namespace {

constexpr int32_t kTitleHinweis = 780;
constexpr int32_t kKeyExists = 18990;
constexpr int32_t kStyleInformation = 64;

// DB_NewKey with the new record given or, when `given` is null, the
// kind's new record.
void insertKey(std::string& Schluessel, const std::string_view* given, int16_t DateiArt, const Kanal& kanal,
               int32_t& Anz, int32_t& Position, bool& Ok) {
    // The file is reached through the caller's channel alone, so that one
    // lock covers the search, the shift and the writes.
    const std::string routine = "DB_NewKey";
    Ok = false;
    const DateiArtInfo* kind = dateiArtInfo(DateiArt);
    if (kind == nullptr || !kind->insertable) {
        Position = Anz + 1;
        return;
    }
    File* file = channelFile(kanal);
    if (file == nullptr) raiseIoError(Status::Error(err::kBadFileNumber), routine);
    int16_t length = 0, first = 0;
    DB_KanalInfo(kanal.nr, nullptr, &length, nullptr, &first);
    // Records of another length would be shifted out of their slots.
    if (length != kind->recordLength) raiseIoError(Status::Error(err::kBadRecordLength), routine);

    // A record without its key that the search meets is told after the lock.
    const KeylessTelling telling(routine.c_str());
    WholeFileLock lock(*file);
    raiseIfFailed(lock.take(), routine);
    repairInterruptedShift(*file, routine);
    // A damaged header (another length, a count beyond the file or inside
    // its header area while records follow) is refused before the search,
    // so nothing is moved or written.
    Anz = checkShiftable(*file, length, routine, first).last;
    // So is a last record without its key (records/record_shift.h).
    refuseKeylessTail(*file, length, kind->key, std::max<int32_t>(first, kind->firstRecord), Anz, routine);
    Schluessel = UCase(Schluessel);
    bool found = false;
    DB_SearchKey(Schluessel, Anz, DateiArt, kanal, Position, found, true);
    if (found) {
        // Nobody waits for the file while the message is up.
        lock.release();
        if (DateiArt == 90) Schluessel.erase(0, 1);  // the number without its category
        textdienst().MeldungZeigen(kTitleHinweis, kKeyExists, kStyleInformation, {Schluessel});
        return;
    }

    Record record = newRecordOfKind(*kind, Schluessel);
    if (given != nullptr) {
        // The key stands in the record as the search compared it.
        std::string bytes(*given);
        bytes.resize(std::size_t(length), '\0');
        record = Record(std::move(bytes));
        record.setText(kind->key, Schluessel);
    }
    if (Record* shared = sharedResourceRecord(DateiArt)) *shared = record;
    Position = std::max<int32_t>(Position, first);
    if (Position > Anz) {
        // Past the last record: the record is written before the count that
        // shows it, so a process that dies between leaves no empty record.
        // A failure of either write leaves the file as long as it was.
        int64_t sizeBefore = 0;
        raiseIfFailed(file->size(sizeBefore), routine);
        Status s = writeRecord(kanal, Position, record.bytes());
        if (s.ok()) s = storeLastRecord(*file, Position);
        if (!s.ok()) {
            cutBackTo(*file, sizeBefore);
            raiseIoError(s, routine);
        }
        Anz = Position;
        Ok = true;
        return;
    }
    RecordShift shift(*file, length);
    raiseIfFailed(shift.openSlot(Position, Anz, record.bytes()), routine);
    if (Status s = writeRecord(kanal, Position, record.bytes()); !s.ok()) undoAndRaise(shift, s, routine);
    finishOrUndo(shift, routine);
    ++Anz;
    Ok = true;
}

}  // namespace

void DB_NewKey(const std::string& /*Dateiname*/, std::string& Schluessel, int16_t DateiArt, const Kanal& kanal,
               int32_t& Anz, int32_t& Position, bool& Ok) {
    insertKey(Schluessel, nullptr, DateiArt, kanal, Anz, Position, Ok);
}

void insertWholeRecord(std::string& Schluessel, std::string_view record, int16_t DateiArt, const Kanal& kanal,
                       int32_t& Anz, int32_t& Position, bool& Ok) {
    insertKey(Schluessel, &record, DateiArt, kanal, Anz, Position, Ok);
}

}  // namespace bau
