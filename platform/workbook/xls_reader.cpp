// Binary ".xls" workbooks. The file is found and read once through the
// apartment's file system (case-insensitive names, the share modes of other
// openers) into a sealed in-memory copy; the reader program reads that copy
// (reader_process.h) and every sheet of it at the listing, so the client's
// process never parses the workbook's bytes, and the check inside the
// reader looks at the very bytes the library reads.

#include "platform/workbook/workbook.h"

#include "platform/fs/file_system.h"
#include "platform/workbook/reader_process.h"

#include <algorithm>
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
        // Pieces of at most 1 MiB; a workbook of a few kilobytes needs no more.
        int64_t size = 0;
        if (Status s = file.size(size); !s) return s;
        std::string piece(std::size_t(std::clamp<int64_t>(size, 1, 1 << 20)), '\0');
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

// The names and sheets the reader read, kept while the workbook is open,
// each sheet's cells in the stream's compact form until it is asked for.
class XlsWorkbook : public Workbook {
public:
    XlsWorkbook(std::vector<std::string> names, std::vector<ReadSheet> sheets)
        : names_(std::move(names)), sheets_(std::move(sheets)) {}

    const std::vector<std::string>& sheetNames() const override { return names_; }

    Status sheet(int32_t index, WorkbookSheet& out) override {
        if (index < 0 || std::size_t(index) >= sheets_.size()) return Status::Error(err::kSubscript);
        if (Status s = reader_stream::sheetCells(sheets_[std::size_t(index)], out); !s) return s;
        out.name = names_[std::size_t(index)];
        return Status::Ok();
    }

private:
    std::vector<std::string> names_;
    std::vector<ReadSheet> sheets_;
};

}  // namespace

Status XlsWorkbookReader::open(const std::string& path, std::unique_ptr<Workbook>& out) {
    if (!fileSystem().exists(path) || fileSystem().isFolder(path)) return Status::Error(err::kFileNotFound, path);
    MemoryFile bytes;  // for the reader, gone once it has read
    {
        std::unique_ptr<File> file;
        if (Status s = fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, file); !s) return s;
        Status s = bytes.copy(*file);
        (void)file->close();
        if (!s) return s;
    }
    const std::string program = program_.empty() ? findWorkbookReader() : program_;
    if (program.empty()) return Status::Error(err::kFileNotFound, kWorkbookReaderName);
    std::vector<std::string> names;
    std::vector<ReadSheet> sheets;
    ReaderLimits limits;
    if (silence_.count() > 0) limits.silence = silence_;
    if (work_.count() > 0) limits.work = work_;
    if (Status s = runWorkbookReader(program, bytes.fd(), limits, names, sheets); !s) {
        if (s.code == kBadWorkbook) s.detail = path + " (" + s.detail + ")";
        return s;
    }
    out = std::make_unique<XlsWorkbook>(std::move(names), std::move(sheets));
    return Status::Ok();
}

}  // namespace bau
