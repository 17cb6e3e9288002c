/*
 * Makes an ext4 image file with mkfs.ext4, keeps it mounted, and mounts copies of it one at a
 * time. Outside programs go through `run`, and the helpers report by string: empty means success,
 * anything else says what failed. A `Mount` is made only once the mount command succeeded, so
 * dropping its pointer is what unmounts. `cutMount_` is one slot that power cuts and snapshots
 * share: each new copy ends the mount before it, and the folder returned for that one no longer
 * shows its files.
 */
#include "tests/support/ext4_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bau::test {

namespace stdfs = std::filesystem;

// Undoes a mount but does not make one. Not copyable, since a second object on the same path would
// unmount it twice.
class Ext4Image::Mount {
public:
    explicit Mount(stdfs::path at) : at_(std::move(at)) {}
    ~Mount() {
        // A file still held in it (a channel a failed test left) keeps the
        // file system busy: it is then cut from the tree at once and goes,
        // with its loop device, when the last file closes.
        if (::umount2(at_.c_str(), 0) != 0 && errno == EBUSY) (void)::umount2(at_.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

private:
    stdfs::path at_;
};

namespace {

// The program's full path, looked for in PATH and in the system folders
// that a test run's PATH may lack; empty where it is nowhere.
std::string programPath(const std::string& name) {
    // The system folders come last, so a program found in PATH wins over theirs.
    std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
    // With "a::b" the pieces are "a" (0 to 1), an empty one at 2 and "b" (3 to 4); `at` is then 5,
    // past the size of 4, and the loop ends. The empty piece is skipped, as it would otherwise
    // name a file in the root folder.
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::string candidate = folders.substr(at, end - at) + "/" + name;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

// Runs the program with its output into `log`: empty when it ended with
// 0, else what went wrong, with what it wrote.
std::string run(const std::vector<std::string>& args, const stdfs::path& log) {
    const std::string program = programPath(args[0]);
    if (program.empty()) return "no " + args[0] + " found";
    // The pointers lead into the strings of `args`, which must outlive the spawn.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output is opened first and then duplicated for errors, so both share one file offset and
    // neither writes over the other. O_TRUNC leaves the log with the last program's words alone.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number, so `rc` is read here and not errno.
    if (rc != 0) return program + ": " + std::strerror(rc);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal counts as failed too.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    std::ifstream in(log);
    std::string said(std::istreambuf_iterator<char>(in), {});
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    return program + " failed: " + said;
}

// The file's bytes as the reads of it give them now.
std::string readAll(const stdfs::path& from, std::vector<char>& bytes) {
    bytes.clear();
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return "open " + from.string() + ": " + std::strerror(errno);
    std::string failure;
    struct stat st {};
    if (::fstat(in, &st) != 0) failure = std::string("stat: ") + std::strerror(errno);
    // The size is a first guess; the loop below reads on until the end of the file shows itself.
    bytes.resize(failure.empty() ? std::size_t(st.st_size) : 0);
    for (std::size_t at = 0; failure.empty();) {
        // A full buffer does not prove the end. For a file of 100 bytes it grows to 65636, the
        // next read gives 0, and it is cut back to 100.
        if (at == bytes.size()) bytes.resize(bytes.size() + (std::size_t(1) << 16));  // grown meanwhile
        const ssize_t got = ::pread(in, bytes.data() + at, bytes.size() - at, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = std::string("read: ") + std::strerror(errno);
        if (got <= 0) {
            bytes.resize(at);
            break;
        }
        at += std::size_t(got);
    }
    ::close(in);
    return failure;
}

// Writes the bytes into a new file, leaving out the zero pieces (the copy
// is sparse: an image is mostly empty).
std::string writeSparse(const std::vector<char>& bytes, const stdfs::path& to) {
    // O_EXCL refuses a file that is already there, so callers remove an old copy first.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return "create " + to.string() + ": " + std::strerror(errno);
    std::string failure;
    constexpr std::size_t kPiece = std::size_t(1) << 16;
    const std::vector<char> zeros(kPiece, '\0');
    // 150000 bytes go as pieces of 65536, 65536 and 18928. Each keeps its own offset, so a skipped
    // one stays a hole that reads as zeros.
    for (std::size_t at = 0; at < bytes.size() && failure.empty(); at += kPiece) {
        const std::size_t n = std::min(kPiece, bytes.size() - at);
        if (std::memcmp(bytes.data() + at, zeros.data(), n) != 0 &&
            ::pwrite(out, bytes.data() + at, n, off_t(at)) != ssize_t(n))
            failure = std::string("write: ") + std::strerror(errno);
    }
    // Zero pieces at the end were never written; without this the copy would be shorter than its
    // source.
    if (failure.empty() && ::ftruncate(out, off_t(bytes.size())) != 0)
        failure = std::string("truncate: ") + std::strerror(errno);
    ::close(out);
    return failure;
}

// Copies the file as the reads of it give it now, sparse as writeSparse's.
std::string copySparse(const stdfs::path& from, const stdfs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return "open " + from.string() + ": " + std::strerror(errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return "create " + to.string() + ": " + std::strerror(errno);
    }
    std::string failure;
    // Holds one piece at a time, where `readAll` takes the whole file into memory. A short read is
    // fine, as `at` moves on by what was read.
    std::vector<char> piece(std::size_t(1) << 16);
    const std::vector<char> zeros(piece.size(), '\0');
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(in, piece.data(), piece.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = std::string("read: ") + std::strerror(errno);
        if (got <= 0) break;
        if (std::memcmp(piece.data(), zeros.data(), std::size_t(got)) != 0 &&
            ::pwrite(out, piece.data(), std::size_t(got), at) != got) {
            failure = std::string("write: ") + std::strerror(errno);
            break;
        }
        at += got;
    }
    // `at` is now the length read, holes at the end included.
    if (failure.empty() && ::ftruncate(out, at) != 0) failure = std::string("truncate: ") + std::strerror(errno);
    ::close(in);
    ::close(out);
    return failure;
}

}  // namespace

Ext4Image::Ext4Image(int megabytes, const std::vector<std::string>& mkfsOptions) {
    if (::geteuid() != 0) {
        unavailable_ = "mounting an ext4 image needs root";
        return;
    }
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change. `folder_`
    // is set only after it succeeded, because the destructor deletes whatever folder is named
    // there.
    std::string tmpl = (stdfs::temp_directory_path() / "bauserver-disk-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        unavailable_ = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    folder_ = tmpl;
    const stdfs::path image = folder_ / "disk.img", log = folder_ / "run.log";
    {
        const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // 32 MiB becomes 32 << 20 = 33554432 bytes, all of it a hole until mkfs.ext4 writes.
        const bool sized = fd >= 0 && ::ftruncate(fd, off_t(megabytes) << 20) == 0;
        if (fd >= 0) ::close(fd);
        if (!sized) {
            unavailable_ = "the image file: " + std::string(std::strerror(errno));
            return;
        }
    }
    // Inode tables and journal written now, so that no kernel thread writes
    // them while a copy is taken.
    std::vector<std::string> mkfs{"mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0"};
    mkfs.insert(mkfs.end(), mkfsOptions.begin(), mkfsOptions.end());
    mkfs.push_back(image.string());
    unavailable_ = run(mkfs, log);
    if (!unavailable_.empty()) return;
    live_ = folder_ / "live";
    stdfs::create_directory(live_);
    unavailable_ = run({"mount", "-t", "ext4", "-o", "loop,commit=3600", image.string(), live_.string()}, log);
    if (!unavailable_.empty()) return;
    liveMount_ = std::make_unique<Mount>(live_);
}

Ext4Image::~Ext4Image() {
    // Both mounts must go before the folder is removed; left to the members' own destruction, they
    // would outlast this body.
    cutMount_.reset();
    liveMount_.reset();
    if (folder_.empty()) return;
    // The root of an ext4 file system normally holds lost+found, so a mount point with something
    // in it is taken as still mounted, and remove_all would delete inside that file system.
    std::error_code ec;
    // Only what is no mount any more: a mount point still busy stays.
    for (const char* mountPoint : {"live", "cut"})
        if (stdfs::exists(folder_ / mountPoint, ec) && !stdfs::is_empty(folder_ / mountPoint, ec)) return;
    stdfs::remove_all(folder_, ec);
}

bool Ext4Image::sync() const {
    // syncfs takes any descriptor on the file system, so the root folder's will do.
    const int fd = ::open(live_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

stdfs::path Ext4Image::afterPowerCut(std::string& failure) {
    // Numbers given out before are void from here on, and the next snapshot is number 1.
    dropSnapshots();
    return mountCopyOf(folder_ / "disk.img", failure);
}

stdfs::path Ext4Image::mountCopyOf(const stdfs::path& image, std::string& failure) {
    // The former mount lives on the same cut.img and folder that are used again below.
    cutMount_.reset();
    const stdfs::path copy = folder_ / "cut.img", at = folder_ / "cut";
    std::error_code ec;
    stdfs::remove(copy, ec);
    if (failure = copySparse(image, copy); !failure.empty()) return {};
    stdfs::create_directory(at, ec);
    // Mounted writable, so the journal replay and a reader's changes land in cut.img and leave
    // `image` alone.
    failure = run({"mount", "-t", "ext4", "-o", "loop", copy.string(), at.string()}, folder_ / "run.log");
    if (!failure.empty()) return {};
    cutMount_ = std::make_unique<Mount>(at);
    return at;
}

int Ext4Image::snapshot(std::string& failure) {
    std::vector<char> bytes;
    if (failure = readAll(folder_ / "disk.img", bytes); !failure.empty()) return 0;
    // Compared with the last snapshot only: states A, A, B, A get the numbers 1, 1, 2, 3.
    if (!snapshots_.empty() && bytes == lastSnapshot_) return int(snapshots_.size());
    const stdfs::path copy = folder_ / ("snapshot-" + std::to_string(snapshots_.size() + 1) + ".img");
    std::error_code ec;
    stdfs::remove(copy, ec);
    if (failure = writeSparse(bytes, copy); !failure.empty()) return 0;
    // Recorded only once the copy is complete, so a failed snapshot uses up no number and the next
    // try takes the same file name.
    snapshots_.push_back(copy);
    lastSnapshot_ = std::move(bytes);
    return int(snapshots_.size());
}

stdfs::path Ext4Image::mountSnapshot(int n, std::string& failure) {
    if (n >= 1 && n <= int(snapshots_.size())) return mountCopyOf(snapshots_[std::size_t(n - 1)], failure);
    // A wrong number undoes the former mount as well, so a caller cannot go on reading the
    // snapshot mounted before.
    cutMount_.reset();
    failure = "no snapshot " + std::to_string(n);
    return {};
}

void Ext4Image::dropSnapshots() {
    // The mounted copy goes too, even though it is a file apart from the snapshots.
    cutMount_.reset();
    std::error_code ec;
    for (const stdfs::path& copy : snapshots_) stdfs::remove(copy, ec);
    snapshots_.clear();
    lastSnapshot_.clear();
}

}  // namespace bau::test
