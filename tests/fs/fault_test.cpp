/*
 * Tests a wrapper that counts file system calls by kind and makes a chosen one fail, and
 * runWithFaults, which repeats an operation with the failure moved on by one call each time. In
 * the first tests the wrapper is set before the file is opened, so that calls on the opened File
 * pass through it too. The put and get of the fixture go past it and change no count.
 */
#include "core/apartment.h"
#include "platform/fs/faulty_file_system.h"
#include "tests/fs/fs_fixture.h"

namespace bau::test {
namespace {

class Faults : public FsTest {};

TEST_F(Faults, NthCallOfAKindFailsWithoutReachingTheFile) {
    put("daten.pbf", "0000");
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    faulty->failAt(FsCall::write, 2, err::kDiskFull);
    auto file = mustOpen("daten.pbf");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->writeAt(0, "1").ok());
    // Neither a byte nor the file's length may change here: the text stays "1000", and the third
    // write makes it "1030".
    EXPECT_EQ(file->writeAt(1, "2").code, err::kDiskFull);
    EXPECT_EQ(read(*file, 0, 4), "1000");  // reads are not counted as writes
    EXPECT_TRUE(file->writeAt(2, "3").ok());
    EXPECT_EQ(get("daten.pbf"), "1030");
    EXPECT_EQ(faulty->faultsHit(), 1);
    // The failed write is counted like the two that went through.
    EXPECT_EQ(faulty->calls(FsCall::write), 3);
    EXPECT_EQ(faulty->calls(FsCall::any), 5);  // open, three writes, one read
}

TEST_F(Faults, TryLockCountsAsALockAndFailsWithoutTakingIt) {
    put("daten.pbf", "0000");
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    auto file = mustOpen("daten.pbf");
    ASSERT_TRUE(file);
    faulty->failAt(FsCall::lock, 1, err::kDeviceIo);
    // Starts as true, so that the false below can only come from the failing call.
    bool acquired = true;
    EXPECT_EQ(file->tryLock(0, 4, LockKind::shared, acquired).code, err::kDeviceIo);
    EXPECT_FALSE(acquired);
    EXPECT_TRUE(file->tryLock(0, 4, LockKind::shared, acquired).ok()) << "nothing was left held";
    EXPECT_TRUE(acquired);
    EXPECT_EQ(faulty->calls(FsCall::lock), 2);
}

TEST_F(Faults, PersistentFaultKeepsFailingAndAnyCountsEveryKind) {
    put("daten.pbf", "0000");
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    // With the last argument true the fault stays on from the second call onwards, whatever its
    // kind, until disarm.
    faulty->failAt(FsCall::any, 2, err::kDeviceIo, true);
    auto file = mustOpen("daten.pbf");  // call 1
    ASSERT_TRUE(file);
    int32_t code = 0;
    read(*file, 0, 1, &code);
    EXPECT_EQ(code, err::kDeviceIo);
    EXPECT_EQ(file->lock(0, 1, LockKind::exclusive, {}).code, err::kDeviceIo);
    EXPECT_EQ(fileSystem().remove(at("daten.pbf")).code, err::kDeviceIo);
    faulty->disarm();
    EXPECT_TRUE(file->lock(0, 1, LockKind::exclusive, {}).ok());
    // The read, the lock and the remove; the open came before the fault and the last lock after
    // disarm.
    EXPECT_EQ(faulty->faultsHit(), 3);
    // The file system is chosen per apartment: a reset brings back the real one.
    Apartment::reset();
    EXPECT_EQ(dynamic_cast<FaultyFileSystem*>(&fileSystem()), nullptr);
}

// Writes a file through a temporary copy: the target must hold the old or the
// new text whole after any failure.
void replaceText(const std::string& target, const std::string& temp, const std::string& text) {
    // The text needs at least five characters, as substr(5) throws on a shorter one. It is written
    // in two pieces so that a fault can fall between them and leave half a text in the copy.
    FileSystem& fs = fileSystem();
    std::unique_ptr<File> file;
    if (!fs.open(temp, OpenMode{Access::readWrite, true, Share::denyReadWrite}, file).ok()) return;
    // A copy left behind when its remove failed is opened again by the next run, so its old text
    // has to go first.
    Status s = file->truncate(0);
    if (s.ok()) s = file->writeAt(0, text.substr(0, 5));
    if (s.ok()) s = file->writeAt(5, text.substr(5));
    if (s.ok()) s = file->sync();
    // Closed after a failed step too, and its own failure counts: the target is touched only when
    // the writes, the sync and the close all went well.
    Status closed = file->close();
    if (s.ok() && closed.ok()) s = fs.copy(temp, target);
    (void)fs.remove(temp);
}

TEST_F(Faults, LoopFailsEachCallInTurnAndChecksAfterEveryRun) {
    put("ziel.txt", "alter Text");
    const std::string fresh = "neuer Text, laenger";
    std::vector<int> runs;
    auto before = currentFileSystem();
    int total = runWithFaults([&] { replaceText(at("ziel.txt"), at("ziel.tmp"), fresh); },
                              [&](const FaultRun& r) {
                                  runs.push_back(r.run);
                                  std::string now = get("ziel.txt");
                                  EXPECT_TRUE(now == "alter Text" || now == fresh) << "run " << r.run << ": " << now;
                                  // Only the last run meets no fault, and only there must the new
                                  // text have arrived. When just the remove fails, the new text is
                                  // there as well.
                                  if (!r.hit) {
                                      EXPECT_EQ(now, fresh);
                                  }
                                  // Each run starts from the old text again; otherwise new text
                                  // left by one run could hide a later run that wrote nothing.
                                  put("ziel.txt", "alter Text");
                              });
    // open, truncate, two writes, sync, close, copy, remove: eight calls, a ninth run untouched.
    EXPECT_EQ(total, 9);
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(currentFileSystem(), before);
}

TEST_F(Faults, LoopRestoresTheFileSystemWhenTheOperationThrows) {
    auto before = currentFileSystem();
    // The exception must reach the caller, and the wrapper must be gone by then.
    EXPECT_THROW(runWithFaults([] { throw std::runtime_error("boom"); }, [](const FaultRun&) {}), std::runtime_error);
    EXPECT_EQ(currentFileSystem(), before);
}

}  // namespace
}  // namespace bau::test
