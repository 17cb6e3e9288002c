#include "base/error_log.h"

#include "base/date_value.h"
#include "base/format.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/file_system.h"
#include "platform/fs/path_names.h"
#include "platform/fs/temporary_names.h"
#include "platform/locale/locale.h"
#include "platform/registry/home.h"
#include "platform/system/system_info.h"
#include "platform/system/told_once.h"

#include <chrono>
#include <memory>
#include <span>

namespace bau {

namespace {

// The log and its lock file lie where other users write too: a link planted
// in the place of either is refused, never written through.
const OpenMode kSharedFile{Access::readWrite, true, Share::denyNone, false, true};

// How long a writer waits for the others' appends and cuts.
constexpr std::chrono::milliseconds kLockWait{2000};

// Takes the log's lock: a lock on the whole lock file beside the log,
// exclusive for a writer, shared for a reader. The log itself cannot carry
// the lock, since every cut puts a new file in its place: a writer waiting
// on the old file would find it replaced each time it got its turn.
Status lockLog(const std::string& path, bool forWriting, std::unique_ptr<File>& lock) {
    Status s = fileSystem().open(path + ".LCK", kSharedFile, lock);
    if (!s.ok()) return s;
    return lock->lock(0, kWholeFile, forWriting ? LockKind::exclusive : LockKind::shared, kLockWait);
}

Status readAll(File& file, int64_t offset, int64_t count, std::string& bytes) {
    bytes.assign(static_cast<std::size_t>(count), '\0');
    std::size_t got = 0;
    Status s = file.readAt(offset, std::span<char>(bytes), got);
    if (s.ok() && got != bytes.size()) s = Status::Error(err::kInputPastEnd, file.path() + ": shorter than its size");
    return s;
}

// Cuts the log of `size` bytes to its last kErrorLogLimit bytes. The kept
// bytes are written to a side file first, which then replaces the log, so a
// failure at any step leaves the whole log as it was.
Status cutLog(File& log, const std::string& path, int64_t size) {
    std::string tail;
    Status s = readAll(log, size - kErrorLogLimit, kErrorLogLimit, tail);
    if (!s.ok()) return s;
    // The side file lies in a folder other users write to: a new file under
    // a name nobody can guess, never an existing name or a link planted
    // there. Only the holder of the log's lock uses side files, so any found
    // now were left by a cut that died.
    removeStaleTemporaries(cp1252ToUtf8(log.path()), "~");
    const std::string side = path + "~" + unpredictableTag();
    std::unique_ptr<File> out;
    s = fileSystem().open(side, OpenMode{Access::readWrite, true, Share::denyReadWrite, true, true}, out);
    if (!s.ok()) return s;
    s = out->writeAt(0, tail);
    Status closed = out->close();
    if (s.ok()) s = closed;
    if (s.ok()) s = fileSystem().replace(side, path);
    if (!s.ok()) (void)fileSystem().remove(side);
    return s;
}

// The log of a server whose file name the file layer refuses: in the home
// under that name with "_" for each "?" and "*" ("demo?x" and "demoł",
// whose "ł" Windows-1252 writes "?", log to "demo_x.LOG" and "demo_.LOG").
// Said once there, so whoever looks for the log beside the server learns
// where it went.
std::string renamedLogPath(const std::string& server) {
    const std::string home = homeFolder().server;
    if (home.empty()) return {};
    std::string name = server;
    for (char& c : name)
        if (c == '?' || c == '*') c = '_';
    const std::string path = home + "/" + name + ".LOG";
    tellErrorLogOnce("Servername=" + server, err::kBadFileName, "Serverdatei",
                     "Der Name der Serverdatei \"" + server +
                         "\" enthält ? oder * oder ein Zeichen, das Windows-1252 nicht schreiben kann; "
                         "das Fehlerprotokoll liegt in \"" + path + "\"");
    return path;
}

}  // namespace

std::string errorLogPath() {
    SystemInfo& system = systemInfo();
    const std::string server = system.serverFileName();
    if (holdsWildcard(server)) return renamedLogPath(server);
    const std::string name = server + ".LOG";
    // No server folder (one Windows-1252 cannot spell, or with "?" or "*")
    // refuses the log as a folder closed to writers does; the name alone
    // would be a file in the current folder.
    if (const std::string folder = system.serverFolder(); !folder.empty()) {
        const std::string beside = folder + name;
        std::unique_ptr<File> probe;
        Status s = fileSystem().open(beside, kSharedFile, probe);
        // Only a folder that refuses writers (or a name the file layer
        // refuses) sends the log elsewhere; a passing failure must not split
        // the log in two.
        bool refused = s.code == err::kPermissionDenied || s.code == err::kPathFileAccess ||
                       s.code == err::kPathNotFound || s.code == err::kBadFileName;
        if (!refused) return beside;
    }
    // A home the server cannot name has no log: its "?" form is another folder.
    const std::string home = homeFolder().server;
    return home.empty() ? std::string() : home + "/" + name;
}

std::string errorLogLine(Long nr, const std::string& modul, const std::string& beschreibung, double when) {
    const LocaleProfile& locale = currentLocale();
    std::string line = FormatDate(when, locale.shortDate) + "; " + FormatDate(when, locale.longTime) + "; ";
    line += "Fehler: " + std::to_string(nr) + "; ";
    if (!modul.empty()) line += "Modul: " + modul + "; ";
    if (!beschreibung.empty()) line += "Beschreibung: " + beschreibung;
    return line + "\r\n";
}

void appendToErrorLog(Long nr, const std::string& modul, const std::string& beschreibung) {
    try {
        const std::string line = errorLogLine(nr, modul, beschreibung, Now());
        const std::string path = errorLogPath();
        std::unique_ptr<File> lock, log;
        if (path.empty() || !lockLog(path, true, lock).ok()) return;
        if (!fileSystem().open(path, kSharedFile, log).ok()) return;
        int64_t size = 0;
        if (!log->size(size).ok() || !log->writeAt(size, line).ok()) return;
        size += static_cast<int64_t>(line.size());
        if (size > kErrorLogLimit) (void)cutLog(*log, path, size);
    } catch (...) {
        // A report never fails because of its log line.
    }
}

Status readErrorLog(std::string& text) {
    text.clear();
    const std::string path = errorLogPath();
    if (path.empty() || !fileSystem().exists(path)) return Status::Ok();
    // A log in a folder that refuses the lock file is read without the lock.
    std::unique_ptr<File> lock, log;
    (void)lockLog(path, false, lock);
    Status s = fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone, false, true}, log);
    if (s.code == err::kFileNotFound) return Status::Ok();  // removed meanwhile
    int64_t size = 0;
    if (s.ok()) s = log->size(size);
    if (s.ok()) s = readAll(*log, 0, size, text);
    if (!s.ok()) text.clear();
    return s;
}

}  // namespace bau
