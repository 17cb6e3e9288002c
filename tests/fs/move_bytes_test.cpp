// Moving bytes inside a file: the result of memmove, through the real file
// and through the base version that a file without its own uses.

#include "platform/fs/forwarding.h"
#include "tests/fs/fs_fixture.h"

namespace bau::test {
namespace {

// A file that keeps the base version of the move.
class PlainMoveFile final : public ForwardingFile {
public:
    using ForwardingFile::ForwardingFile;
    Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done) override {
        return File::moveBytes(from, to, length, done);
    }
};

TEST_F(FsTest, MoveBytesActsAsMemmove) {
    std::string content;
    for (int i = 0; i < 5000; ++i) content += char('a' + i % 26);
    struct Case {
        const char* what;
        int64_t from, to, length;
    };
    const Case cases[] = {
        {"up by a few bytes", 100, 103, 4000},
        {"up past the end: the file grows", 1000, 4500, 4000},
        {"up from past the end: NUL bytes", 4990, 5010, 30},
        {"down by a few bytes", 103, 100, 4000},
        {"down by more than its length", 3000, 10, 500},
        {"nothing", 10, 10, 100},
    };
    for (bool plain : {false, true}) {
        for (const Case& c : cases) {
            put("M.DAT", content);
            std::string expected = content;
            expected.resize(std::size_t(std::max<int64_t>(int64_t(content.size()), c.to + c.length)), '\0');
            std::string source = content + std::string(std::size_t(c.from + c.length), '\0');
            expected.replace(std::size_t(c.to), std::size_t(c.length), source.substr(std::size_t(c.from), std::size_t(c.length)));
            if (c.from == c.to) expected = content;

            std::unique_ptr<File> file = mustOpen("M.DAT");
            if (plain) file = std::make_unique<PlainMoveFile>(std::move(file));
            int64_t done = -1;
            ASSERT_TRUE(file->moveBytes(c.from, c.to, c.length, done).ok()) << c.what;
            file.reset();
            EXPECT_EQ(done, c.from == c.to ? 0 : c.length) << c.what;
            EXPECT_TRUE(get("M.DAT") == expected) << c.what << (plain ? " (base version)" : "");
        }
    }
}

TEST_F(FsTest, MoveBytesNeedsAWritableFileAndRespectsOthersLocks) {
    put("L.DAT", std::string(1000, 'x'));
    std::unique_ptr<File> reader = mustOpen("L.DAT", Access::read);
    int64_t done = 0;
    EXPECT_EQ(reader->moveBytes(0, 10, 100, done).code, err::kPathFileAccess);

    std::unique_ptr<File> other = mustOpen("L.DAT");
    ASSERT_TRUE(other->lock(500, 10).ok());
    std::unique_ptr<File> mover = mustOpen("L.DAT");
    EXPECT_EQ(mover->moveBytes(400, 450, 100, done).code, err::kPermissionDenied);
    EXPECT_EQ(get("L.DAT"), std::string(1000, 'x'));
}

}  // namespace
}  // namespace bau::test
