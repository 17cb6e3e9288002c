// The channel routines of the record layer: DB_Open and the routines that
// close channels and read or write the header's record count.
//
// A file DB_Open makes is there whole or not at all for every other user:
// a missing one appears under its name with its whole header area in one
// step (the file layer's createWhole), and a user who loses that race opens
// the winner's file as it is. A file that exists but is short of its header
// area gets the area in place only under the whole-file lock, measured
// again under it. So no header area is ever written over one another user
// wrote, nor over the records that user went on to insert. The usual open
// of an existing file pays nothing for this: it opens the file once.
//
// DB_Open
// - An existing file is opened once, in its channel's mode: its length comes
//   from that open and its header is read once, so a 102 open works while
//   another process holds 103, and no open for the header alone is made.
// - Only a missing file, or a short one opened in a mode that may write,
//   goes through `prepareFile`. A read-only open (102/202) never writes: a
//   short file is reported as damaged (62); a missing or empty one is still
//   created.
// - A shared read-write open (100/101/200/201) falls back to reading only
//   when the file itself cannot be written (75); a file another user holds
//   with 103/203 is refused (70) and offered for retry, so no later field
//   write does nothing silently.
// - Every header read takes a shared lock on the header that waits up to
//   `kChangeWait` (records/record_window.h) for another user's insert or
//   delete to end: an open is not given up because records are moving.
//   The waits of one DB_Open (the header reads, a short file's header, a
//   shift's repair) share one allowance of that length
//   (share::OneWaitPerCall): a hold that outlasts it brings up the error
//   dialog once, after the one wait, and a hold shorter is waited out.
// - A file written whole in place (a copy over it) by a process killed in
//   the middle gets its old content back before its header is read: its
//   note is looked for on the file opened (openSettled).
// - An aborted open closes every number it opened and leaves no
//   half-written header: a file it was making never gets its name, a short
//   file gets its old bytes back.
// - The first open registers `DB_CloseAll` as the apartment's close-all
//   hook (base/file_hooks.h), which ending a QV4 object calls.

#include "records/channels.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "base/error_trap.h"
#include "base/file_hooks.h"
#include "base/project_basics.h"
#include "base/strings.h"
#include "base/trace.h"
#include "base/variant.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/own_holds.h"
#include "platform/fs/scratch_files.h"
#include "platform/fs/share_modes.h"
#include "platform/textservice/textdienst.h"
#include "records/channel_table.h"
#include "records/file_header.h"
#include "records/file_numbers.h"
#include "records/io_error_dialog.h"
#include "records/record_window.h"
#include "records/shift_journal.h"
#include "records/whole_file_lock.h"

#include <span>
#include <utility>
#include <vector>

