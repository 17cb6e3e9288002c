#include "platform/fs/in_place_note.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/in_place_note_format.h"
#include "platform/fs/in_place_notes_found.h"
#include "platform/fs/note_makers.h"
#include "platform/fs/note_other_names.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"
#include "platform/fs/whole_file_waits.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <span>

#include <sys/stat.h>
#include <unistd.h>

namespace bau {

using namespace in_place;

namespace {

// A reader waits for a write in place under way at most this long: about
// what the writing of the largest whole file takes.
constexpr std::chrono::milliseconds kReaderWait{10000};
// No more than this is kept in memory where no note can hold it.
constexpr int64_t kLongest = kLongestInPlace;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Bytes read into a buffer not cleared first: a whole file may be large,
// and every byte of it is read over.
struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

Status readAll(File& file, int64_t at, int64_t length, Bytes& bytes) {
    bytes.data = std::make_unique_for_overwrite<char[]>(std::size_t(std::max<int64_t>(length, 1)));
    std::size_t got = 0;
    Status s = length > 0 ? file.readAt(at, std::span<char>(bytes.data.get(), std::size_t(length)), got)
                          : Status::Ok();
    bytes.size = got;
    return s;
}

// The old content, a dead writer's or the one a write in place overwrites:
// in its note, or in memory where there is none.
struct Old {
    int64_t length = 0;
    File* note = nullptr;
    int64_t at = kOldAt;  // where the note holds it
    Bytes kept;

    // Back in the target, on the disk; its length set even where its bytes
    // cannot be written. A target shorter than the old content gets its
    // length first, as a writer gives it (in_place_note_format.h): a kill
    // in the middle leaves a length the note still applies to.
    Status putBack(File& target, char* buffer) const {
        int64_t now = length;
        Status s = Status::Ok();
        if (target.size(now).ok() && now < length) s = target.truncate(length);
        if (s.ok()) s = note != nullptr ? copyPieces(*note, at, &target, 0, length, buffer, nullptr)
                                        : target.writeAt(0, kept.view());
        const Status cut = target.truncate(length);
        if (s.ok()) s = cut;
        if (s.ok()) s = target.sync();
        return s;
    }
};

// Under the whole-file lock, before a save writes: a note a writer left is
// completed, and one that no longer applies goes. A note of the saver's own
// that cannot go stays open in `kept`, void, for this save to use; another
// user's is never filled with the file's content. `replacing`: a save, not
// a holder who reads the file (a copy of it).
Status settleForSave(File& target, char* buffer, bool replacing, FoundNote& kept) {
    FoundNote note;
    bool useOld = false;
    Status s = findNote(target, true, note);
    if (s.ok()) s = judge(target, note, useOld, buffer);
    // A first build's note that cannot tell: a save replaces the file
    // whole, and the note with it.
    if (note.undecided && replacing) s = Status::Ok();
    // One that anybody it lets in may have written: a save goes on as
    // without it, and its note goes under the second name.
    if (note.widened && replacing) s = Status::Ok();
    if (s.ok() && useOld) s = Old{note.head.oldLength, note.file.get(), oldAt(note.head), {}}.putBack(target, buffer);
    const bool gone = s.ok() && note.ours() && retire(note);
    if (s.ok() && !gone && note.writable && note.state == FoundNote::State::voided && note.owner == ::geteuid() &&
        (note.path == notePathOf(target.path()) || note.path == secondNotePathOf(target.path())))
        kept = std::move(note);
    if (note.file) (void)note.file->close();
    return s;
}

// The new content: bytes in memory, or a file read piece by piece (a copy).
struct Content {
    std::string_view bytes;
    File* source = nullptr;
    int64_t length = 0;

