#include "tests/fs/fs_fixture.h"

namespace bau::test {
namespace {

class ShareModes : public FsTest {};

struct Mode {
    const char* name;
    Access access;
    Share share;
};

// R: read, shared; RW: read and write, shared; RDW: read, deny write;
// RWDW: read and write, deny write (modes 103/203); RWDA: exclusive; RDA:
// read, exclusive (how a file is held for a rename). The modes differ in
// which markers lie side by side, so each claims and tests them in its own
// runs.
const Mode kModes[] = {
    {"R", Access::read, Share::denyNone},         {"RW", Access::readWrite, Share::denyNone},
    {"RDW", Access::read, Share::denyWrite},      {"RWDW", Access::readWrite, Share::denyWrite},
    {"RWDA", Access::readWrite, Share::denyReadWrite}, {"RDA", Access::read, Share::denyReadWrite},
};

// Row: the first opener; column: the second. '+' opens, 'x' is refused with 70.
const char* const kMatrix[] = {
    "++++xx",  // R
    "++xxxx",  // RW
    "+x+xxx",  // RDW
    "+xxxxx",  // RWDW
    "xxxxxx",  // RWDA
    "xxxxxx",  // RDA
};

TEST_F(ShareModes, SecondOpenerMeetsTheFirstOnesAccessAndDenial) {
    put("daten.pbf", "1234");
    for (std::size_t first = 0; first < std::size(kModes); ++first) {
        for (std::size_t second = 0; second < std::size(kModes); ++second) {
            auto a = mustOpen("daten.pbf", kModes[first].access, kModes[first].share);
            std::unique_ptr<File> b;
            Status s = open("DATEN.PBF", kModes[second].access, kModes[second].share, b);
            bool opens = kMatrix[first][second] == '+';
            EXPECT_EQ(s.code, opens ? 0 : err::kPermissionDenied)
                << kModes[first].name << " then " << kModes[second].name;
            EXPECT_EQ(bool(b), opens);
        }
    }
}

TEST_F(ShareModes, RefusedOpenerSucceedsOnceTheHolderCloses) {
    put("daten.pbf", "1234");
    auto holder = mustOpen("daten.pbf", Access::readWrite, Share::denyWrite);
    std::unique_ptr<File> writer;
    EXPECT_EQ(open("daten.pbf", Access::readWrite, Share::denyNone, writer).code, err::kPermissionDenied);
    // A refused open leaves no trace: a reader still comes in, the holder still writes.
    auto reader = mustOpen("daten.pbf", Access::read);
    EXPECT_TRUE(holder->writeAt(0, "ab").ok());
    ASSERT_TRUE(holder->close().ok());
    EXPECT_TRUE(open("daten.pbf", Access::readWrite, Share::denyNone, writer).ok());
    // and now the writer keeps a new deny-write opener out
    std::unique_ptr<File> denier;
    EXPECT_EQ(open("daten.pbf", Access::readWrite, Share::denyWrite, denier).code, err::kPermissionDenied);
}

TEST_F(ShareModes, OpenFileCannotBeRemovedRenamedOrCopiedOver) {
    put("offen.dat", "alt");
    put("quelle.dat", "neu");
    auto held = mustOpen("offen.dat", Access::read);
    EXPECT_EQ(fileSystem().remove(at("offen.dat")).code, err::kPermissionDenied);
    EXPECT_EQ(fileSystem().rename(at("offen.dat"), at("anders.dat")).code, err::kPermissionDenied);
    EXPECT_EQ(fileSystem().copy(at("quelle.dat"), at("offen.dat")).code, err::kPermissionDenied);
    EXPECT_EQ(get("offen.dat"), "alt");
    held.reset();
    EXPECT_TRUE(fileSystem().copy(at("quelle.dat"), at("offen.dat")).ok());
    EXPECT_EQ(get("offen.dat"), "neu");
    EXPECT_TRUE(fileSystem().remove(at("offen.dat")).ok());
}

TEST_F(ShareModes, WritingThroughAReadOnlyOpenIsAnAccessError) {
    put("daten.pbf", "1234");
    auto file = mustOpen("daten.pbf", Access::read);
    EXPECT_EQ(file->writeAt(0, "x").code, err::kPathFileAccess);
    EXPECT_EQ(file->truncate(0).code, err::kPathFileAccess);
    EXPECT_EQ(file->lock(0, 4, LockKind::exclusive, {}).code, err::kPathFileAccess);
    EXPECT_TRUE(file->lock(0, 4, LockKind::shared, {}).ok());
    EXPECT_EQ(get("daten.pbf"), "1234");
}

}  // namespace
}  // namespace bau::test
