// A short access that meets another opener's hold waits it out: the hold of
// a piece of work ends soon, so refusing at once would refuse a user only
// because somebody else happened to be at the file. Past the bound it is
// refused (70).

#include "platform/fs/share_modes.h"
#include "tests/fs/fs_fixture.h"

#include <functional>
#include <thread>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class AccessWait : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        put("daten.pbf", std::string(200, 'a'));
        holder_ = mustOpen("daten.pbf");
        user_ = mustOpen("daten.pbf");
        ASSERT_TRUE(holder_ && user_);
    }
    std::unique_ptr<File> holder_, user_;
};

TEST_F(AccessWait, ShortAccessesWaitOutAnotherOpenersHoldOfThreeHundredMilliseconds) {
    struct Case {
        const char* what;
        LockKind held;
        std::function<Status(File&)> access;
    };
    const Case cases[] = {
        {"a read meets an insert's whole-file lock", LockKind::exclusive,
         [](File& f) {
             std::string buf(10, '\0');
             std::size_t got = 0;
             return f.readAt(20, std::span<char>(buf), got);
         }},
        {"a write meets an open's shared hold", LockKind::shared, [](File& f) { return f.writeAt(30, "w"); }},
        {"a cut meets an open's shared hold", LockKind::shared, [](File& f) { return f.truncate(150); }},
        {"a whole-file lock meets an open's shared hold", LockKind::shared,
         [](File& f) {
             Status s = f.lock(0, kWholeFile, LockKind::exclusive);
             return s.ok() ? f.unlock(0, kWholeFile) : s;
         }},
        // The writer holds the range shared itself: its write waits until
        // the other reader's hold is gone.
        {"a write under an own shared hold meets another's", LockKind::shared,
         [](File& f) {
             Status s = f.lock(0, 100, LockKind::shared);
             if (s.ok()) s = f.writeAt(10, "v");
             (void)f.unlock(0, 100);
             return s;
         }},
    };
    for (const Case& c : cases) {
        put("daten.pbf", std::string(200, 'a'));
        ASSERT_TRUE(holder_->lock(0, kWholeFile, c.held).ok()) << c.what;
        const auto start = Clock::now();
        std::thread release([&] {
            std::this_thread::sleep_for(milliseconds(300));
            (void)holder_->unlock(0, kWholeFile);
        });
        const Status s = c.access(*user_);
        const auto waited = Clock::now() - start;
        release.join();
        EXPECT_TRUE(s.ok()) << c.what << ": " << s.code << " " << s.detail;
        EXPECT_GE(waited, milliseconds(280)) << c.what << ": went ahead while the hold was there";
    }
}

TEST_F(AccessWait, AHoldThatOutlastsTheBoundRefusesWithSeventyAfterIt) {
    ASSERT_TRUE(holder_->lock(0, kWholeFile, LockKind::exclusive).ok());
    const auto start = Clock::now();
    EXPECT_EQ(user_->writeAt(0, "x").code, err::kPermissionDenied);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, share::kHoldWait);
    EXPECT_LT(waited, share::kHoldWait + milliseconds(1500));
    ASSERT_TRUE(holder_->unlock(0, kWholeFile).ok());
    // An own lock in the way is no other user's hold: refused at once.
    ASSERT_TRUE(user_->lock(0, 10, LockKind::exclusive).ok());
    const auto own = Clock::now();
    EXPECT_EQ(user_->lock(5, 10, LockKind::shared).code, err::kPermissionDenied);
    EXPECT_LT(Clock::now() - own, milliseconds(50));
}

}  // namespace
}  // namespace bau::test
