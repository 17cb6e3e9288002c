// Moving bytes inside a file: the result of memmove, through the real file
// and through the base version that a file without its own uses.

#include "platform/fs/forwarding.h"
#include "tests/fs/fs_fixture.h"
#include "tests/support/forked.h"
#include "tests/support/hold_wait.h"
#include "tests/support/size_limit.h"

#include <filesystem>
#include <fstream>

namespace bau::test {
namespace {

// A file that keeps the base version of the move.
class PlainMoveFile final : public ForwardingFile {
public:
    using ForwardingFile::ForwardingFile;
    using ForwardingFile::moveBytes;
    Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) override {
        return File::moveBytes(from, to, length, done, marks);
    }
};

// `content` after memmove of `length` bytes from `from` to `to`, the file
// grown as needed and bytes past its end read as NUL.
std::string memmoved(const std::string& content, int64_t from, int64_t to, int64_t length) {
    if (from == to) return content;
    std::string expected = content;
    expected.resize(std::size_t(std::max<int64_t>(int64_t(content.size()), to + length)), '\0');
    const std::string source = content + std::string(std::size_t(from + length), '\0');
    expected.replace(std::size_t(to), std::size_t(length), source.substr(std::size_t(from), std::size_t(length)));
    return expected;
}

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
            const std::string expected = memmoved(content, c.from, c.to, c.length);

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

// A move whose writes a size limit refuses part-way (as a full disk would):
// `done` counts exactly the bytes in their new place, from the end the move
// started at, and every other byte is where it was -- what an undo needs.
TEST_F(FsTest, AMoveCutShortByASizeLimitCountsExactlyTheBytesItMoved) {
    std::string content;
    for (int i = 0; i < (3 << 20); ++i) content += char('a' + (i * 7 + i / 977) % 26);
    const int64_t size = int64_t(content.size());
    struct Case {
        const char* what;
        int64_t from, to, length, limit;
        int64_t done;  // as it must be
    };
    const Case cases[] = {
        {"down, cut inside its first piece", 1000, 872, size - 1000, 200'001, 200'001 - 872},
        {"down, cut inside a later piece", 1000, 872, size - 1000, (2 << 20) + 4097, (2 << 20) + 4097 - 872},
        {"down, refused at its first byte", 5000, 4000, 100'000, 4000, 0},
        {"up past the limit: refused before a byte moves", 1000, 1128, size - 1000, size + 64, 0},
    };
    for (const Case& c : cases) {
        put("M.DAT", content);
        std::string expected = content;
        expected.replace(std::size_t(c.to), std::size_t(c.done), content.substr(std::size_t(c.from), std::size_t(c.done)));
        const int code = runUnderSizeLimit(c.limit, [&] {
            std::unique_ptr<File> file = mustOpen("M.DAT");
            int64_t done = -1;
            const Status s = file->moveBytes(c.from, c.to, c.length, done);
            file.reset();
            if (s.ok()) return 1;
            if (done != c.done) return 2;
            return get("M.DAT") == expected ? 0 : 3;
        });
        EXPECT_EQ(code, 0) << c.what << " (1: no failure, 2: another count, 3: other bytes)";
    }
}

// Whether this process holds a mapping of the file, or of a file that had
// its name and was removed or replaced since.
bool mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        for (const std::string& end : {"/" + name, "/" + name + " (deleted)"})
            if (line.size() > end.size() && line.compare(line.size() - end.size(), std::string::npos, end) == 0)
                return true;
    }
    return false;
}

