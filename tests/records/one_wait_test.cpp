// One call waits out another user's hold once: DB_Open meets it at the
// header lock and again at the header read, and those waits share one
// bound. A hold shorter than the bound is waited out without a word; a
// longer one brings up the error dialog once, after about one bound; and
// Wiederholen there waits anew. The hold is another process's whole-file
// lock. The bound is shortened for the test (the users' is two seconds).

#include "platform/dialog/scripted_dialog_host.h"
#include "records/io_error_dialog.h"
#include "tests/helpers/peer_process.h"
#include "tests/records/channel_fixture.h"
#include "tests/support/hold_wait.h"

#include <optional>
#include <thread>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough that the work of an open around its waits (a few
// milliseconds, more on a loaded machine) is small beside it. A refusal is
// looked for below 1.7 bounds: two waits take two, a loaded machine adds
// its lateness to one.
constexpr milliseconds kBound{600};

class OneWaitPerCall : public ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        host_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host_);
        logEventHook() = [](int32_t, const std::string&, const std::string&, int16_t) {};
        bound_.emplace(kBound);  // in the apartment the case starts with
    }
    std::shared_ptr<ScriptedDialogHost> host_;
    std::optional<ShortHoldWait> bound_;
};

TEST_F(OneWaitPerCall, DBOpenWaitsOutAHoldOnceAndIsRefusedAfterOneBound) {
    ASSERT_GT(open("W.PLV", access::kRecordsShared).kanal.nr, 0);
    DB_CloseAll();
    struct Case {
        const char* what;
        std::optional<milliseconds> hold;  // released after; none: held on
        int16_t answer;                    // of the dialog, if one comes
        bool opened;
        int dialogs;
        milliseconds atLeast, below;  // the time DB_Open took
    };
    const Case cases[] = {
        // Shorter than the bound: waited out, no dialog.
        {"a hold of 0.4 bounds", kBound * 4 / 10, antwort::kAbbrechen, true, 0, kBound * 3 / 10, kBound},
        // Between one and two bounds: one wait at the header lock and one
        // at the header read would see it end; one wait does not.
        {"a hold of 1.6 bounds", kBound * 16 / 10, antwort::kAbbrechen, false, 1, kBound, kBound * 17 / 10},
        {"a hold kept", std::nullopt, antwort::kAbbrechen, false, 1, kBound, kBound * 17 / 10},
        // The user repeats after the dialog: the step waits anew, and the
        // hold ends within that wait.
        {"a hold of 1.6 bounds, Wiederholen", kBound * 16 / 10, antwort::kWiederholen, true, 1, kBound * 3 / 2,
         kBound * 5 / 2},
    };
    for (const Case& c : cases) {
        PeerProcess holder("fs_peer");
        ASSERT_EQ(holder.ask("open rw none existing " + at("W.PLV")), "ok 1") << c.what;
        ASSERT_EQ(holder.ask("lock 1 0 " + std::to_string(kWholeFile) + " exclusive"), "ok") << c.what;
        host_->clear();
        host_->form({FormAction::press("Cmd1", c.answer)});
        const auto start = Clock::now();
        std::thread release;
        if (c.hold)
            release = std::thread([&] {
                std::this_thread::sleep_until(start + *c.hold);
                (void)holder.ask("unlock 1 0 " + std::to_string(kWholeFile));
            });
        const Opened o = open("W.PLV", access::kRecordsShared);
        const auto took = Clock::now() - start;
        if (release.joinable()) release.join();
        EXPECT_EQ(o.kanal.nr > 0, c.opened) << c.what;
        EXPECT_EQ(int(host_->forms().size()), c.dialogs) << c.what;
        EXPECT_GE(took, c.atLeast) << c.what;
        EXPECT_LT(took, c.below) << c.what << ": "
                                 << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
        if (c.opened) {
            EXPECT_EQ(o.anz, 40) << c.what;
        }
        DB_CloseAll();
    }
}

// Two users each hold one file wholly and reach for the other's: neither
// is refused at once. Each waits as for any hold (here the open of the
// other's file, once); this one is refused after its bound and lets its
// file go, and the other's reach then goes through.
TEST_F(OneWaitPerCall, CrossedHoldsWaitLikeAnyOther) {
    ASSERT_GT(open("A.PLV", access::kRecordsShared).kanal.nr, 0);
    DB_CloseAll();
    Opened b = open("B.PLV", access::kRecordsShared);
    ASSERT_GT(b.kanal.nr, 0);
    PeerProcess other("fs_peer");
    ASSERT_EQ(other.ask("open rw none existing " + at("A.PLV")), "ok 1");
    ASSERT_EQ(other.ask("open rw none existing " + at("B.PLV")), "ok 2");
    ASSERT_EQ(other.ask("lock 1 0 " + std::to_string(kWholeFile) + " exclusive"), "ok");
    ASSERT_TRUE(lockRange(b.kanal).ok());

    // The other user's reach for B waits the users' bound (2 s) in its process.
    std::string theirs;
    std::thread reach([&] { theirs = other.ask("read 2 0 4"); });
    std::this_thread::sleep_for(milliseconds(50));
    host_->form({FormAction::press("Cmd1", antwort::kAbbrechen)});
    const auto start = Clock::now();
    const Opened a = open("A.PLV", access::kRecordsReadOnly);
    const auto took = Clock::now() - start;
    ASSERT_TRUE(unlockRange(b.kanal).ok());
    reach.join();
    EXPECT_EQ(a.kanal.nr, 0);
    EXPECT_EQ(host_->forms().size(), 1u);
    EXPECT_GE(took, kBound) << "refused before the wait";
    EXPECT_LT(took, kBound * 17 / 10) << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
    EXPECT_EQ(theirs.substr(0, 2), "ok") << theirs;
}

}  // namespace
}  // namespace bau::test
