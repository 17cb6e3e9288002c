// The whole-file lock of a reader or a saver: refused, once its wait runs
// out, in words that name the file and its holder (another user, or this
// program itself at another work), and granted where the holder lets go
// while it waits. Other failures of the lock pass as they are.

#include "core/apartment.h"
#include "platform/fs/whole_file_waits.h"
#include "tests/fs/fs_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/forked.h"
#include "tests/support/hold_wait.h"

#include <atomic>
#include <functional>
#include <thread>

namespace bau::test {
namespace {

using namespace std::chrono_literals;

// The steps the holder and the test tell each other, in memory shared with
// a forked holder.
struct Board {
    std::atomic<int> holder{0};  // 1: it holds the lock
    std::atomic<int> test{0};    // 1: it may give the lock back
};

// Where the lock is held: another user (a forked process, through this
// module or through a plain lock of the file layer) or another apartment
// of this program (a thread).
enum class Where { otherUser, otherUserPlainLock, otherApartment };

// Holds `path`'s whole-file lock as `kind` until the test lets it go, and
// then a moment longer, so the test's next attempt meets the hold and
// waits for it. 0 when all went as planned.
int hold(const std::string& path, LockKind kind, bool throughModule, Board& b) {
    std::unique_ptr<File> file;
    const Access access = kind == LockKind::exclusive ? Access::readWrite : Access::read;
    if (!fileSystem().open(path, OpenMode{access, false, Share::denyNone}, file).ok()) return 10;
    const Status s = throughModule ? lockWholeFile(*file, kind, {}) : file->lock(0, kWholeFile, kind);
    if (!s.ok()) return 11;
    b.holder = 1;
    if (!within([&] { return b.test.load() >= 1; })) return 12;
    std::this_thread::sleep_for(100ms);
    if (throughModule)
        unlockWholeFile(*file);
    else
        (void)file->unlock(0, kWholeFile);
    (void)file->close();
    return 0;
}

// The holder of a case, let go and waited for on every way out.
class OtherHolder {
public:
    OtherHolder(Where where, LockKind kind, const std::string& path, Board& b) : b_(b) {
        b.holder = 0;
        b.test = 0;
        const bool throughModule = where != Where::otherUserPlainLock;
        auto work = [&b, path, kind, throughModule] { return hold(path, kind, throughModule, b); };
        if (where == Where::otherApartment)
            thread_ = std::thread([this, work] { threadEnd_ = work(); });
        else
            child_ = forkChild([work] {
                Apartment::reset();
                return work();
            });
    }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    ~OtherHolder() { (void)end(); }
    // Lets it go; 0 when it held and gave back as planned.
    int end() {
        b_.test = 1;
        if (!thread_.joinable()) return child_.end();
        thread_.join();
        return threadEnd_;
    }

private:
    Board& b_;
    std::thread thread_;
    int threadEnd_ = -1;
    Child child_;
};

constexpr const char* kNotRead = "sie wurde nicht gelesen.";
constexpr const char* kNotSaved = "sie wurde nicht gespeichert und bleibt, wie sie war.";

class WholeFileWaits : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        board_ = sharedBoard<Board>();
        ASSERT_NE(board_, nullptr);
        put(kName, "Inhalt");
    }
    void TearDown() override {
        unshare(board_);
        FsTest::TearDown();
    }
    static constexpr const char* kName = "ANGEBOT.TXT";
    Board* board_ = nullptr;
};

