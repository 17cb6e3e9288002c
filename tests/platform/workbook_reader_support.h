#pragma once
// What the tests of the workbook reader's process share: the stand-in
// reader that misbehaves on request (tests/helpers/workbook_reader_stub.cpp),
// streams written as a reader writes them, and the looks at what a reader
// left behind in this process.

#include "core/apartment.h"
#include "platform/workbook/reader_stream.h"
#include "platform/workbook/workbook.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {

// The bytes a StreamWriter writes (after its magic) when `write` fills it.
inline std::string streamOf(const std::function<void(reader_stream::StreamWriter&)>& write) {
    const int fd = ::memfd_create("stream", MFD_CLOEXEC);
    {
        reader_stream::StreamWriter out(fd);
        write(out);
    }
    std::string bytes(std::size_t(::lseek(fd, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    ::close(fd);
    return bytes;
}

// A whole stream: one empty sheet named "Blatt".
inline std::string oneEmptySheet() {
    namespace rs = reader_stream;
    return streamOf([](rs::StreamWriter& o) {
        o.tag(rs::kNames), o.u32(1), o.text("Blatt");
        o.tag(rs::kSheet), o.u32(0), o.u32(0), o.tag(rs::kSheetEnd);
        o.tag(rs::kEnd);
    });
}

inline std::string besideTheTests(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// The descriptors this process holds.
inline int heldDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// No child of this process is left, running or unreaped.
inline bool noChildLeft() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG) < 0 && errno == ECHILD;
}

class StubReaderTest : public ApartmentTest {
protected:
    // A sanitized build starts programs several times slower.
    static constexpr std::chrono::milliseconds kSilence{kSanitized ? 2000 : 300};

    // The stand-in reader's "workbook": what it is to do, then the bytes it
    // writes.
    std::string stubBook(const std::string& action, const std::string& payload) {
        const std::filesystem::path file = dir_.path() / "Stub_PLT.xls";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << action << '\n' << payload;
        return file.string();
    }

    Status openWith(const std::string& action, const std::string& payload, std::unique_ptr<Workbook>& book,
                    std::chrono::milliseconds silence = kSilence,
                    std::chrono::milliseconds work = std::chrono::milliseconds(0)) {
        XlsWorkbookReader reader(besideTheTests("workbook_reader_stub"), silence, work);
        return reader.open(stubBook(action, payload), book);
    }

    TempDir dir_;
};

}  // namespace bau::test