// One opener moves again and again through the mapping it keeps, while
// another writes, cuts and grows the file between the moves: every move
// acts on the file as it is then, and none touches a page the cut removed.
TEST_F(FsTest, MovesThroughAKeptMappingFollowTheOtherOpenersChanges) {
    std::string model;
    for (int i = 0; i < 30000; ++i) model += char('A' + i % 23);
    put("K.DAT", model);
    std::unique_ptr<File> mover = mustOpen("K.DAT");
    std::unique_ptr<File> other = mustOpen("K.DAT");
    struct Step {
        const char* what;
        int64_t cutTo;  // -1: no cut before the move
        int64_t from, to, length;
    };
    const Step steps[] = {
        {"a move over several pages", -1, 100, 612, 25000},
        {"the same move again", -1, 100, 612, 25000},
        {"and again: by now through the mapping", -1, 100, 612, 25000},
        {"after a cut inside the moved range", 9000, 1000, 1300, 12000},
        {"after a cut to nothing", 0, 10, 20, 100},
        {"after the other opener grew the file again", -1, 0, 4096, 40000},
        {"down, then up again", -1, 5000, 100, 3000},
        {"a cut below the pages faulted in before", 2000, 0, 384, 1616},
    };
    for (const Step& step : steps) {
        if (step.cutTo >= 0) {
            ASSERT_TRUE(other->truncate(step.cutTo).ok()) << step.what;
            model.resize(std::size_t(step.cutTo));
        }
        const std::string stamp = std::string("stamp of ") + step.what;
        ASSERT_TRUE(other->writeAt(int64_t(model.size()) / 2, stamp).ok()) << step.what;
        model.replace(model.size() / 2, std::min(stamp.size(), model.size() - model.size() / 2), stamp);
        int64_t done = 0;
        ASSERT_TRUE(mover->moveBytes(step.from, step.to, step.length, done).ok()) << step.what;
        EXPECT_EQ(done, step.length) << step.what;
        model = memmoved(model, step.from, step.to, step.length);
        EXPECT_TRUE(get("K.DAT") == model) << step.what;
    }
    // The mapping was kept, and goes with the file.
    EXPECT_TRUE(mapped("K.DAT"));
    mover.reset();
    EXPECT_FALSE(mapped("K.DAT"));
}

// A closed file's mapping waits for the apartment's next opener of the
// file, holding nothing of the file meanwhile: another user opens it alone,
// cuts and writes it, and the next opener's moves act on the file as it is
// then. Removing the file unmaps it.
TEST_F(FsTest, AClosedFilesMappingWaitsForItsNextOpenerAndHoldsNothingOfIt) {
    std::string model;
    for (int i = 0; i < 300000; ++i) model += char('a' + i % 19);
    put("P.DAT", model);
    int64_t done = 0;
    std::unique_ptr<File> first = mustOpen("P.DAT");
    ASSERT_TRUE(first->moveBytes(100, 612, 250000, done).ok());
    model = memmoved(model, 100, 612, 250000);
    ASSERT_TRUE(first->close().ok());
    EXPECT_TRUE(mapped("P.DAT"));

    std::unique_ptr<File> alone = mustOpen("P.DAT", Access::readWrite, Share::denyReadWrite);
    ASSERT_TRUE(alone->truncate(120000).ok());
    ASSERT_TRUE(alone->writeAt(60000, "written alone").ok());
    ASSERT_TRUE(alone->close().ok());
    model.resize(120000);
    model.replace(60000, 13, "written alone");

    std::unique_ptr<File> next = mustOpen("P.DAT");
    ASSERT_TRUE(next->moveBytes(10, 4106, 110000, done).ok());
    model = memmoved(model, 10, 4106, 110000);
    ASSERT_TRUE(next->close().ok());
    EXPECT_TRUE(get("P.DAT") == model);
    EXPECT_EQ(fileSystem().remove(at("P.DAT")).code, 0);
    EXPECT_FALSE(mapped("P.DAT"));
}

