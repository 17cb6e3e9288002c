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
    return h.oldLength >= 0 && h.oldLength <= kLongest && h.newLength >= 0;
}

enum class State { none, blank, whole, damaged };

struct Note {
    std::string path;  // the server path, for the messages
    State state = State::none;
    Head head;
    std::string old;  // the old content, where whole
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

Status readAll(File& file, int64_t at, int64_t length, std::string& bytes) {
    bytes.assign(std::size_t(length), '\0');
    std::size_t got = 0;
    Status s = length > 0 ? file.readAt(at, std::span<char>(bytes), got) : Status::Ok();
    bytes.resize(got);
    return s;
}

Status readTarget(File& target, std::string& bytes, int64_t limit) {
    int64_t size = 0;
    Status s = target.size(size);
    if (!s.ok()) return s;
    if (size > limit) return Status::Error(err::kOutOfMemory, target.path());
    // A writer of another program may have cut the file meanwhile: what is there.
    return readAll(target, 0, size, bytes);
}

// Looks for the note of `target`: a saver opens it to write (and remove),
// a reader to read.
Status findNote(File& target, bool forSave, Note& note) {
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
    std::string heads;
    s = readAll(*note.file, 0, int64_t(2 * kHeadBytes), heads);
    if (!s.ok()) return unusable(note, target, s);
    if (std::all_of(heads.begin(), heads.end(), [](char c) { return c == '\0'; })) {
        note.state = State::blank;
        return Status::Ok();
    }
    const std::string_view both(heads);
    note.state = State::damaged;
    if (!parseHead(both.substr(0, std::min(both.size(), kHeadBytes)), note.head) &&
        !(both.size() > kHeadBytes && parseHead(both.substr(kHeadBytes), note.head)))
        return Status::Ok();
    s = readAll(*note.file, kOldAt, note.head.oldLength, note.old);
    if (!s.ok()) return unusable(note, target, s);
    if (int64_t(note.old.size()) == note.head.oldLength && fingerprint(note.old) == note.head.oldPrint)
        note.state = State::whole;
    return Status::Ok();
}

bool holds(std::string_view content, int64_t length, uint64_t print) {
    return int64_t(content.size()) == length && fingerprint(content) == print;
}

// What a found note means for the target's `content`: nothing (`useOld`
// false: the content is whole, or the note was left before the target was
// touched), the old content in its place, or a refusal.
Status judge(File& target, const Note& note, std::string_view content, bool& useOld) {
    useOld = false;
    if (note.state == State::none || note.state == State::blank) return Status::Ok();
    if (note.state == State::damaged) return damaged(note, target);
    if (holds(content, note.head.oldLength, note.head.oldPrint) ||
        holds(content, note.head.newLength, note.head.newPrint))
        return Status::Ok();
    uint64_t device = 0, inode = 0;
    if (!target.identity(device, inode).ok() || device != note.head.device || inode != note.head.inode)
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

// The old content back in the target, on the disk. Its length is set even
// where its bytes cannot be written.
Status putBack(File& target, std::string_view old) {
    Status s = target.writeAt(0, old);
    const Status cut = target.truncate(int64_t(old.size()));
    if (s.ok()) s = cut;
    if (s.ok()) s = target.sync();
    return s;
}

// Under the whole-file lock, before a save writes: a note a writer left is
// completed, and `current` is the target's content after it.
Status settleForSave(File& target, std::string& current) {
    Note note;
    Status s = findNote(target, true, note);
    if (s.ok()) s = readTarget(target, current, kLongest);
    bool useOld = false;
    if (s.ok()) s = judge(target, note, current, useOld);
    if (s.ok() && useOld) {
        s = putBack(target, note.old);
        if (s.ok()) current = std::move(note.old);
    }
    if (s.ok()) drop(note.file);
    if (note.file) (void)note.file->close();
    return s;
}

// Makes the note of this write, its head last and all of it on the disk
// before the target is touched. `note` stays empty where the folder takes
// no new file.
Status beginNote(File& target, std::string_view before, std::string_view bytes, std::unique_ptr<File>& note) {
    Status s = target.openCompanion(kInPlaceNoteSuffix, true, note);
    if (!s.ok()) {
        note.reset();
        struct stat st {};
        const std::string name = derivedPath(target.path(), kInPlaceNoteSuffix);
        if (s.code == err::kPathFileAccess && !s.described && !sys::linkStatPath(cp1252ToUtf8(name), st).ok())
            return Status::Ok();
        Note named;
        named.path = name;
        return unusable(named, target, s);
    }
    Head head;
    head.oldLength = int64_t(before.size());
    head.newLength = int64_t(bytes.size());
    (void)target.identity(head.device, head.inode);
    head.oldPrint = fingerprint(before);
    head.newPrint = fingerprint(bytes);
    s = note->writeAt(kOldAt, before);
    const std::string sealed = headBytes(head);
    if (s.ok()) s = note->writeAt(0, sealed + sealed);
    if (s.ok()) s = note->sync();
    if (!s.ok()) drop(note);
    return s;
}

// The new content over the old: the space claimed, the bytes past the old
// end first, so that a full disk shows before an old byte is overwritten.
Status overwrite(File& target, std::string_view before, std::string_view bytes, std::unique_ptr<File>& note) {
    const int64_t old = int64_t(before.size()), length = int64_t(bytes.size());
    Status s = target.claimSpace(length);
    if (s.ok() && length > old) s = target.writeAt(old, bytes.substr(std::size_t(old)));
    if (s.ok()) s = target.writeAt(0, bytes.substr(0, std::size_t(std::min(old, length))));
    if (s.ok() && length < old) s = target.truncate(length);
    if (s.ok()) s = target.sync();
    if (s.ok() || putBack(target, before).ok()) {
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

}  // namespace

Status writeInPlace(File& target, std::string_view bytes) {
    Status s = target.lock(0, kWholeFile, LockKind::exclusive);
    if (!s.ok()) return s;
    std::string before;
    std::unique_ptr<File> note;
    s = settleForSave(target, before);
    if (s.ok()) s = beginNote(target, before, bytes, note);
    if (s.ok()) s = overwrite(target, before, bytes, note);
    (void)target.unlock(0, kWholeFile);  // the close drops it should this fail
    if (note) (void)note->close();
    return s;
}

Status readSettled(File& target, std::string& bytes, int64_t limit) {
    bytes.clear();
    Status s = target.lock(0, kWholeFile, LockKind::shared, kReaderWait);
    if (!s.ok()) return s;
    Note note;
    s = findNote(target, false, note);
    if (s.ok()) s = readTarget(target, bytes, note.state == State::none ? limit : kLongest);
    bool useOld = false;
    if (s.ok()) s = judge(target, note, bytes, useOld);
    if (s.ok() && useOld) bytes = std::move(note.old);
    if (s.ok() && int64_t(bytes.size()) > limit) s = Status::Error(err::kOutOfMemory, target.path());
    if (!s.ok()) bytes.clear();
    if (note.file) (void)note.file->close();
    (void)target.unlock(0, kWholeFile);
    return s;
}

bool hasInPlaceNote(File& target) {
    struct stat st {};
    return sys::linkStatPath(cp1252ToUtf8(derivedPath(target.path(), kInPlaceNoteSuffix)), st).ok();
}

Status settleInPlaceNote(File& target) {
    Status s = target.lock(0, kWholeFile, LockKind::exclusive, kReaderWait);
    if (!s.ok()) return s;
    std::string current;
    s = settleForSave(target, current);
    (void)target.unlock(0, kWholeFile);
    return s;
}

void dropVoidNote(File& replaced) {
    (void)sys::removeIfRegularFile(cp1252ToUtf8(derivedPath(replaced.path(), kInPlaceNoteSuffix)));
}

}  // namespace bau
