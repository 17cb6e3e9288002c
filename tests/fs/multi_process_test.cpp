/*
 * Checks that share modes and byte locks hold between two real processes. Each test sends text
 * commands to the peer and compares its replies, while this process opens the same file through
 * its own file layer. The replies are awaited one by one, so the steps of both sides run in a
 * fixed order.
 */
#include "tests/fs/fs_fixture.h"
#include "tests/helpers/peer_process.h"
#include "tests/support/hold_wait.h"

namespace bau::test {
namespace {

// The other user is a second process driving the file layer (tests/helpers/fs_peer).
class TwoProcesses : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        // Ten digits, each equal to its offset, so a reply shows which bytes were read.
        put("daten.pbf", "0123456789");
    }
    PeerProcess peer_{"fs_peer"};
};

TEST_F(TwoProcesses, DenyWriteHolderKeepsWritersOfTheOtherProcessOut) {
    // Opened under a different case, yet the claim must meet the opens of "daten.pbf" below.
    ASSERT_EQ(peer_.ask("open rw write existing " + at("DATEN.PBF")), "ok 1");
    std::unique_ptr<File> mine;
    EXPECT_EQ(open("daten.pbf", Access::readWrite, Share::denyNone, mine).code, err::kPermissionDenied);
    EXPECT_TRUE(open("daten.pbf", Access::read, Share::denyNone, mine).ok());
    mine.reset();
    ASSERT_EQ(peer_.ask("close 1"), "ok");
    ASSERT_TRUE(open("daten.pbf", Access::readWrite, Share::denyNone, mine).ok());
    // Now this process writes, so the peer's deny-write open is refused.
    EXPECT_EQ(peer_.ask("open rw write existing " + at("daten.pbf")), "err 70");
    EXPECT_EQ(peer_.ask("remove " + at("daten.pbf")), "err 70");
}

TEST_F(TwoProcesses, ReadsDuringTheOthersWholeFileLockFailUntilItIsReleased) {
    const ShortHoldWait refusedSoon;
    ASSERT_EQ(peer_.ask("open rw none existing " + at("daten.pbf")), "ok 1");
    ASSERT_EQ(peer_.ask("lock 1 0 " + std::to_string(kWholeFile)), "ok");
    auto mine = mustOpen("daten.pbf");
    int32_t code = 0;
    read(*mine, 0, 4, &code);
    EXPECT_EQ(code, err::kPermissionDenied);
    EXPECT_EQ(mine->writeAt(0, "x").code, err::kPermissionDenied);
    // The lock's holder still writes through it; the final read must find these bytes.
    ASSERT_EQ(peer_.ask("write 1 0 ABCD"), "ok");
    ASSERT_EQ(peer_.ask("unlock 1 0 " + std::to_string(kWholeFile)), "ok");
    EXPECT_EQ(read(*mine, 0, 4, &code), "ABCD");
    EXPECT_EQ(code, 0);
}

TEST_F(TwoProcesses, ByteRangeLocksExcludeEachOtherAcrossProcesses) {
    const ShortHoldWait refusedSoon;
    // The peer has its own memory, so the wait set above does not reach it.
    ASSERT_EQ(peer_.ask("holdwait " + std::to_string(kShortHoldWait.count())), "ok");
    ASSERT_EQ(peer_.ask("open rw none existing " + at("daten.pbf")), "ok 1");
    auto mine = mustOpen("daten.pbf");
    ASSERT_TRUE(mine->lock(0, 4, LockKind::exclusive, {}).ok());
    // Bytes 2 to 5 overlap the locked 0 to 3.
    EXPECT_EQ(peer_.ask("lock 1 2 4"), "err 70");
    EXPECT_EQ(peer_.ask("read 1 0 2"), "err 70");
    EXPECT_EQ(peer_.ask("write 1 3 Q"), "err 70");
    EXPECT_EQ(peer_.ask("read 1 4 3"), "ok 456");
    // Bytes 4 to 7 only touch the lock, so both stand.
    EXPECT_EQ(peer_.ask("lock 1 4 4"), "ok");
    EXPECT_EQ(mine->writeAt(5, "x").code, err::kPermissionDenied);
    // A process that ends lets go of everything it held.
    ASSERT_EQ(peer_.ask("quit"), "closed");
    // The locks may go slightly after the answer arrives, so the write is retried.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Status s = mine->writeAt(5, "x");
    while (!s.ok() && std::chrono::steady_clock::now() < deadline) s = mine->writeAt(5, "x");
    EXPECT_TRUE(s.ok());
}

TEST_F(TwoProcesses, StartedProgramsInheritNoOpenFile) {
    // Were the descriptor inherited, the child would keep the deny-write
    // claim alive after this process closed the file.
    auto holder = mustOpen("daten.pbf", Access::readWrite, Share::denyWrite);
    // Started while the file is open, unlike `peer_`, and still alive at the last open.
    PeerProcess child("fs_peer");
    ASSERT_EQ(child.ask("read 9 0 1"), "err 52");  // running
    holder.reset();
    EXPECT_EQ(peer_.ask("open rw none existing " + at("daten.pbf")), "ok 1");
}

}  // namespace
}  // namespace bau::test