class ParkedMappingTest : public FsTest {
protected:
    // A file of `bytes` moved up through the mapping of an opener that then
    // closes it: its mapping, as long as the file in steps of 2 MiB, is
    // parked (or not).
    void moveAndClose(const std::string& name, int64_t bytes) {
        put(name, "");
        std::unique_ptr<File> file = mustOpen(name);
        ASSERT_TRUE(file->truncate(bytes).ok()) << name;
        int64_t done = 0;
        ASSERT_TRUE(file->moveBytes(0, 4096, bytes - 4096, done).ok()) << name;
        EXPECT_TRUE(mapped(name)) << name;
        ASSERT_TRUE(file->close().ok()) << name;
    }
};

// What stays parked is bounded by the bytes mapped as well as by number:
// the oldest goes, and a mapping longer than the bound is not parked.
TEST_F(ParkedMappingTest, ParkedMappingsTogetherMapNoMoreThan64MiB) {
    constexpr int64_t kMiB = int64_t{1} << 20;
    moveAndClose("A.DAT", 22 * kMiB);
    moveAndClose("B.DAT", 22 * kMiB);
    EXPECT_TRUE(mapped("A.DAT") && mapped("B.DAT"));
    moveAndClose("C.DAT", 22 * kMiB);
    EXPECT_FALSE(mapped("A.DAT"));
    EXPECT_TRUE(mapped("B.DAT") && mapped("C.DAT"));
    moveAndClose("BIG.DAT", 65 * kMiB);
    EXPECT_FALSE(mapped("BIG.DAT"));
    EXPECT_TRUE(mapped("B.DAT") && mapped("C.DAT"));
}

// A parked mapping whose file another program removed, or replaced by
// another under its name, is dropped when the parked ones are next looked
// at (the next open for writing); it keeps no removed file's space alive.
// The file left alone keeps its mapping.
TEST_F(ParkedMappingTest, AMappingOfAFileRemovedOrReplacedByAnotherProgramIsDropped) {
    for (const char* name : {"GONE.DAT", "NEW.DAT", "KEPT.DAT"}) moveAndClose(name, 300000);
    std::filesystem::remove(dir_.path() / "GONE.DAT");
    put("OTHER.DAT", "written by another program");
    std::filesystem::rename(dir_.path() / "OTHER.DAT", dir_.path() / "NEW.DAT");

    std::unique_ptr<File> next = mustOpen("NEW.DAT");
    EXPECT_FALSE(mapped("GONE.DAT"));
    EXPECT_FALSE(mapped("NEW.DAT"));
    EXPECT_TRUE(mapped("KEPT.DAT"));
    EXPECT_EQ(read(*next, 0, 100), "written by another program");
}

TEST_F(FsTest, MoveBytesNeedsAWritableFileAndRespectsOthersLocks) {
    const ShortHoldWait refusedSoon;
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

// Short moves up go in ordered writes through a ring of requests that each
// thread sets up once; a forked child must not submit into its parent's
// ring, whose memory it shares: parent and children move side by side.
TEST_F(FsTest, ChildrenForkedAfterAMoveMoveWithRingsOfTheirOwn) {
    std::string content;
    for (int i = 0; i < 200000; ++i) content += char('a' + i % 26);
    const auto moveAndCheck = [&](const std::string& name, int rounds) {
        put(name, content);
        std::string expected = content;
        std::unique_ptr<File> file = mustOpen(name);
        for (int r = 0; r < rounds; ++r) {
            int64_t done = 0;
            if (!file->moveBytes(100 + r, 100 + r + 384, 150000, done).ok()) return false;
            expected = memmoved(expected, 100 + r, 100 + r + 384, 150000);
        }
        file.reset();
        return get(name) == expected;
    };
    ASSERT_TRUE(moveAndCheck("P.DAT", 3));
    const std::vector<int> codes =
        runForked(3, [&](int i) { return moveAndCheck("C" + std::to_string(i) + ".DAT", 20) ? 0 : 1; });
    EXPECT_EQ(codes, std::vector<int>(3, 0));
    EXPECT_TRUE(moveAndCheck("P.DAT", 3));
}

}  // namespace
}  // namespace bau::test