namespace bau {

namespace {

namespace K = layout::DateiKopf;

constexpr const char* kOpenButtons = "1101";

// Numbers of the platform's texts for DB_Open's internal errors.
constexpr int32_t kTextNameZuKurz = 18975;
constexpr int32_t kTextUnbekannterModus = 18980;
constexpr const char* kOpenUnbekannterDateityp = "Open Fehler (unbekanter Dateityp)";

// The wording of a text number; a text service that fails leaves the
// message empty rather than the open undecided.
std::string openText(int32_t nummer) {
    try {
        return textdienst().GetText(nummer);
    } catch (const AutomationError&) {
        return {};
    }
}

// A failed step of DB_Open asks the error dialog: Wiederholen repeats the
// step, anything else gives up (Ignorieren is not offered).
template <class F>
bool step(F&& f) {
    return runTrapped(std::forward<F>(f), dialogAsker(kOpenButtons)).result == TrapResult::Done;
}

void traceKanal(int16_t nr, bool kanWasOpen) {
    if (!TraceLevelOn(4)) return;
    TraceLog2If(kTraceModulBasis, "Kanal = {1}; KanWasOpen = {2}", std::to_string(nr), Variant(kanWasOpen).toString(), 4);
}

// Ending a QV4 object closes the apartment's files through the runtime
// base's hook; the record layer registers its close-all with the first open.
struct HookState {
    bool registered = false;
};
PerApartment<HookState> gHook;

void registerCloseAll() {
    if (gHook->registered) return;
    setCloseAllFilesHook([] { DB_CloseAll(); });
    gHook->registered = true;
}

Status fail(int32_t code) { return Status::Error(code, errorText(code)); }

void raise(const Status& s, const char* routine) {
    throw AutomationError(s.code, routine, s.detail.empty() ? errorText(s.code) : s.detail);
}

// Another user's insert or delete holds the whole file while its records
// move: the header is read once that is over, instead of the open failing
// on it. A lock of this opener's own in the way is refused at once, and the
// read goes ahead under it.
Status readHeader(File& file, Record& kopf) {
    kopf = Record(std::size_t(K::kLength), '\0');
    const bool held = file.lock(0, K::kLength, LockKind::shared, kChangeWait).ok();
    std::size_t got = 0;
    Status s = file.readAt(0, std::span<char>(kopf.bytes()), got);
    // A lock left behind would stop every later change of the file, so a
    // failed release is tried once more.
    if (held && !file.unlock(0, K::kLength).ok()) (void)file.unlock(0, K::kLength);
    return s;
}

// The file numbers one call of DB_Open opened; whatever it still holds when
// it gives up is closed again, so an aborted open leaves no number behind.
class OpenedNumbers {
public:
    OpenedNumbers() = default;
    OpenedNumbers(const OpenedNumbers&) = delete;
    OpenedNumbers& operator=(const OpenedNumbers&) = delete;
    ~OpenedNumbers() {
        for (int16_t nr : numbers_) (void)closeFileNumber(nr);
    }
    Status open(const std::string& path, const OpenMode& mode, int16_t& nr) {
        Status s = openFileNumber(path, mode, nr);
        if (s.ok()) numbers_.push_back(nr);
        return s;
    }
    void close(int16_t nr) {
        std::erase(numbers_, nr);
        (void)closeFileNumber(nr);
    }
    void keep(int16_t nr) { std::erase(numbers_, nr); }

private:
    std::vector<int16_t> numbers_;
};

// The record length an existing header gives; a header shorter than its
// own record is damaged.
Status recordLengthOf(const Record& kopf, int16_t& f) {
    const int16_t satzlaenge = kopf.int16(K::Satzlaenge.pos);
    if (satzlaenge < K::kLength) return fail(err::kBadRecordLength);
    f = satzlaenge;
    return Status::Ok();
}

// The header area of a new file: NUL bytes with the header record at its start.
std::string newHeaderArea(const DateiTyp& typ) {
    std::string area(std::size_t(typ.kopfbereich()), '\0');
    area.replace(0, std::size_t(K::kLength), neuerDateiKopf(typ).bytes());
    return area;
}

// A file that exists but is shorter than its header area gets the area in
// place, under the whole-file lock: measured again under it, so of two
// users only the first writes, and the second finds the area whole. A write
// that fails puts the old bytes and length back before the lock goes, so
// the file is as it was whenever the user is asked. `whole` when another
// user had written the area.
Status headerIntoShortFile(File& file, const DateiTyp& typ, bool& whole) {
    whole = false;
    WholeFileLock lock(file);
    if (Status s = lock.take(LockKind::exclusive, kChangeWait); !s.ok()) return s;
    int64_t now = 0;
    Status s = file.size(now);
    std::string before;
    if (s.ok() && now >= typ.kopfbereich()) whole = true;
    if (s.ok() && !whole) {
        before.assign(std::size_t(now), '\0');
        std::size_t got = 0;
        s = file.readAt(0, std::span<char>(before), got);
        if (s.ok()) {
            s = file.writeAt(0, newHeaderArea(typ));
            // The server's scratch (the print list) is nobody's after a
            // power cut: no sync (platform/fs/scratch_files.h).
            if (s.ok() && !scratch::isScratch(file)) s = file.sync();
            if (!s.ok()) {
                (void)file.truncate(int64_t(before.size()));
                (void)file.writeAt(0, before);
            }
        }
    }
    return s;
}

// A missing or short file gets its header area; an existing one gives its
// record length. A missing file is made whole in one step for every other
// user (the file layer's createWhole): whoever comes second finds the
// first one's file and takes it as it is, so no header is ever written over
// a file that another user made and may be filling already. A read-only
// open never writes into a file: one that holds bytes but not its whole
// header area is reported as damaged instead. False when the user gave up;
// the file is then as it was (a missing one still missing).
bool prepareFile(const std::string& name, const DateiTyp& typ, bool readOnly, int16_t& f, OpenedNumbers& numbers) {
    const int64_t h = typ.kopfbereich();
    // Each turn finds the file as another user left it a moment ago; the
    // turns end as soon as nobody makes or removes it meanwhile.
    constexpr int kTurns = 5;
    bool taken = false;
    for (int turn = 0;; ++turn) {
        if (turn == kTurns) {
            // The user is asked; Wiederholen gives it as many turns again.
            bool asked = false;
            if (!step([&] {
                    if (std::exchange(asked, true)) return Status::Ok();
                    return Status::Error(err::kPermissionDenied, name + ": keeps changing under another user");
                }))
                return false;
            turn = 0;
        }
        int64_t length = 0;
        bool missing = false;
        if (!step([&] {
                missing = !fileSystem().fileSize(name, length).ok();
                return readOnly && length > 0 && length < h ? fail(err::kInputPastEnd) : Status::Ok();
            }))
            return false;
        // A name that was taken when the make came, yet still cannot be
        // measured, is no file of ours (a folder, a link to nowhere): its
        // open below says what it is.
        if (missing && !taken) {
            bool made = false;
            if (!step([&] {
                    Status s = fileSystem().createWhole(name, newHeaderArea(typ));
                    made = s.ok();
                    taken = s.code == err::kFileExists;
                    // Another user made it meanwhile: theirs, as it is.
                    return taken ? Status::Ok() : s;
                }))
                return false;
            if (made) return true;
            continue;
        }
        taken = false;
        int16_t nr = 0;
        bool gone = false;
        // The server writes the header of a short file itself: never
        // through a link another user planted in the folder.
        OpenMode mode = length >= h ? OpenMode{Access::read, false, Share::denyNone}
                                    : OpenMode{Access::readWrite, false, Share::denyNone};
        mode.noFollow = length < h;
        if (!step([&] {
                Status s = numbers.open(name, mode, nr);
                gone = s.code == err::kFileNotFound;
                return gone ? Status::Ok() : s;
            }))
            return false;
        if (gone) continue;  // removed meanwhile: made anew
        bool whole = length >= h;
        if (!whole && !step([&] { return headerIntoShortFile(*fileOfNumber(nr), typ, whole); })) {
            numbers.close(nr);
            return false;
        }
        if (whole && !step([&]() -> Status {
                Record kopf;
                if (Status s = readHeader(*fileOfNumber(nr), kopf); !s.ok()) return s;
                return recordLengthOf(kopf, f);
            }))
            return false;
        numbers.close(nr);
        return true;
    }
}

// The platform's open of an access mode; false for a mode that is none.
bool openModeOf(int16_t accessmode, OpenMode& mode, bool& fallBackToRead) {
    fallBackToRead = false;
    switch (accessmode) {
    case access::kRecordsShared:
    case access::kRecordsShared2:
    case access::kBytesShared:
    case access::kBytesShared2:
        mode = {Access::readWrite, false, Share::denyNone};
        fallBackToRead = true;
        return true;
    case access::kRecordsReadOnly:
    case access::kBytesReadOnly:
        mode = {Access::read, false, Share::denyNone};
        return true;
    case access::kRecordsDenyWrite:
    case access::kBytesDenyWrite:
        mode = {Access::readWrite, false, Share::denyWrite};
        return true;
    default:
        return false;
    }
}

// The open in the channel's mode; a writing mode falls back to reading
// where the file may only be read.
Status openInMode(const std::string& name, const OpenMode& mode, bool fallBackToRead, int16_t& nr,
                  OpenedNumbers& numbers) {
    // A channel holds its file until its opener closes it.
    const own_holds::ChannelOpen channel;
    Status s = numbers.open(name, mode, nr);
    if (s.code == err::kPathFileAccess && fallBackToRead)
        s = numbers.open(name, OpenMode{Access::read, false, Share::denyNone}, nr);
    return s;
}

// The open in the channel's mode, after a save in place killed in the
// middle has had its old content put back (platform/fs/in_place_note.h),
// and the file's `length`: its note is looked for on the file opened, at
// its note's name and, where it has further names, among the notes beside
// it, so that an open of a file with one name looks once (its length is
// taken first, as the open saw it, before the look uses the file); the
// channel's open is given back while a note is settled, and made again.
// One who cannot open the file is told first what a torn file asks of him.
Status openSettled(const std::string& name, const OpenMode& mode, bool fallBackToRead, int16_t& nr,
                   OpenedNumbers& numbers, int64_t& length) {
    Status s = openInMode(name, mode, fallBackToRead, nr, numbers);
    if (s.code == err::kFileNotFound) return s;
    if (!s.ok()) {
        const Status settled = settleForRecords(name);
        return settled.ok() ? s : settled;
    }
    if (s = fileOfNumber(nr)->size(length); !s.ok() || !hasInPlaceNote(*fileOfNumber(nr))) return s;
    const std::string path = fileOfNumber(nr)->path();
    numbers.close(nr);
    nr = 0;
    if (s = settleForRecords(path); !s.ok()) return s;
    s = openInMode(name, mode, fallBackToRead, nr, numbers);
    return s.ok() ? fileOfNumber(nr)->size(length) : s;
}

enum class Found { opened, needsHeader, gaveUp };

// An existing file is opened once, in the channel's mode: its length comes
// from that open and its header is read once. A missing file, or a short
// one that may be written, needs its header area first (prepareFile, under
// the no-follow rule); a read-only open of a short one is reported as
// damaged. On `needsHeader` nothing stays open.
Found openExisting(const std::string& name, const DateiTyp& typ, const OpenMode& mode, bool fallBackToRead,
                   bool readOnly, int16_t& nr, int16_t& f, Record& kopf, OpenedNumbers& numbers) {
    bool missing = false;
    int64_t length = 0;
    if (!step([&] {
            Status s = openSettled(name, mode, fallBackToRead, nr, numbers, length);
            missing = s.code == err::kFileNotFound;
            return missing ? Status::Ok() : s;
        }))
        return Found::gaveUp;
    if (missing) return Found::needsHeader;
    const int64_t h = typ.kopfbereich();
    bool measured = true;  // by the open; a retry measures again
    if (!step([&] {
            if (Status s = measured ? Status::Ok() : fileOfNumber(nr)->size(length); !s.ok()) return s;
            measured = false;
            return readOnly && length > 0 && length < h ? fail(err::kInputPastEnd) : Status::Ok();
        }))
        return Found::gaveUp;
    if (length < h) {
        numbers.close(nr);
        return Found::needsHeader;
    }
    if (!step([&] {
            if (Status s = readHeader(*fileOfNumber(nr), kopf); !s.ok()) return s;
            return recordLengthOf(kopf, f);
        }))
        return Found::gaveUp;
    return Found::opened;
}

// An open channel of the same name that may serve this request, so a
// second open of a file reuses its channel instead of taking a new number.
int16_t reusableChannel(const std::string& name, int16_t accessmode) {
    for (int16_t i = 1; i <= kMaxKanal; ++i) {
        const KanalEintrag& e = kanalEintrag(i, "DB_Open");
        if (e.Modus == 0 || RTrim(e.Pfad) != name) continue;
        if (isByteMode(e.Modus) ? accessmode == e.Modus
                                : (accessmode == e.Modus || accessmode == access::kRecordsReadOnly))
            return i;
    }
    return 0;
}

}  // namespace

void DB_Open(std::string& Name, int16_t Accessmode, Kanal& kanal, int32_t& Anz, bool& KanWasOpen) {
    TraceLogIf(kTraceModulBasis, "DB_Open()", 1);
    TraceLog2If(kTraceModulBasis, "Name = '{1}'; Accessmode = {2}", Name, std::to_string(Accessmode), 4);
    FehlerKontext() = "DB_Open | " + Name + " | " + std::to_string(Accessmode);
    setStepFile(RTrim(Name));
    const share::OneWaitPerCall oneWait;
    kanal = {};
    Anz = 0;
    KanWasOpen = false;
    Name = RTrim(Name);
    if (Name.size() < 5) {
        (void)askAfterInternalError(0, openText(kTextNameZuKurz), kOpenButtons);
        return;
    }

    if (int16_t i = reusableChannel(Name, Accessmode)) {
        Kanal reused = channelFor(i);
        Record kopf;
        if (!step([&] {
                File* file = channelFile(reused);
                return file != nullptr ? readHeader(*file, kopf) : fail(err::kBadFileNumber);
            }))
            return;
        kanal = reused;
        Anz = kopf.int32(K::LetzterSatz.pos);
        KanWasOpen = true;
        traceKanal(kanal.nr, KanWasOpen);
        return;
    }

    std::optional<DateiTyp> typ = dateiTypVon(Name);
    if (!typ) {
        (void)askAfterInternalError(0, kOpenUnbekannterDateityp, kOpenButtons);
        return;
    }
    registerCloseAll();
    OpenedNumbers numbers;
    int16_t f = typ->satzlaenge;
    const bool readOnly = Accessmode == access::kRecordsReadOnly || Accessmode == access::kBytesReadOnly;
    OpenMode mode;
    bool fallBackToRead = false;
    if (!openModeOf(Accessmode, mode, fallBackToRead)) {
        // The file is prepared as for any mode before the mode is refused.
        if (!prepareFile(Name, *typ, readOnly, f, numbers)) return;
        (void)askAfterInternalError(Accessmode, openText(kTextUnbekannterModus), kOpenButtons);
        return;
    }
    int16_t nr = 0;
    Record kopf;
    const Found found = openExisting(Name, *typ, mode, fallBackToRead, readOnly, nr, f, kopf, numbers);
    if (found == Found::gaveUp) return;
    if (found == Found::needsHeader) {
        if (!prepareFile(Name, *typ, readOnly, f, numbers)) return;
        if (!step([&] { return openInMode(Name, mode, fallBackToRead, nr, numbers); })) return;
        if (!step([&] { return readHeader(*fileOfNumber(nr), kopf); })) return;
    }
    traceKanal(nr, KanWasOpen);
    if (!isByteMode(Accessmode) && noteMayStand(kopf.bytes(), *fileOfNumber(nr))) {
        // A shift that a killed process left is put right before anyone
        // reads the records; the header is read again after it. A note found
        // damaged fails the open as a damaged file.
        if (!step([&] { return repairIfNoted(fileOfNumber(nr)->path()); })) return;
        if (!step([&] { return readHeader(*fileOfNumber(nr), kopf); })) return;
    }
    if (!step([&] { return nr <= kMaxKanal ? Status::Ok() : fail(err::kSubscript); })) return;

    KanalEintrag& e = kanalEintrag(nr, "DB_Open");
    e.Modus = Accessmode;
    e.Pfad = Left(Name, kPfadBreite);
    e.Pfad.resize(std::size_t(kPfadBreite), ' ');
    e.Satzlaenge = f;
    e.ErsterDatensatz = typ->ersterDatensatz;
    e.Formatwert = kopf.int16(K::Formatwert.pos);
    e.serial = fileNumberSerial(nr);
    numbers.keep(nr);
    kanal = Kanal{nr, e.serial};
    Anz = kopf.int32(K::LetzterSatz.pos);
    TraceLogIf(kTraceModulBasis, "~DB_Open()", 1);
}

void DB_Close(Kanal& kanal, bool KanWasOpen) {
    TraceLogIf(kTraceModulBasis, "DB_Close()", 1);
    traceKanal(kanal.nr, KanWasOpen);
    if (KanWasOpen || kanal.nr <= 0) {
        TraceLogIf(kTraceModulBasis, "~DB_Close()", 1);
        return;
    }
    (void)kanalEintrag(kanal.nr, "DB_Close");  // error 9 outside 1 to 50
    // A dead handle closes nothing: the number may hold another file by now.
    // A late error of the close itself is passed over; the data went out
    // with the writes.
    if (liveEntry(kanal)) (void)closeFileNumber(kanal.nr);
    kanal = {};
    TraceLogIf(kTraceModulBasis, "~DB_Close()", 1);
}

void DB_CloseAll() {
    // A close that reads its file's header waits out another user's hold
    // once for all the channels.
    const share::OneWaitPerCall oneWait;
    for (int16_t nr = 1; nr <= kMaxKanal; ++nr) {
        forgetChannel(nr);
        if (fileOfNumber(nr)) (void)closeFileNumber(nr);
    }
}

void DB_KanalInfo(int16_t Kanal, std::string* Pfad, int16_t* Satzlaenge, int16_t* Modus, int16_t* ErsterDatensatz,
                  int16_t* Formatwert) {
    const KanalEintrag& e = kanalEintrag(Kanal, "DB_KanalInfo");
    if (Pfad) *Pfad = e.Pfad;
    if (Satzlaenge) *Satzlaenge = e.Satzlaenge;
    if (Modus) *Modus = e.Modus;
    if (ErsterDatensatz) *ErsterDatensatz = e.ErsterDatensatz;
    if (Formatwert) *Formatwert = e.Formatwert;
}

void DB_PutAnz(int32_t Anz, const Kanal& kanal) {
    // Only `LetzterSatz` changes in a header after its creation, so only its
    // four bytes are written.
    (void)kanalEintrag(kanal.nr, "DB_PutAnz");  // error 9 outside 1 to 50, channel 0 included
    Record feld(std::size_t(K::LetzterSatz.width), '\0');
    feld.setInt32(1, Anz);
    if (Status s = writeBytes(kanal, K::LetzterSatz.pos, feld.bytes()); !s.ok()) raise(s, "DB_PutAnz");
}

void DB_GetAnz(int32_t& Anz, const Kanal& kanal, bool ViaProjekt, const std::string& Endung) {
    if (ViaProjekt) {
        std::string name = projektBasis().AktPrjPfad + "." + Endung;
        Kanal k;
        bool wasOpen = false;
        DB_Open(name, access::kRecordsReadOnly, k, Anz, wasOpen);
        DB_Close(k, wasOpen);
        return;
    }
    (void)kanalEintrag(kanal.nr, "DB_GetAnz");  // error 9 outside 1 to 50, channel 0 included
    std::string feld;
    if (Status s = readBytes(kanal, K::LetzterSatz.pos, std::size_t(K::LetzterSatz.width), feld); !s.ok())
        raise(s, "DB_GetAnz");
    Anz = Record(feld).int32(1);
}

void DB_KillFile(int16_t Modus, const std::string& Pfad, Kanal& kanal) {
    if (Modus == 1) {
        try {
            DB_Close(kanal, false);
        } catch (const AutomationError&) {
            // passed over: the file is deleted all the same when it can be
        }
    } else if (Modus == 2) {
        // The number is closed directly; closing it frees the entry as well.
        if (liveEntry(kanal)) (void)closeFileNumber(kanal.nr);
        kanal = {};
    }
    int64_t length = 0;
    // A file held by another opener stays (the removal is refused), and its
    // side file with it; one that goes takes its side file along, at
    // whichever of its names it stands, but for a file there whose owner
    // could not write the data file: his.
    if (!fileSystem().fileSize(Pfad, length).ok() || length <= 0) return;
    bool sideIsOurs = true;
    std::unique_ptr<File> file, side;
    if (fileSystem().open(Pfad, OpenMode{Access::read, false, Share::denyNone}, file).ok()) {
        // A note others could have written (62) is never the server's to remove either.
        const Status found = file->openCompanion(kRecordNoteSuffix, false, side);
        sideIsOurs = found.code != err::kFileNotFound && found.code != err::kInputPastEnd;
        (void)file->close();
    }
    const bool gone = fileSystem().remove(Pfad).ok();
    if (side) {
        // Its own name, the one it was found at.
        const std::string name = side->path();
        const bool byName = gone && side->removeOwnName().code == err::kIllegalCall;
        (void)side->close();
        if (byName) (void)fileSystem().remove(name);
    } else if (gone && sideIsOurs) {
        removeShiftNote(Pfad);
    }
}

}  // namespace bau
