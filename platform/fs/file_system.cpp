#include "platform/fs/file_system.h"

#include "core/apartment.h"
#include "platform/fs/posix_file_system.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace bau {

namespace {
// The apartment's file system; the real one is built on first use, so each
// apartment has its own current folder.
struct FileSystemState {
    std::shared_ptr<FileSystem> fs;
};
PerApartment<FileSystemState> g_fileSystem;
}  // namespace

std::shared_ptr<FileSystem> currentFileSystem() {
    auto& state = g_fileSystem.get();
    if (!state.fs) state.fs = std::make_shared<PosixFileSystem>();
    return state.fs;
}

FileSystem& fileSystem() { return *currentFileSystem(); }

void setFileSystem(std::shared_ptr<FileSystem> fs) { g_fileSystem->fs = std::move(fs); }

Status File::moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done) {
    done = 0;
    if (length <= 0 || from == to) return Status::Ok();
    // A write goes into the file from its low end to its high end, and a
    // process killed in the middle of one leaves its low part written. That
    // order is the safe one for a move down, which may go in large pieces;
    // a move up goes in pieces no longer than the distance.
    const bool up = to > from;
    const int64_t piece = int64_t{1} << 20;
    const int64_t step = std::min<int64_t>({up ? to - from : piece, length, piece});
    std::vector<char> buf(static_cast<std::size_t>(step));
    while (done < length) {
        const int64_t n = std::min(step, length - done);
        const int64_t offset = up ? length - done - n : done;
        std::size_t got = 0;
        Status s = readAt(from + offset, std::span<char>(buf.data(), std::size_t(n)), got);
        if (!s.ok()) return s;
        std::memset(buf.data() + got, 0, std::size_t(n) - got);
        s = writeAt(to + offset, std::string_view(buf.data(), std::size_t(n)));
        if (!s.ok()) return s;
        done += n;
    }
    return Status::Ok();
}

}  // namespace bau
