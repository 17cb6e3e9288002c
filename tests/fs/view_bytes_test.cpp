// Views of a file's bytes: what the real file hands out through the
// mapping it keeps, and what it and the base version read, are the file's
// bytes as they are, in whole units; and a file kept open beside another
// closes with it.

#include "platform/fs/forwarding.h"
#include "tests/fs/fs_fixture.h"

#include <filesystem>

namespace bau::test {
namespace {

// A file that keeps the base version of the view.
class PlainViewFile final : public ForwardingFile {
public:
    using ForwardingFile::ForwardingFile;
    Status viewBytes(int64_t offset, int64_t length, int64_t unit,
                     const std::function<Status(std::string_view)>& use) override {
        return File::viewBytes(offset, length, unit, use);
    }
};

// The bytes `file` hands out for [offset, offset + length), each piece a
// whole number of `unit`s (else "torn").
std::string viewed(File& file, int64_t offset, int64_t length, int64_t unit) {
    std::string out;
    Status s = file.viewBytes(offset, length, unit, [&](std::string_view piece) {
        if (piece.size() % std::size_t(unit) != 0) out += "torn";
        out.append(piece);
        return Status::Ok();
    });
    EXPECT_TRUE(s.ok()) << s.code;
    return out;
}

std::string pattern(std::size_t n, char first) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += char(first + i % 23);
    return s;
}

// The file moved up through its mapping (warm pages), then read in the
// range of the move, with and without the whole-file lock, after a cut by
// another opener and past the end of the file.
TEST_F(FsTest, ViewsHandOutTheFileAsItIsNow) {
    const std::string content = pattern(3 << 20, 'a');  // long enough for the move to take the mapping
    struct Case {
        const char* what;
        bool locked;
        int64_t cutTo;  // by another opener after the moves; -1: no cut
        int64_t offset, length, unit;
    };
    const Case cases[] = {
        {"warm range under the lock", true, -1, 1000, 2000000, 1000},
        {"the same without a lock", false, -1, 1000, 2000000, 1000},
        {"range cut short by another opener", true, 1 << 20, 1000, 2000000, 1000},
        {"past the end: NUL bytes", true, -1, (3 << 20) - 500, 4000, 500},
        {"units that do not divide a piece", true, -1, 7, 333 * 7000, 333},
    };
    for (bool plain : {false, true}) {
        for (const Case& c : cases) {
            put("V.DAT", content);
            std::unique_ptr<File> file = mustOpen("V.DAT");
            if (plain) file = std::make_unique<PlainViewFile>(std::move(file));
            int64_t done = 0;
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(file->moveBytes(0, 10, 3 << 20, done).ok()) << c.what;
            if (c.locked) {
                ASSERT_TRUE(file->lock(0, kWholeFile).ok()) << c.what;
            }
            // A program that ignores the locks cuts the file.
            if (c.cutTo >= 0) std::filesystem::resize_file(dir_.path() / "V.DAT", std::uintmax_t(c.cutTo));
            std::string expected = get("V.DAT");
            expected.resize(std::size_t(std::max<int64_t>(int64_t(expected.size()), c.offset + c.length)), '\0');
            EXPECT_TRUE(viewed(*file, c.offset, c.length, c.unit) ==
                        expected.substr(std::size_t(c.offset), std::size_t(c.length)))
                << c.what << (plain ? " (base version)" : "");
        }
    }
}

// A companion (a shift's side file) holds its name only as long as its file
// is open: closed or destroyed, the file takes it along.
TEST_F(FsTest, ACompanionClosesWithItsFile) {
    for (int way = 0; way < 3; ++way) {
        put("D.DAT", "data");
        std::unique_ptr<File> file = mustOpen("D.DAT");
        if (way == 2) file = std::make_unique<PlainViewFile>(std::move(file));
        ASSERT_TRUE(open("D.DAT.shift", Access::readWrite, Share::denyNone, file->companion(), true).ok());
        EXPECT_EQ(fileSystem().remove(at("D.DAT.shift")).code, 70) << way;
        if (way == 1) {
            file.reset();
        } else {
            EXPECT_TRUE(file->close().ok()) << way;
        }
        EXPECT_EQ(fileSystem().remove(at("D.DAT.shift")).code, 0) << way;
    }
}

}  // namespace
}  // namespace bau::test
