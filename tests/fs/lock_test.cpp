#include "tests/fs/fs_fixture.h"
#include "tests/support/hold_wait.h"

#include <thread>

namespace bau::test {
namespace {

// Two opens in one process are two users: their locks exclude each other.
class Locks : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        put("daten.pbf", std::string(200, 'a'));
        a_ = mustOpen("daten.pbf");
        b_ = mustOpen("daten.pbf");
        ASSERT_TRUE(a_ && b_);
    }
    std::unique_ptr<File> a_, b_;
};

TEST_F(Locks, WholeFileLockKeepsOtherReadersAndWritersOutUntilReleased) {
    const ShortHoldWait refusedSoon;
    ASSERT_TRUE(a_->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
    int32_t code = 0;
    EXPECT_EQ(read(*b_, 0, 10, &code), "");
    EXPECT_EQ(code, err::kPermissionDenied);
    EXPECT_EQ(b_->writeAt(150, "zz").code, err::kPermissionDenied);
    EXPECT_EQ(b_->truncate(10).code, err::kPermissionDenied);
    EXPECT_EQ(b_->lock(5, 1, LockKind::shared, {}).code, err::kPermissionDenied);
    // The holder itself reads, writes and grows the file.
    EXPECT_TRUE(a_->writeAt(198, "XYZ").ok());
    EXPECT_EQ(read(*a_, 198, 10), "XYZ");

    ASSERT_TRUE(a_->unlock(0, kWholeFile).ok());
    EXPECT_EQ(read(*b_, 198, 10, &code), "XYZ");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(b_->writeAt(150, "zz").ok());
}

TEST_F(Locks, ByteRangeGuardsOnlyItsOwnBytes) {
    const ShortHoldWait refusedSoon;
    ASSERT_TRUE(a_->lock(100, 50, LockKind::exclusive, {}).ok());
    struct Case {
        int64_t offset;
        std::size_t n;
        bool free;
    } cases[] = {{0, 100, true}, {150, 50, true}, {149, 1, false}, {90, 20, false}, {0, 200, false}};
    for (const auto& c : cases) {
        int32_t code = 0;
        read(*b_, c.offset, c.n, &code);
        EXPECT_EQ(code, c.free ? 0 : err::kPermissionDenied) << "read at " << c.offset;
        EXPECT_EQ(b_->writeAt(c.offset, std::string(c.n, 'b')).code, c.free ? 0 : err::kPermissionDenied)
            << "write at " << c.offset;
    }
    EXPECT_EQ(get("daten.pbf").substr(90, 60), std::string(10, 'b') + std::string(50, 'a'));
}

TEST_F(Locks, SharedLockLetsOthersReadButNobodyWrite) {
    const ShortHoldWait refusedSoon;
    ASSERT_TRUE(a_->lock(0, 100, LockKind::shared, {}).ok());
    int32_t code = 0;
    read(*b_, 0, 100, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(b_->writeAt(10, "b").code, err::kPermissionDenied);
    EXPECT_EQ(b_->lock(50, 10, LockKind::exclusive, {}).code, err::kPermissionDenied);
    ASSERT_TRUE(b_->lock(50, 10, LockKind::shared, {}).ok());
    // With another user's shared lock on it, not even the first holder writes.
    EXPECT_EQ(a_->writeAt(55, "a").code, err::kPermissionDenied);
    EXPECT_TRUE(a_->writeAt(20, "a").ok());
    ASSERT_TRUE(b_->unlock(50, 10).ok());
    EXPECT_TRUE(a_->writeAt(55, "a").ok());
}

TEST_F(Locks, AccessNextToAnOwnLockLeavesThatLockWhole) {
    const ShortHoldWait refusedSoon;
    // Each access locks the bytes it touches for a moment; releasing them
    // must not cut into the opener's own adjoining lock.
    ASSERT_TRUE(a_->lock(0, 10, LockKind::exclusive, {}).ok());
    ASSERT_TRUE(a_->writeAt(5, std::string(20, 'x')).ok());
    int32_t code = 0;
    read(*a_, 0, 30, &code);
    ASSERT_EQ(code, 0);
    read(*b_, 9, 1, &code);
    EXPECT_EQ(code, err::kPermissionDenied);
    read(*b_, 10, 15, &code);
    EXPECT_EQ(code, 0);
}

TEST_F(Locks, RulesOfOneOpenersLocks) {
    ASSERT_TRUE(a_->lock(10, 10, LockKind::exclusive, {}).ok());
    EXPECT_EQ(a_->lock(15, 10, LockKind::exclusive, {}).code, err::kPermissionDenied);  // overlaps its own
    EXPECT_EQ(a_->unlock(10, 5).code, err::kPermissionDenied);                          // not the range taken
    EXPECT_EQ(a_->unlock(30, 5).code, err::kPermissionDenied);
    EXPECT_EQ(a_->lock(40, 0, LockKind::exclusive, {}).code, err::kIllegalCall);
    EXPECT_EQ(a_->lock(kWholeFile, 1, LockKind::exclusive, {}).code, err::kIllegalCall);  // the share markers
    EXPECT_EQ(a_->lock(-1, 5, LockKind::exclusive, {}).code, err::kIllegalCall);
    ASSERT_TRUE(a_->close().ok());
    // Closing dropped the lock; the closed file answers 52.
    EXPECT_TRUE(b_->lock(10, 10, LockKind::exclusive, {}).ok());
    EXPECT_EQ(a_->lock(50, 1, LockKind::exclusive, {}).code, err::kBadFileNumber);
    EXPECT_EQ(read(*a_, 0, 1), "");
    EXPECT_TRUE(a_->close().ok());
}

TEST_F(Locks, WaitingLockGetsTheRangeWhenItIsFreedInTime) {
    ASSERT_TRUE(a_->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        (void)a_->unlock(0, kWholeFile);
    });
    Status s = b_->lock(0, 64, LockKind::exclusive, std::chrono::milliseconds(3000));
    release.join();
    EXPECT_TRUE(s.ok()) << s.code;
}

// A single attempt: refused at once where another opener holds a lock in the
// way (no grace time), otherwise a lock like any other, held until unlock.
TEST_F(Locks, TryLockTakesOnceOrReportsTheRangeBusy) {
    const ShortHoldWait refusedSoon;
    ASSERT_TRUE(b_->lock(100, 10, LockKind::exclusive, {}).ok());
    bool acquired = true;
    EXPECT_TRUE(a_->tryLock(0, 200, LockKind::shared, acquired).ok());
    EXPECT_FALSE(acquired) << "another opener's record lock lies in the range";
    EXPECT_TRUE(a_->tryLock(0, 100, LockKind::shared, acquired).ok());
    ASSERT_TRUE(acquired);
    // Held: others still read it, but cannot write it; the own reads pass.
    int32_t code = 0;
    EXPECT_EQ(read(*b_, 0, 4, &code), "aaaa");
    EXPECT_EQ(b_->writeAt(0, "b").code, err::kPermissionDenied);
    EXPECT_EQ(read(*a_, 96, 4, &code), "aaaa");
    // The own rules hold: an overlapping own range is refused.
    EXPECT_EQ(a_->tryLock(50, 10, LockKind::shared, acquired).code, err::kPermissionDenied);
    EXPECT_FALSE(acquired);
    ASSERT_TRUE(a_->unlock(0, 100).ok());
    EXPECT_TRUE(b_->writeAt(0, "b").ok());
}

}  // namespace
}  // namespace bau::test
