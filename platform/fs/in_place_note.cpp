#include "platform/fs/in_place_note.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <span>

#include <sys/stat.h>
#include <xxhash.h>

namespace bau {

namespace {

constexpr std::string_view kMagic = "BSI1";
constexpr std::size_t kHeadBytes = 64;
constexpr std::size_t kCheckAt = kHeadBytes - 8;
// The old content follows the head and its copy.
constexpr int64_t kOldAt = int64_t(2 * kHeadBytes);
// A reader waits for a write in place under way at most this long: about
// what the writing of the largest whole file takes.
constexpr std::chrono::milliseconds kReaderWait{10000};
// No more than this is kept in memory where no note can hold it.
constexpr int64_t kLongest = kLongestInPlace;

struct Head {
    int64_t oldLength = 0, newLength = 0;
    uint64_t device = 0, inode = 0, oldPrint = 0, newPrint = 0;
};

uint64_t fingerprint(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

void putWord(std::string& out, uint64_t v) {
    for (int b = 0; b < 8; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

uint64_t wordAt(std::string_view in, std::size_t at) {
    uint64_t v = 0;
    for (int b = 7; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(in[at + std::size_t(b)]);
    return v;
}

std::string headBytes(const Head& h) {
    std::string out(kMagic);
    out.append(4, '\0');
    for (uint64_t v : {uint64_t(h.oldLength), uint64_t(h.newLength), h.device, h.inode, h.oldPrint, h.newPrint})
        putWord(out, v);
    putWord(out, fingerprint(out));
    return out;
}

bool parseHead(std::string_view bytes, Head& h) {
    if (bytes.size() < kHeadBytes || bytes.substr(0, kMagic.size()) != kMagic ||
        wordAt(bytes, kCheckAt) != fingerprint(bytes.substr(0, kCheckAt)))
        return false;
    h.oldLength = int64_t(wordAt(bytes, 8));
    h.newLength = int64_t(wordAt(bytes, 16));
    h.device = wordAt(bytes, 24);
    h.inode = wordAt(bytes, 32);
    h.oldPrint = wordAt(bytes, 40);
    h.newPrint = wordAt(bytes, 48);
    return h.oldLength >= 0 && h.newLength >= 0;
}

// A note is read, checked and put back piece by piece through one buffer
// of this many bytes, and so is a write in place: no content need fit in
// memory but a reader's.
constexpr std::size_t kPiece = std::size_t{1} << 20;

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

class Hash {
public:
    Hash() : state_(XXH3_createState()) { (void)XXH3_64bits_reset(state_); }
    ~Hash() { XXH3_freeState(state_); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    XXH3_state_t* state() { return state_; }
    uint64_t digest() const { return XXH3_64bits_digest(state_); }

private:
    XXH3_state_t* state_;
};

// `length` bytes of `from` at `fromAt` to `to` at `toAt` (where given), piece
// by piece through `buffer`, each also to `hash` (where given).
Status copyPieces(File& from, int64_t fromAt, File* to, int64_t toAt, int64_t length, char* buffer, Hash* hash) {
    for (int64_t done = 0; done < length;) {
        const std::size_t n = std::size_t(std::min<int64_t>(int64_t(kPiece), length - done));
        std::size_t got = 0;
        Status s = from.readAt(fromAt + done, std::span<char>(buffer, n), got);
        if (s.ok() && got != n) s = Status::Error(err::kDeviceIo, from.path() + ": shorter than it was");
        if (!s.ok()) return s;
        if (hash != nullptr) (void)XXH3_64bits_update(hash->state(), buffer, n);
        if (to != nullptr && !(s = to->writeAt(toAt + done, std::string_view(buffer, n))).ok()) return s;
        done += int64_t(n);
    }
    return Status::Ok();
}

// A file's length and the fingerprint of its bytes.
Status printOf(File& file, int64_t& length, uint64_t& print, char* buffer) {
    Status s = file.size(length);
    Hash hash;
    if (s.ok()) s = copyPieces(file, 0, nullptr, 0, length, buffer, &hash);
    print = hash.digest();
    return s;
}

enum class State { none, blank, whole, damaged };

struct Note {
    std::string path;  // the server path, for the messages
    State state = State::none;
    bool headKnown = false;  // a damaged note whose head (or its copy) is whole
    Head head;
    std::unique_ptr<File> file;
};

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string interrupted(const Note& note, File& target) {
    return "Die Notiz " + quoted(note.path) + " einer unterbrochenen Speicherung von " + quoted(target.path());
}

Status damaged(const Note& note, File& target) {
    return Status::Described(err::kInputPastEnd,
                             interrupted(note, target) +
                                 " ist beschädigt; die Datei bleibt, wie sie ist. Bitte prüfen Sie ihren Inhalt, "
                                 "lassen Sie die Notiz dann löschen und versuchen Sie es noch einmal.");
}

Status anotherFiles(const Note& note, File& target) {
    return Status::Described(err::kInputPastEnd,
                             "Die Notiz " + quoted(note.path) + " einer unterbrochenen Speicherung gehört nicht zu " +
                                 quoted(target.path()) +
                                 ", wie die Datei jetzt ist (eine Kopie oder eine ersetzte Datei); sie wird nicht "
                                 "angewandt. Bitte prüfen Sie den Inhalt der Datei, lassen Sie die Notiz dann "
                                 "löschen und versuchen Sie es noch einmal.");
}

Status unusable(const Note& note, File& target, const Status& why) {
    if (why.described) return why;
    return Status::Described(why.code == err::kFileNotFound ? err::kPathFileAccess : why.code,
                             interrupted(note, target) + " kann nicht geöffnet werden (" + why.detail +
                                 "); die Datei bleibt, bis die Notiz abgeschlossen ist, wie sie ist. Bitte lassen Sie "
                                 "die Datei von jemandem öffnen, der die Notiz lesen darf (etwa ihrem Besitzer), "
                                 "oder entfernen Sie, was an ihrer Stelle steht, und versuchen Sie es dann noch "
                                 "einmal.");
}

// Looks for the note of `target`: a saver opens it to write (and remove),
// a reader to read. Its old content is checked against its head piece by
// piece; a note cut or damaged behind a whole head keeps what the head says.
Status findNote(File& target, bool forSave, Note& note, char* buffer) {
    note.path = derivedPath(target.path(), kInPlaceNoteSuffix);
    struct stat st {};
    if (!sys::linkStatPath(cp1252ToUtf8(note.path), st).ok()) return Status::Ok();
    // Empty, it was left before a byte of it was written, perhaps before
    // anybody but its writer may open it: the target is untouched.
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        note.state = State::blank;
        return Status::Ok();
    }
    Status s;
    if (forSave) {
        s = target.openCompanion(kInPlaceNoteSuffix, false, note.file);
    } else {
        OpenMode mode{Access::read, false, Share::denyNone};
        mode.noFollow = true;
        s = fileSystem().open(note.path, mode, note.file);
    }
    if (!s.ok()) return unusable(note, target, s);
    Bytes heads;
    int64_t size = 0;
    s = readAll(*note.file, 0, int64_t(2 * kHeadBytes), heads);
    if (s.ok()) s = note.file->size(size);
    if (!s.ok()) return unusable(note, target, s);
    const std::string_view both = heads.view();
    if (std::all_of(both.begin(), both.end(), [](char c) { return c == '\0'; })) {
        note.state = State::blank;
        return Status::Ok();
    }
    note.state = State::damaged;
    note.headKnown = parseHead(both.substr(0, std::min(both.size(), kHeadBytes)), note.head) ||
                     (both.size() > kHeadBytes && parseHead(both.substr(kHeadBytes), note.head));
    if (!note.headKnown || size < kOldAt + note.head.oldLength) return Status::Ok();
    Hash hash;
    s = copyPieces(*note.file, kOldAt, nullptr, 0, note.head.oldLength, buffer, &hash);
    if (!s.ok()) return unusable(note, target, s);
    if (hash.digest() == note.head.oldPrint) note.state = State::whole;
    return Status::Ok();
}

// What a found note means for a target of `length` bytes whose fingerprint
// is `print`: nothing (`useOld` false: the target holds the old or the new
// content whole, or the note was left before it was touched), the old
// content in its place, or a refusal. A head that is whole tells a whole
// target even where the old content behind it is damaged.
Status judge(File& target, const Note& note, int64_t length, uint64_t print, bool& useOld) {
    useOld = false;
    if (note.state == State::none || note.state == State::blank) return Status::Ok();
    const Head& h = note.head;
    if (note.headKnown && ((length == h.oldLength && print == h.oldPrint) ||
                           (length == h.newLength && print == h.newPrint)))
        return Status::Ok();
    if (note.state == State::damaged) return damaged(note, target);
    uint64_t device = 0, inode = 0;
    if (!target.identity(device, inode).ok() || device != h.device || inode != h.inode)
        return anotherFiles(note, target);
    useOld = true;
    return Status::Ok();
}

// The note goes: its content is void. (A note that cannot go is void for
// whoever finds it next: the target holds its old or new content.)
void drop(std::unique_ptr<File>& note) {
    if (!note) return;
    (void)note->removeOwnName();
    (void)note->close();
    note.reset();
}

// The content a write in place overwrites, or a dead writer's: in its note,
// or in memory where there is none.
struct Old {
    int64_t length = 0;
    File* note = nullptr;
    Bytes kept;

    // Back in the target, on the disk; its length set even where its bytes
    // cannot be written.
    Status putBack(File& target, char* buffer) const {
        Status s = note != nullptr ? copyPieces(*note, kOldAt, &target, 0, length, buffer, nullptr)
                                   : target.writeAt(0, kept.view());
        const Status cut = target.truncate(length);
        if (s.ok()) s = cut;
        if (s.ok()) s = target.sync();
        return s;
    }
};

// Under the whole-file lock, before a save writes: a note a writer left is
// completed (the target read only where there is one).
Status settleForSave(File& target, char* buffer) {
    Note note;
    Status s = findNote(target, true, note, buffer);
    if (!s.ok() || note.state == State::none) return s;
    int64_t length = 0;
    uint64_t print = 0;
    bool useOld = false;
    if (note.state != State::blank) s = printOf(target, length, print, buffer);
    if (s.ok()) s = judge(target, note, length, print, useOld);
    if (s.ok() && useOld) s = Old{note.head.oldLength, note.file.get(), {}}.putBack(target, buffer);
    if (s.ok()) drop(note.file);
    if (note.file) (void)note.file->close();
    return s;
}

// The new content: bytes in memory, or a file read piece by piece (a copy).
struct Content {
    std::string_view bytes;
    File* source = nullptr;
    int64_t length = 0;

    Status print(uint64_t& out, char* buffer) const {
        if (source == nullptr) {
            out = fingerprint(bytes);
            return Status::Ok();
        }
        Hash hash;
        const Status s = copyPieces(*source, 0, nullptr, 0, length, buffer, &hash);
        out = hash.digest();
        return s;
    }
    // Its bytes [from, to) at the same place of `target`.
    Status writeTo(File& target, int64_t from, int64_t to, char* buffer) const {
        if (from >= to) return Status::Ok();
        if (source == nullptr) return target.writeAt(from, bytes.substr(std::size_t(from), std::size_t(to - from)));
        return copyPieces(*source, from, &target, from, to - from, buffer, nullptr);
    }
};

// Makes the note of this write, the old content copied into it from the
// target, its head last and all of it on the disk before the target is
// touched. Where the folder takes no new file, there is none, and the old
// content is kept in memory.
Status beginNote(File& target, const Content& content, char* buffer, std::unique_ptr<File>& note, Old& old) {
    Status s = target.size(old.length);
    if (!s.ok()) return s;
    s = target.openCompanion(kInPlaceNoteSuffix, true, note);
    if (!s.ok()) {
        note.reset();
        struct stat st {};
        const std::string name = derivedPath(target.path(), kInPlaceNoteSuffix);
        if (s.code == err::kPathFileAccess && !s.described && !sys::linkStatPath(cp1252ToUtf8(name), st).ok()) {
            if (old.length > kLongest) return Status::Error(err::kOutOfMemory, target.path());
            s = readAll(target, 0, old.length, old.kept);
            if (s.ok() && int64_t(old.kept.size) != old.length)
                s = Status::Error(err::kDeviceIo, target.path() + ": shorter than it was");
            return s;
        }
        Note named;
        named.path = name;
        return unusable(named, target, s);
    }
    Head head;
    head.oldLength = old.length;
    head.newLength = content.length;
    (void)target.identity(head.device, head.inode);
    Hash oldHash;
    s = copyPieces(target, 0, note.get(), kOldAt, old.length, buffer, &oldHash);
    head.oldPrint = oldHash.digest();
    if (s.ok()) s = content.print(head.newPrint, buffer);
    const std::string sealed = headBytes(head);
    if (s.ok()) s = note->writeAt(0, sealed + sealed);
    if (s.ok()) s = note->sync();
    if (!s.ok()) drop(note);
    old.note = note.get();
    return s;
}

// The new content over the old: the space claimed, the bytes past the old
// end first, so that a full disk shows before an old byte is overwritten.
Status overwrite(File& target, const Content& content, const Old& old, char* buffer, std::unique_ptr<File>& note) {
    const int64_t length = content.length;
    Status s = target.claimSpace(length);
    if (s.ok()) s = content.writeTo(target, old.length, length, buffer);
    if (s.ok()) s = content.writeTo(target, 0, std::min(old.length, length), buffer);
    if (s.ok() && length < old.length) s = target.truncate(length);
    if (s.ok()) s = target.sync();
    if (s.ok() || old.putBack(target, buffer).ok()) {
        // Its name goes now; its blocks go with its close, after the lock
        // (readers need not wait for that).
        if (note) (void)note->removeOwnName();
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
    Status s = target.lock(0, kWholeFile, LockKind::exclusive);
    if (!s.ok()) return s;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    std::unique_ptr<File> note;
    Old old;
    s = settleForSave(target, buffer.get());
    if (s.ok()) s = beginNote(target, content, buffer.get(), note, old);
    if (s.ok()) s = overwrite(target, content, old, buffer.get(), note);
    (void)target.unlock(0, kWholeFile);  // the close drops it should this fail
    if (note) (void)note->close();
    return s;
}

// For a reader under the shared whole-file lock: what a found note means
// for the target as it lies (`useOld`: its old content is in the note).
Status judgeForReader(File& target, Note& note, bool& useOld, char* buffer) {
    useOld = false;
    Status s = findNote(target, false, note, buffer);
    int64_t size = 0;
    uint64_t print = 0;
    if (s.ok() && note.state != State::none && note.state != State::blank) s = printOf(target, size, print, buffer);
    if (s.ok()) s = judge(target, note, size, print, useOld);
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
    Status s = target.lock(0, kWholeFile, LockKind::shared, kReaderWait);
    if (!s.ok()) return s;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    Note note;
    bool useOld = false;
    s = judgeForReader(target, note, useOld, buffer.get());
    File& from = useOld ? *note.file : target;
    const int64_t at = useOld ? kOldAt : 0;
    int64_t size = 0;
    if (s.ok()) s = useOld ? Status::Ok() : target.size(size);
    if (s.ok() && useOld) size = note.head.oldLength;
    if (s.ok() && size > limit) s = Status::Error(err::kOutOfMemory, target.path());
    // A writer of another program may have cut the file meanwhile: what is there.
    Bytes content;
    if (s.ok()) s = readAll(from, at, size, content);
    if (s.ok()) bytes.assign(content.view());
    if (note.file) (void)note.file->close();
    (void)target.unlock(0, kWholeFile);
    return s;
}

bool hasInPlaceNoteAt(const std::string& path) {
    struct stat st {};
    return sys::linkStatPath(cp1252ToUtf8(derivedPath(path, kInPlaceNoteSuffix)), st).ok();
}

bool hasInPlaceNote(File& target) { return hasInPlaceNoteAt(target.path()); }

Status settleInPlaceNote(File& target) {
    Status s = target.lock(0, kWholeFile, LockKind::exclusive, kReaderWait);
    if (!s.ok()) return s;
    s = settleForSave(target, std::make_unique_for_overwrite<char[]>(kPiece).get());
    (void)target.unlock(0, kWholeFile);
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
    s = target->lock(0, kWholeFile, LockKind::shared, kReaderWait);
    Note note;
    bool useOld = false;
    if (s.ok()) s = judgeForReader(*target, note, useOld, std::make_unique_for_overwrite<char[]>(kPiece).get());
    if (note.file) (void)note.file->close();
    (void)target->unlock(0, kWholeFile);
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
    (void)sys::removeIfRegularFile(cp1252ToUtf8(derivedPath(replaced.path(), kInPlaceNoteSuffix)));
}

}  // namespace bau
