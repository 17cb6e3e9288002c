#include "platform/fs/in_place_notes_found.h"

#include "platform/codepage/codepage.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/note_makers.h"
#include "platform/fs/note_other_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/posix_file.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <span>

#include <sys/stat.h>

namespace bau::in_place {

namespace {

using State = FoundNote::State;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// A file at the note's own name that its user may not open may hold the
// content the target needs: nobody is told to remove it, only who can
// complete it.
Status unreadable(const std::string& name, const std::string& target, uid_t owner, const Status& why) {
    if (why.described) return why;
    return Status::Described(
        why.code == err::kFileNotFound ? err::kPathFileAccess : why.code,
        "Neben der Datei " + quoted(target) + " liegt die Notiz " + quoted(name) +
            " einer unterbrochenen Speicherung, die Sie nicht lesen dürfen (" + why.detail +
            "); sie kann den alten Inhalt der Datei halten, und die Datei bleibt, wie sie ist, bis die Speicherung "
            "abgeschlossen ist. Abschließen kann sie, wer die Notiz lesen darf, etwa ihr Eigentümer " +
            quoted(sys::userName(owner)) +
            ", indem er die Datei öffnet oder speichert; versuchen Sie es danach noch einmal.");
}

// A note of the first build beside a file that is neither content whole
// and not the file it was written for (a copy, a remount): whether the file
// is what its writer left cannot be told.
Status anotherFiles(const FoundNote& note, File& target) {
    return Status::Described(
        err::kInputPastEnd,
        "Die Datei " + quoted(target.path()) + " ist vielleicht nur zum Teil gespeichert: neben ihr liegt die Notiz " +
            quoted(note.path) +
            " einer unterbrochenen Speicherung, die ihren alten Inhalt hält, aber nicht zeigt, ob die Datei seither "
            "geändert wurde. Die Datei bleibt, wie sie ist. Bitte stellen Sie die Datei aus einer Sicherung wieder "
            "her oder speichern Sie sie neu; die Notiz gilt danach nicht mehr.");
}

Status damaged(const FoundNote& note, File& target) {
    return Status::Described(
        err::kInputPastEnd,
        "Die Datei " + quoted(target.path()) + " ist nur zum Teil gespeichert, und die Notiz " + quoted(note.path) +
            " mit ihrem alten Inhalt ist beschädigt; die Datei bleibt, wie sie ist. Bitte stellen Sie die Datei aus "
            "einer Sicherung wieder her; die Notiz gilt danach nicht mehr.");
}

// A note of one who could write the file, but whose rights let write it
// others who may not (the file narrowed since its writer died, or a file
// of his open to more): whatever it holds may be theirs, so it is never
// applied; a file that looks cut where it would apply is not served. Only
// a writer's later save through the server ends that (the file's mark
// then names another note), or, where the file system keeps no mark, the
// note's removal: a restore by other means leaves the note to whoever may
// still write it, who can make the file look cut again.
Status widenedNote(const FoundNote& note, File& target) {
    // Where no later note can outdate it (no mark kept there), nothing but
    // its removal ends it: the refusal says so.
    struct stat named {};
    if (!note.lapsed && !(note.file && laterNoteOutdates(*note.file, target)) &&
        sys::linkStatQuiet(cp1252ToUtf8(note.path), named))
        return widenedFileAtNote(named, cp1252ToUtf8(note.path), note.path, target.path(), false);
    return Status::Described(
        err::kInputPastEnd,
        "Die Datei " + quoted(target.path()) + " ist vielleicht nur zum Teil gespeichert: neben ihr liegt die Notiz " +
            quoted(note.path) + " einer unterbrochenen Speicherung von " + quoted(sys::userName(note.owner)) +
            (note.lapsed ? std::string(", der die Datei inzwischen nicht mehr schreiben darf, die Notiz aber noch "
                                       "ändern kann")
                         : std::string(", die aber auch Benutzer ändern können, die die Datei selbst nicht "
                                       "schreiben dürfen")) +
            "; ihr Inhalt wird darum nicht verwendet, und die Datei bleibt, wie sie ist. Bitte lassen Sie die Datei von "
            "jemandem, der sie schreiben darf, mit diesem Programm neu speichern, etwa indem er eine Sicherung mit ihm "
            "über sie kopiert: erst danach gilt die Notiz nicht mehr, ein anders zurückgespielter Inhalt beendet das "
            "nicht.");
}

// Whether the target was written after the file `named` (lstat) took the
// note's name. A writer names its note before it touches the target, so
// where the target is older, a note there holds nothing the target needs:
// one that may not be read is then the target's as it lies (perhaps a
// file of the user's). Where it cannot be told, it was.
bool writtenSince(File& target, const struct stat& named) {
    struct stat st {};
    if (!sys::statPath(cp1252ToUtf8(target.path()), st, sys::Subject::file).ok()) return true;
    const struct timespec written = st.st_mtim, appeared = named.st_ctim;
    return written.tv_sec > appeared.tv_sec ||
           (written.tv_sec == appeared.tv_sec && written.tv_nsec >= appeared.tv_nsec);
}

// A file's length, the fingerprint of its bytes and, where it has the new
// content's length, the print of its piece table (this build's note knows
// its new content by that), in one pass.
Status printOf(File& file, const Head& h, int64_t& length, uint64_t& print, uint64_t& tablePrint, char* buffer) {
    Status s = file.size(length);
    Hash hash;
    PieceTable table(h.oldLength, h.newLength);
    const bool byTable = h.layout == Layout::current && length == h.newLength;
    if (s.ok()) s = copyPieces(file, 0, nullptr, 0, length, buffer, &hash, byTable ? &table : nullptr);
    print = hash.digest();
    tablePrint = byTable ? fingerprint(table.bytes()) : print;
    return s;
}

// Looks at the file at `path`, a note's name of the target or of another
// of its names, as the note of `target`; one that cannot be opened is
// reported where the target was written since. `legacy`: the first
// build's name, where only its layout counts.
Status lookAt(File& target, const std::string& path, bool forSave, bool legacy, FoundNote& note) {
    note = FoundNote{};
    note.path = path;
    struct stat st {};
    // Nothing shorter than the two heads, nothing but a regular file, is a
    // note of the server's: not even opened. Nor is a file whose owner may
    // not write the target: whatever it says, it is that user's.
    if (!sys::linkStatQuiet(cp1252ToUtf8(path), st) || st.st_size < (legacy ? kFirstOldAt : kOldAt) ||
        !mayBeServers(st, target))
        return Status::Ok();
    Status s = fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, note.file);
    if (!s.ok()) {
        note.file.reset();
        if (!legacy && s.code != err::kFileNotFound && writtenSince(target, st)) {
            note.state = State::unreadable;
            note.named = st.st_ctim;
            note.refusal = unreadable(path, target.path(), st.st_uid, s);
        }
        return Status::Ok();
    }
    // Reached through no link: the file opened is the one the look found
    // at the name. (A note of the server's has one name: where a writer
    // that names it by a link is killed before it drops the other, the
    // target is still untouched and the note not needed.)
    struct stat opened {};
    const bool asFound = note.file->status(opened).ok() && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    const uint64_t openedDevice = uint64_t(opened.st_dev), openedInode = uint64_t(opened.st_ino);
    std::string both(2 * kHeadBytes, '\0');
    std::size_t got = 0;
    s = asFound ? note.file->readAt(0, std::span<char>(both), got) : Status::Error(err::kPathFileAccess);
    // The note is paired with its file by name and by what the file holds,
    // not by device and file number, which a remount or a copy changes.
    if (!s.ok() || !parseEitherHead(std::string_view(both).substr(0, got), note.head) ||
        legacy != (note.head.layout == Layout::first)) {
        (void)note.file->close();
        note = FoundNote{};
        return Status::Ok();
    }
    // Its bytes may have been written by whoever its rights let write it,
    // as they stand now: one who may not write the file makes it his.
    const NoteBytes bytes = noteBytesOf(opened, *note.file, target);
    if (bytes == NoteBytes::users) {
        (void)note.file->close();
        note = FoundNote{};
        return Status::Ok();
    }
    note.widened = bytes != NoteBytes::servers;
    note.lapsed = bytes == NoteBytes::lapsed;
    note.owner = st.st_uid;
    note.named = st.st_ctim;
    // Shown the server's: a saver opens it to write where he may, so that
    // it can be made void where its name cannot go.
    std::unique_ptr<File> writable;
    uint64_t sameDevice = 0, sameInode = 0;
    if (forSave && !note.widened &&
        fileSystem().open(path, OpenMode{Access::readWrite, false, Share::denyNone}, writable).ok() &&
        writable->identity(sameDevice, sameInode).ok() && sameDevice == openedDevice && sameInode == openedInode) {
        (void)note.file->close();
        note.file = std::move(writable);
        note.writable = true;
    }
    if (writable) (void)writable->close();
    note.state = note.head.state == HeadState::voided ? State::voided : State::underWay;
    return Status::Ok();
}

// Whether the note's old content and piece table are as its head says:
// looked at only for a target that holds neither content whole.
bool wholeBehindHead(FoundNote& note, std::vector<uint64_t>& table, char* buffer) {
    int64_t size = 0;
    if (!note.file->size(size).ok() || size - oldAt(note.head) < note.head.oldLength ||
        (note.head.layout != Layout::first && !readTable(*note.file, note.head, table)))
        return false;
    Hash hash;
    return copyPieces(*note.file, oldAt(note.head), nullptr, 0, note.head.oldLength, buffer, &hash).ok() &&
           hash.digest() == note.head.oldPrint;
}

// Which of the notes at the two names counts: one under way before one
// that is void, the server's before one it may only tell of; of two under
// way, the later.
int rankOf(const FoundNote& n) {
    switch (n.state) {
    case State::none: return 0;
    case State::unreadable: return 7;
    case State::underWay: return n.widened ? 6 : 8;
    case State::voided: return n.widened ? 2 : 4;
    }
    return 0;
}
bool takesPrecedence(const FoundNote& second, const FoundNote& first) {
    const int a = rankOf(second), b = rankOf(first);
    if (a != b) return a > b;
    return a != 0 && (second.named.tv_sec > first.named.tv_sec ||
                      (second.named.tv_sec == first.named.tv_sec && second.named.tv_nsec > first.named.tv_nsec));
}

// Whether a file was made before a note took its name, after it, or
// whether that cannot be told.
enum class Birth { before, after, unknown };

bool earlier(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The file a note was written for was there before the note: one made
// after the note's birth (or, where that is not kept, its last change) is
// another file, whatever its number. Where the file system keeps no birth
// time, or a time is equal, it cannot be told.
Birth bornAgainstNote(File& target, File& note) {
    sys::FileTimes file, noted;
    uint64_t device = 0, inode = 0, noteDevice = 0, noteInode = 0;
    if (!target.identity(device, inode).ok() || !note.identity(noteDevice, noteInode).ok() ||
        !sys::timesOfPath(cp1252ToUtf8(target.path()), file).ok() ||
        !sys::timesOfPath(cp1252ToUtf8(note.path()), noted).ok() || file.device != device || file.inode != inode ||
        noted.device != noteDevice || noted.inode != noteInode || !file.bornKnown)
        return Birth::unknown;
    const struct timespec& made = noted.bornKnown ? noted.born : noted.changed;
    return earlier(file.born, made) ? Birth::before : earlier(made, file.born) ? Birth::after : Birth::unknown;
}

}  // namespace

std::string notePathOf(const std::string& path) { return derivedPath(path, kInPlaceNoteSuffix); }

Status copyPieces(File& from, int64_t fromAt, File* to, int64_t toAt, int64_t length, char* buffer, Hash* hash,
                  PieceTable* table) {
    for (int64_t done = 0; done < length;) {
        const std::size_t n = std::size_t(std::min<int64_t>(int64_t(kPiece), length - done));
        std::size_t got = 0;
        Status s = from.readAt(fromAt + done, std::span<char>(buffer, n), got);
        if (s.ok() && got != n) s = Status::Error(err::kDeviceIo, from.path() + ": shorter than it was");
        if (!s.ok()) return s;
        if (hash != nullptr) hash->add(std::string_view(buffer, n));
        if (table != nullptr) table->add(done, std::string_view(buffer, n));
        if (to != nullptr && !(s = to->writeAt(toAt + done, std::string_view(buffer, n))).ok()) return s;
        done += int64_t(n);
    }
    return Status::Ok();
}

std::string secondNotePathOf(const std::string& path) {
    return derivedPath(path, secondCompanionSuffix(kInPlaceNoteSuffix));
}

TakenNames takenNoteNames(const std::string& path) {
    // The system's spelling of the path once; a name that needs no cut (all
    // but the longest) takes the suffixes as they are, which are ASCII.
    const std::string os = cp1252ToUtf8(path);
    const std::size_t slash = os.find_last_of("/\\");
    const std::size_t nameLength = os.size() - (slash == std::string::npos ? 0 : slash + 1);
    static const std::string second = secondCompanionSuffix(kInPlaceNoteSuffix);
    const auto taken = [&](std::string_view suffix) {
        struct stat st {};
        return sys::linkStatQuiet(nameLength + suffix.size() <= kLongestName
                                      ? os + std::string(suffix)
                                      : cp1252ToUtf8(derivedPath(path, suffix)),
                                  st);
    };
    TakenNames out;
    out.first = taken(kInPlaceNoteSuffix);
    out.second = taken(second);
    out.firstBuild = taken(kFirstNoteSuffix);
    return out;
}

Status openOwnNote(File& target, bool forSave, FoundNote& note) {
    note = FoundNote{};
    const TakenNames taken = takenNoteNames(target.path());
    Status s = taken.first ? lookAt(target, notePathOf(target.path()), forSave, false, note) : Status::Ok();
    // A writer goes to the second name past a file at the first that is not
    // his to fill: a note under way there is the one that applies, and the
    // later of two (the first's was put back before the second was made).
    if (s.ok() && taken.second) {
        FoundNote second;
        s = lookAt(target, secondNotePathOf(target.path()), forSave, false, second);
        if (s.ok() && takesPrecedence(second, note)) {
            if (note.file) (void)note.file->close();
            note = std::move(second);
        } else if (second.file) {
            (void)second.file->close();
        }
    }
    // A save in place killed under the first build left its note at
    // "<file>.alt": applied as that build applied it.
    if (s.ok() && note.state == State::none && taken.firstBuild)
        s = lookAt(target, derivedPath(target.path(), kFirstNoteSuffix), forSave, true, note);
    return s;
}

Status findNote(File& target, bool forSave, FoundNote& note) {
    Status s = openOwnNote(target, forSave, note);
    // The count of names from the open's look: a file of one name asks its
    // descriptor nothing more.
    int64_t links = 1;
    struct stat file {};
    if (!s.ok() || note.state != State::none || !target.links(links).ok() || links <= 1 ||
        !target.status(file).ok() || file.st_nlink <= 1)
        return s;
    // A file with further names (hard links made after its writer died, or
    // before, in a copy of its folder) may have its note beside one of them
    // in this folder: a note paired with such a name as with the file's own
    // (platform/fs/note_other_names.h), whatever file number its head names.
    std::vector<std::string> notes;
    if (!notesOfOtherNames(target.path(), file, notes).ok()) return Status::Ok();
    for (const std::string& path : notes) {
        s = lookAt(target, path, forSave, false, note);
        if (!s.ok() || note.state != State::none) return s;
    }
    return Status::Ok();
}

// What a note of the server's means for the target as it lies.
Status judgeOurs(File& target, FoundNote& note, bool& useOld, char* buffer);

Status judge(File& target, FoundNote& note, bool& useOld, char* buffer) {
    useOld = false;
    if (!note.widened) return judgeOurs(target, note, useOld, buffer);
    // Its bytes may be anybody's it lets write: never applied, but where it
    // would have been, the file may be torn, and the reader is told so.
    const Status s = note.state == State::underWay ? judgeOurs(target, note, useOld, buffer) : Status::Ok();
    const bool wouldApply = useOld || (!s.ok() && s.described);
    useOld = false;
    note.undecided = false;
    return wouldApply ? widenedNote(note, target) : s;
}

Status judgeOurs(File& target, FoundNote& note, bool& useOld, char* buffer) {
    useOld = false;
    if (note.state == State::unreadable) return note.refusal;
    if (note.state != State::underWay) return Status::Ok();
    const Head& h = note.head;
    int64_t length = 0;
    uint64_t print = 0, tablePrint = 0;
    Status s = printOf(target, h, length, print, tablePrint, buffer);
    if (!s.ok()) return s;
    if ((length == h.oldLength && print == h.oldPrint) || (length == h.newLength && tablePrint == h.newPrint))
        return Status::Ok();
    std::vector<uint64_t> table;
    if (!wholeBehindHead(note, table, buffer)) return damaged(note, target);
    if (h.layout == Layout::first) {
        // That build told a leftover by the file it was written for alone,
        // by a number the system hands to a file made again at its name.
        uint64_t device = 0, inode = 0;
        const bool named = target.identity(device, inode).ok() && device == h.device && inode == h.inode;
        const Birth birth = named ? bornAgainstNote(target, *note.file) : Birth::unknown;
        if (birth == Birth::after) return Status::Ok();
        useOld = birth == Birth::before;
        note.undecided = !useOld;
        return useOld ? Status::Ok() : anotherFiles(note, target);
    }
    bool leftover = false;
    s = isLeftover(target, *note.file, h, table, buffer, leftover);
    useOld = s.ok() && leftover;
    return s;
}

void voidNote(File& note, Head head) {
    head.state = HeadState::voided;
    const std::string sealed = headBytes(head);
    // On the disk before anything counts on it: a note void only in memory
    // comes back under way after a power cut.
    if (note.writeAt(0, sealed + sealed).ok()) (void)note.sync();
}

bool retire(FoundNote& note) {
    if (!note.file || !note.ours()) return false;
    // Void on the disk before its name goes, where it may be written: a
    // name a power cut brings back then holds a note that never acts, and
    // one that cannot go (a folder with the sticky bit) never acts again.
    if (note.writable && note.state != State::voided) {
        voidNote(*note.file, note.head);
        note.state = State::voided;
        note.head.state = HeadState::voided;
    }
    return note.file->removeOwnName().ok();
}

}  // namespace bau::in_place
