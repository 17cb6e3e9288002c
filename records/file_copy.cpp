#include "records/file_copy.h"

#include "base/file_text.h"
#include "base/settings.h"
#include "platform/fs/file_system.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/share_modes.h"
#include "platform/fs/sync_after_holds.h"
#include "platform/fs/temporary_names.h"
#include "records/chain_note.h"
#include "records/io_error_dialog.h"
#include "records/record_window.h"
#include "records/shift_journal.h"
#include "records/whole_file_lock.h"

#include <memory>

namespace bau {

void D_ChDir(std::string& pfad) {
    FileSystem& fs = fileSystem();
    // A change to the current folder stays where it is, and goes there by
    // its mark: the text of a folder Windows-1252 cannot spell holds "?"
    // and names no folder.
    const FolderMark hier = fs.markCurrentDirectory();
    bool bleiben = false;
    for (int versuch = 1; versuch <= 3; ++versuch) {
        Status s = bleiben ? fs.returnToDirectory(hier) : fs.changeDirectory(pfad);
        if (s.ok()) return;
        bleiben = s.code != err::kPathFileAccess && s.code != err::kPathNotFound;
        pfad = bleiben ? fs.currentDirectory() : einstellungen().glExpPf;
    }
}

namespace {

// Undoes a change of the record layer that a killed process left in the file
// at `path` (a shift, a sort, a chain rewrite in place), through an open of
// its own under the whole-file lock; a file nobody may write is copied as
// it is. A chain note that cannot be used stays named by the word, so
// that the copy's readers report the damage as the source's do.
Status repairBeforeCopy(const std::string& path) {
    std::unique_ptr<File> own;
    if (!fileSystem().open(path, OpenMode{Access::readWrite, false, Share::denyNone}, own).ok()) return Status::Ok();
    Status s;
    {
        WholeFileLock lock(*own);
        s = lock.take(LockKind::exclusive, kChangeWait);
        if (s.ok()) s = repairNotedShift(*own);
        if (s.ok()) s = chain::settlePendingRewrite(*own, chain::kNotesOwnLength, chain::IfUnusable::keep);
    }
    (void)own->close();
    return s;
}

// The same for a save written in place that a killed writer left: the old
// content goes back first. A user who may not write the source copies what
// a reader of it reads (`copied`); a note nobody can use refuses, named.
Status settleBeforeCopy(const std::string& path, const std::string& ziel, bool& copied) {
    copied = false;
    bool opened = false;
    Status s = settleThroughOwnOpen(path, opened);
    if (opened) return s;
    std::string content;
    s = readWholeFile(path, content);
    if (s.ok()) s = writeWholeFile(ziel, content);
    copied = true;
    return s;
}

// Whether the file's header names a chain rewrite whose note is there.
bool notesChainRewrite(File& file, const std::string& path) {
    std::string header(std::size_t(chain::kNoteWordAt) + 4, '\0');
    return readPadded(file, 0, std::span<char>(header)).ok() && chain::headerNotesRewrite(header) &&
           (fileSystem().exists(derivedPath(path, chain::kNoteSuffix)) ||
            fileSystem().exists(derivedPath(path, secondCompanionSuffix(chain::kNoteSuffix))));
}

// The copy of a record file never catches a change of the record layer half
// done: the source is held (shared, the whole file) while it is copied, which
// waits out a change under way, and a change a killed process left is undone
// first. A source that cannot be held goes to the copy, which reports. The
// target's folder is synced once the source is let go: a writer of it
// meets the hold.
Status copyWhole(const std::string& quelle, const std::string& ziel) {
    std::unique_ptr<File> held;
    // Unheld, the copy syncs its folder itself, and reports its failure.
    if (!fileSystem().open(quelle, OpenMode{Access::read, false, Share::denyNone}, held).ok())
        return fileSystem().copy(quelle, ziel);
    SyncAfterHolds later;
    WholeFileLock lock(*held);
    Status s = lock.take(LockKind::shared, kChangeWait);
    bool noted = false;
    const bool writtenInPlace = s.ok() && hasInPlaceNote(*held);
    bool copied = false;
    if (s.ok() && (writtenInPlace ||
                   (fileNotesShift(*held, noted).ok() && noted && shiftNoteNamed(quelle)) ||
                   notesChainRewrite(*held, quelle))) {
        (void)lock.release();
        s = writtenInPlace ? settleBeforeCopy(quelle, ziel, copied) : repairBeforeCopy(quelle);
        if (s.ok() && !copied) s = lock.take(LockKind::shared, kChangeWait);
    }
    if (s.ok() && !copied) s = fileSystem().copy(quelle, ziel);
    (void)lock.release();
    (void)held->close();
    return s.ok() ? later.settle() : s;
}

}  // namespace

bool D_FileCopy(const std::string& quelle, const std::string& ziel) {
    FehlerKontext() = "D_FileCopy | " + quelle;
    setStepFile(quelle);
    for (;;) {
        const share::OneWaitPerCall oneWait;  // the holds of the copy and of a repair before it
        Status s = copyWhole(quelle, ziel);
        if (s.ok()) return true;
        if (askAfterIoError(s, "1101") != antwort::kWiederholen) return false;
    }
}

}  // namespace bau