    // Its piece table, which its fingerprint is the print of: one pass.
    Status tabulate(PieceTable& table, char* buffer) const {
        if (source == nullptr) {
            table.add(0, bytes);
            return Status::Ok();
        }
        return copyPieces(*source, 0, nullptr, 0, length, buffer, nullptr, &table);
    }
    // Its bytes [from, to) at the same place of `target`.
    Status writeTo(File& target, int64_t from, int64_t to, char* buffer) const {
        if (from >= to) return Status::Ok();
        if (source == nullptr) return target.writeAt(from, bytes.substr(std::size_t(from), std::size_t(to - from)));
        return copyPieces(*source, from, &target, from, to - from, buffer, nullptr);
    }
};

// The old content kept in memory, where no note can hold it.
Status keepInMemory(File& target, Old& old) {
    if (old.length > kLongest) return Status::Error(err::kOutOfMemory, target.path());
    Status s = readAll(target, 0, old.length, old.kept);
    if (s.ok() && int64_t(old.kept.size) != old.length)
        s = Status::Error(err::kDeviceIo, target.path() + ": shorter than it was");
    return s;
}

// Writes the note's content into `note`: the old content from the target,
// the piece table, the head twice, all of it on the disk.
Status fillNote(File& target, const Content& content, const Head& identity, char* buffer, File& note,
                int64_t oldLength) {
    Head head = identity;
    head.oldLength = oldLength;
    head.newLength = content.length;
    Hash oldHash;
    Status s = copyPieces(target, 0, &note, kOldAt, oldLength, buffer, &oldHash);
    head.oldPrint = oldHash.digest();
    PieceTable table(oldLength, content.length);
    if (s.ok()) s = content.tabulate(table, buffer);
    const std::string prints = table.bytes();
    head.tablePrint = head.newPrint = fingerprint(prints);
    if (s.ok()) s = note.writeAt(tableAt(head), prints);
    const std::string sealed = headBytes(head);
    if (s.ok()) s = note.writeAt(0, sealed + sealed);
    if (s.ok()) s = note.sync();
    return s;
}

// A note of this write made under a name of its own beside the target,
// with the target's rights or narrower, filled, and then given the note's
// name (and the folder synced); none (and Ok) where the name is not free or
// cannot be given so: the note is gone again then.
Status makeNote(File& target, const Content& content, const Head& identity, char* buffer, int64_t oldLength,
                std::unique_ptr<File>& note) {
    const std::string name = notePathOf(target.path());
    OpenMode mode{Access::readWrite, true, Share::denyNone};
    mode.exclusive = mode.noFollow = mode.ownerOnly = true;
    // A held temporary of a file being made: where a kill leaves it a second
    // name of the note (a file system without a rename that keeps what has
    // the name), the folder's clean-up takes that name away.
    const std::string os = cp1252ToUtf8(name);
    const std::string temporary = utf8ToCp1252(folderOf(os) + "/" + makingName(nameOf(os), unpredictableTag()));
    Status s = fileSystem().open(temporary, mode, note);
    if (!s.ok()) return s;
    removeDeadTemporaries(folderOf(cp1252ToUtf8(note->path())));
    FileRights rights;
    s = target.rights(rights);
    rights.narrowed = true;
    if (s.ok()) s = note->giveRights(rights);
    if (s.ok()) s = markMaker(*note, target);
    if (s.ok()) markFileFor(*note, target);
    if (s.ok()) s = fillNote(target, content, identity, buffer, *note, oldLength);
    // Past a file at the note's name that is not this writer's to fill (a
    // user's, another user's void note in a folder with the sticky bit),
    // the note takes the second name, where every finder looks as well.
    if (s.ok()) s = note->takeName(name);
    if (s.code == err::kFileExists) s = note->takeName(secondNotePathOf(target.path()));
    if (s.ok()) return s;
    (void)note->removeOwnName();
    (void)note->close();
    note.reset();
    // A name that is not free (a file of the user's there) or a file system
    // that gives none in one step: the old content is kept in memory.
    return s.code == err::kFileExists || s.code == err::kPathFileAccess ? Status::Ok() : s;
}

// Makes the note of this write, all of it on the disk before the target is
// touched: a new one, or the void note of the server's `reuse` that
// could not go. Where neither can be had (a folder that takes no new file,
// a name the user's file has, a file system that gives no name in one
// step), the old content is kept in memory.
Status beginNote(File& target, const Content& content, char* buffer, FoundNote& reuse, std::unique_ptr<File>& note,
                 Old& old) {
    Status s = target.size(old.length);
    if (!s.ok()) return s;
    Head identity;
    if (target.identity(identity.device, identity.inode).ok()) {
        if (reuse.file) {
            // Its rights may have grown wider than the file's since it was
            // made: narrowed first, so that nobody reads from it what he
            // could not read from the file.
            FileRights rights;
            s = target.rights(rights);
            rights.narrowed = true;
            if (s.ok()) s = reuse.file->giveRights(rights);
            if (s.ok()) s = markMaker(*reuse.file, target);
            if (s.ok()) markFileFor(*reuse.file, target);
            if (s.ok()) s = fillNote(target, content, identity, buffer, *reuse.file, old.length);
            if (!s.ok()) voidNote(*reuse.file, reuse.head);
            if (s.ok()) note = std::move(reuse.file);
        } else {
            s = makeNote(target, content, identity, buffer, old.length, note);
            if (s.code == err::kPathFileAccess && !s.described) s = Status::Ok();  // a folder that takes no new file
        }
        if (!s.ok()) return s;
    }
    old.note = note.get();
    return note ? Status::Ok() : keepInMemory(target, old);
}

// Once the target holds its new content on the disk: the note is made
// void on the disk before its name goes (a power cut may bring back a name
// whose removal the folder never got, and so only a note that never acts),
// and where its name cannot go it stays so.
void finishNote(std::unique_ptr<File>& note) {
    if (!note) return;
    Head head;
    std::string both(2 * kHeadBytes, '\0');
    std::size_t got = 0;
    if (note->readAt(0, std::span<char>(both), got).ok() && parseEitherHead(both.substr(0, got), head))
        voidNote(*note, head);
    (void)note->removeOwnName();
}

// The new content over the old: the space claimed, so that a full disk
// shows before an old byte is overwritten; a file that grows gets its new
// length first and then the bytes past the old end, one that shrinks loses
// its tail last, so that no length between the two is ever on the disk;
// each write begins at a sector's start, so that a share that sends it in
// pieces cuts it only there (in_place_note_format.h).
Status overwrite(File& target, const Content& content, const Old& old, char* buffer, std::unique_ptr<File>& note) {
    const int64_t length = content.length;
    const int64_t tail = std::min(length, old.length / kSectorBytes * kSectorBytes);
    Status s = target.claimSpace(length);
    if (s.ok() && length > old.length) s = target.truncate(length);
    if (s.ok() && length > old.length) s = content.writeTo(target, tail, length, buffer);
    if (s.ok()) s = content.writeTo(target, 0, length > old.length ? tail : length, buffer);
    if (s.ok() && length < old.length) s = target.truncate(length);
    if (s.ok()) s = target.sync();
    if (s.ok() || old.putBack(target, buffer).ok()) {
        // Its name goes now; its blocks go with its close, after the lock
        // (readers need not wait for that).
        finishNote(note);
        return s;
    }
    if (!note) return s;
    const std::string name = note->path();
    (void)note->close();
    note.reset();
    return Status::Described(s.code, "Die Datei " + quoted(target.path()) + " konnte nicht gespeichert werden (" +
                                          s.detail +
                                          "), und ihr alter Inhalt konnte nicht zurückgeschrieben werden. Er liegt "
                                          "in der Notiz " +
                                          quoted(name) +
                                          " und wird beim nächsten Lesen oder Speichern der Datei zurückgelegt.");
}

Status writeContent(File& target, const Content& content) {
    Status s = lockWholeFile(target, LockKind::exclusive, {});
    if (!s.ok()) return s;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    std::unique_ptr<File> note;
    FoundNote reuse;
    Old old;
    s = settleForSave(target, buffer.get(), true, reuse);
    if (s.ok()) s = beginNote(target, content, buffer.get(), reuse, note, old);
    if (s.ok()) s = overwrite(target, content, old, buffer.get(), note);
    unlockWholeFile(target);  // the close drops it should this fail
    if (note) (void)note->close();
    if (reuse.file) (void)reuse.file->close();
    return s;
}

}  // namespace

Status writeInPlace(File& target, std::string_view bytes) {
    Content content;
    content.bytes = bytes;
    content.length = int64_t(bytes.size());
    return writeContent(target, content);
}

Status writeInPlace(File& target, File& source, int64_t length) {
    Content content;
    content.source = &source;
    content.length = length;
    return writeContent(target, content);
}

Status readSettled(File& target, std::string& bytes, int64_t limit) {
    bytes.clear();
    Status s = lockWholeFile(target, LockKind::shared, kReaderWait);
    if (!s.ok()) return s;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    FoundNote note;
    bool useOld = false;
    s = findNote(target, false, note);
    if (s.ok()) s = judge(target, note, useOld, buffer.get());
    File& from = useOld ? *note.file : target;
    const int64_t at = useOld ? oldAt(note.head) : 0;
    int64_t size = 0;
    if (s.ok()) s = useOld ? Status::Ok() : target.size(size);
    if (s.ok() && useOld) size = note.head.oldLength;
    if (s.ok() && size > limit) s = Status::Error(err::kOutOfMemory, target.path());
    // A writer of another program may have cut the file meanwhile: what is there.
    Bytes content;
    if (s.ok()) s = readAll(from, at, size, content);
    if (s.ok()) bytes.assign(content.view());
    if (note.file) (void)note.file->close();
    unlockWholeFile(target);
    return s;
}

namespace {

// Whether something has the note's name, its second, or the first build's.
bool noteNamesTaken(const std::string& path) { return takenNoteNames(path).any(); }

}  // namespace

bool hasInPlaceNoteAt(const std::string& path) {
    struct stat st {};
    if (noteNamesTaken(path)) return true;
    return sys::statPath(cp1252ToUtf8(path), st, sys::Subject::file).ok() && st.st_nlink > 1 &&
           noteOfAnotherNameMayLie(path, st);
}

bool hasInPlaceNote(File& target) {
    // The count of names from the file held: no look at its name.
    if (noteNamesTaken(target.path())) return true;
    int64_t links = 1;
    struct stat st {};
    return target.links(links).ok() && links > 1 && target.status(st).ok() && st.st_nlink > 1 &&
           noteOfAnotherNameMayLie(target.path(), st);
}

Status settleInPlaceNote(File& target) {
    Status s = lockWholeFile(target, LockKind::exclusive, kReaderWait);
    if (!s.ok()) return s;
    FoundNote kept;
    s = settleForSave(target, std::make_unique_for_overwrite<char[]>(kPiece).get(), false, kept);
    if (kept.file) (void)kept.file->close();
    unlockWholeFile(target);
    return s;
}

Status settleThroughOwnOpen(const std::string& path, bool& opened) {
    std::unique_ptr<File> own;
    opened = fileSystem().open(path, OpenMode{Access::readWrite, false, Share::denyNone}, own).ok();
    if (!opened) return Status::Ok();
    const Status s = settleInPlaceNote(*own);
    (void)own->close();
    return s;
}

Status settleForRecords(const std::string& path) {
    if (!hasInPlaceNoteAt(path)) return Status::Ok();
    bool opened = false;
    Status s = settleThroughOwnOpen(path, opened);
    if (opened) return s;
    // One who may not write the file cannot put its old content back: he
    // goes on where it lies whole, and is told whom to ask where it does not.
    std::unique_ptr<File> target;
    if (!fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, target).ok())
        return Status::Ok();  // the channel's own open reports why
    s = lockWholeFile(*target, LockKind::shared, kReaderWait);
    FoundNote note;
    bool useOld = false;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    if (s.ok()) s = findNote(*target, false, note);
    if (s.ok()) s = judge(*target, note, useOld, buffer.get());
    if (note.file) (void)note.file->close();
    unlockWholeFile(*target);
    (void)target->close();
    if (s.ok() && useOld)
        s = Status::Described(err::kInputPastEnd,
                              "Die Datei " + quoted(path) + " ist nur zum Teil gespeichert; ihr alter Inhalt liegt in "
                              "der Notiz " + quoted(note.path) +
                                  " und wird zurückgelegt, sobald jemand die Datei öffnet, der sie schreiben darf. "
                                  "Bitte lassen Sie die Datei von ihm (etwa ihrem Besitzer) öffnen und versuchen Sie "
                                  "es dann noch einmal.");
    return s;
}

void dropVoidNote(File& replaced) {
    FoundNote note;
    if (openOwnNote(replaced, true, note).ok() && note.ours()) retire(note);
    if (note.file) (void)note.file->close();
}

}  // namespace bau