// Reader and saver, each kept out by another user and by this program's
// own other work. One file for all cases, this program's holds first: a
// hold given back must leave no trace that would blame this program for a
// later hold of another user.
TEST_F(WholeFileWaits, ARefusalNamesTheFileAndItsHolderAndAHoldLetGoInTimeIsWaitedOut) {
    struct Case {
        const char* name;
        Where where;
        LockKind held;
        LockKind asked;
        const char* holderDoes;
    } const cases[] = {
        {"reader, this program saves", Where::otherApartment, LockKind::exclusive, LockKind::shared,
         "von diesem Programm selbst (bei einer anderen Arbeit, etwa in einem anderen Fenster) gespeichert oder "
         "geändert"},
        {"saver, this program reads", Where::otherApartment, LockKind::shared, LockKind::exclusive,
         "von diesem Programm selbst (bei einer anderen Arbeit, etwa in einem anderen Fenster) gelesen"},
        {"saver, this program saves", Where::otherApartment, LockKind::exclusive, LockKind::exclusive,
         "von diesem Programm selbst (bei einer anderen Arbeit, etwa in einem anderen Fenster) gespeichert oder "
         "geändert"},
        {"reader, another user saves", Where::otherUser, LockKind::exclusive, LockKind::shared,
         "von einem anderen Benutzer gespeichert oder geändert"},
        {"saver, another user reads", Where::otherUserPlainLock, LockKind::shared, LockKind::exclusive,
         "von einem anderen Benutzer gelesen"},
        {"saver, another user saves", Where::otherUserPlainLock, LockKind::exclusive, LockKind::exclusive,
         "von einem anderen Benutzer gespeichert oder geändert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool reader = c.asked == LockKind::shared;
        // A reader asks for the 10 s of a whole-file read, a saver for the
        // least; the test's bound cuts both.
        const std::chrono::milliseconds wait = reader ? 10s : 0ms;
        OtherHolder other(c.where, c.held, at(kName), *board_);
        ASSERT_TRUE(within([&] { return board_->holder.load() == 1; })) << "the holder never held the file";
        auto mine = mustOpen(kName, reader ? Access::read : Access::readWrite);
        ASSERT_NE(mine, nullptr);

        Status s;
        {
            const ShortHoldWait shortWait(200ms);
            s = lockWholeFile(*mine, c.asked, wait);
        }
        EXPECT_EQ(s.code, err::kPermissionDenied);
        EXPECT_TRUE(s.described);
        EXPECT_EQ(s.detail, "Die Datei \"" + at(kName) + "\" wird gerade " + c.holderDoes +
                                " und war nach 0,2 Sekunden noch nicht frei; " + (reader ? kNotRead : kNotSaved) +
                                " Bitte versuchen Sie es gleich noch einmal.");

        // Let go while the next attempt waits: it gets the lock.
        board_->test = 1;
        s = lockWholeFile(*mine, c.asked, wait);
        EXPECT_TRUE(s.ok()) << s.code << " " << s.detail;
        if (s.ok()) unlockWholeFile(*mine);
        EXPECT_EQ(other.end(), 0) << "10: not opened, 11: not locked, 12: never let go";
    }
}

// A forked child inherits its parent's record of holds, but not the holds:
// kept out by its parent, it blames another user, not itself.
TEST_F(WholeFileWaits, AForkedChildNeverTakesItsParentsHoldsForItsOwn) {
    auto mine = mustOpen(kName, Access::read);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(lockWholeFile(*mine, LockKind::shared, {}).ok());
    const std::string told = toldByChild([&](std::string& seen) {
        std::unique_ptr<File> file;
        if (!fileSystem().open(at(kName), OpenMode{Access::readWrite, false, Share::denyNone}, file).ok()) return 10;
        const ShortHoldWait shortWait(200ms);
        seen = lockWholeFile(*file, LockKind::exclusive, {}).detail;
        return 0;
    });
    unlockWholeFile(*mine);
    EXPECT_NE(told.find("wird gerade von einem anderen Benutzer gelesen"), std::string::npos) << told;
}

// What is no wait run out is not put in the user's words.
TEST_F(WholeFileWaits, OtherFailuresOfTheLockPassAsTheyAre) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<File>()> file;
        LockKind kind;
        int32_t code;
    } const cases[] = {
        {"a closed file",
         [&] {
             auto f = mustOpen(kName);
             (void)f->close();
             return f;
         },
         LockKind::shared, err::kBadFileNumber},
        {"a saver's lock on a file open for reading", [&] { return mustOpen(kName, Access::read); },
         LockKind::exclusive, err::kPathFileAccess},
        // Refused at once by the file's own lock, which nothing will end.
        {"a file holding a record lock of its own",
         [&] {
             auto f = mustOpen(kName);
             EXPECT_TRUE(f->lock(0, 1).ok());
             return f;
         },
         LockKind::exclusive, err::kPermissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = c.file();
        ASSERT_NE(file, nullptr);
        const Status s = lockWholeFile(*file, c.kind, {});
        EXPECT_EQ(s.code, c.code);
        EXPECT_FALSE(s.described) << s.detail;
    }
}

}  // namespace
}  // namespace bau::test
