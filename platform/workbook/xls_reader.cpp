// Binary ".xls" workbooks. The file is found and read once through the
// apartment's file system (case-insensitive names, the share modes of other
// openers) into a sealed in-memory copy; the reader program reads that copy
// (reader_process.h) for the listing and for each sheet, so every look at
// the workbook sees the same bytes, whatever another user saves over the
// file meanwhile, and the client's process never parses them.

#include "platform/workbook/workbook.h"

#include "platform/fs/file_system.h"
#include "platform/workbook/reader_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bau {

namespace {

class MemoryFile {
public:
    MemoryFile() = default;
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int fd() const { return fd_; }

    // The whole of `file`, sealed against every change.
    Status copy(File& file) {
        fd_ = ::memfd_create("bauserver-workbook", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd_ < 0) return Status::Error(err::kOutOfMemory, "workbook copy");
        std::string piece(1 << 20, '\0');
        for (int64_t at = 0;;) {
            std::size_t got = 0;
            if (Status s = file.readAt(at, {piece.data(), piece.size()}, got); !s) return s;
            if (got == 0) break;
            for (std::size_t done = 0; done < got;) {
                const ssize_t n = ::write(fd_, piece.data() + done, got - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return Status::Error(err::kOutOfMemory, "workbook copy");
                done += std::size_t(n);
            }
            at += int64_t(got);
        }
        if (::fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
            return Status::Error(err::kOutOfMemory, "workbook copy");
        return Status::Ok();
    }

private:
    int fd_ = -1;
};

class XlsWorkbook : public Workbook {
public:
    XlsWorkbook(std::unique_ptr<MemoryFile> bytes, std::string program, std::chrono::milliseconds silence,
                std::vector<std::string> names)
        : bytes_(std::move(bytes)), program_(std::move(program)), silence_(silence), names_(std::move(names)) {}

    const std::vector<std::string>& sheetNames() const override { return names_; }

    Status sheet(int32_t index, WorkbookSheet& out) override {
        if (index < 0 || std::size_t(index) >= names_.size()) return Status::Error(err::kSubscript);
        std::vector<std::string> names;
        WorkbookSheet read;
        if (Status s = runWorkbookReader(program_, bytes_->fd(), silence_, names, index, &read); !s) return s;
        out = std::move(read);
        out.name = names_[std::size_t(index)];
        return Status::Ok();
    }

private:
    std::unique_ptr<MemoryFile> bytes_;
    std::string program_;
    std::chrono::milliseconds silence_;
    std::vector<std::string> names_;
};

}  // namespace

Status XlsWorkbookReader::open(const std::string& path, std::unique_ptr<Workbook>& out) {
    if (!fileSystem().exists(path) || fileSystem().isFolder(path)) return Status::Error(err::kFileNotFound, path);
    auto bytes = std::make_unique<MemoryFile>();
    {
        std::unique_ptr<File> file;
        if (Status s = fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, file); !s) return s;
        Status s = bytes->copy(*file);
        (void)file->close();
        if (!s) return s;
    }
    const std::string program = program_.empty() ? findWorkbookReader() : program_;
    if (program.empty()) return Status::Error(err::kFileNotFound, kWorkbookReaderName);
    const std::chrono::milliseconds silence = silence_.count() > 0 ? silence_ : kReaderSilence;
    std::vector<std::string> names;
    if (Status s = runWorkbookReader(program, bytes->fd(), silence, names, -1, nullptr); !s) {
        if (s.code == kBadWorkbook) s.detail = path + " (" + s.detail + ")";
        return s;
    }
    out = std::make_unique<XlsWorkbook>(std::move(bytes), program, silence, std::move(names));
    return Status::Ok();
}

}  // namespace bau
