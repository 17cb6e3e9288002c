// Another user's hold of the bill is waited out: an insert by key that
// meets an open's shared hold of ".PLV" (for as long as an open takes on a
// network drive) completes once the hold is gone, and only a hold that
// outlasts the bound refuses it, as a file that cannot be reached: 70 where
// the routine raises, the input/output error dialog where it offers one.

#include "core/automation_error.h"
#include "platform/fs/forwarding.h"
#include "platform/fs/share_modes.h"
#include "records/field_access.h"
#include "records/record_window.h"
#include "tests/helpers/peer_process.h"
#include "tests/lv/lv_fixture.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <thread>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A network drive: every open costs a few round trips, every read and lock
// one.
class SlowFile final : public ForwardingFile {
public:
    using ForwardingFile::ForwardingFile;
    Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override {
        std::this_thread::sleep_for(milliseconds(1));
        return ForwardingFile::readAt(offset, buf, got);
    }
    Status lock(int64_t offset, int64_t length, LockKind kind, milliseconds wait) override {
        std::this_thread::sleep_for(milliseconds(1));
        return ForwardingFile::lock(offset, length, kind, wait);
    }
};

class SlowDrive final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        std::this_thread::sleep_for(milliseconds(20));
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<SlowFile>(std::move(file));
        return s;
    }
};

// The i-th number of a run: scattered over the bill, so that inserts shift
// records, and never twice.
std::string nummer(char vorn, int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%04d", vorn, (i * 7919) % 10000);
    return text;
}

class HoldWaits : public LVTest {
protected:
    std::string projekt() const { return pfad("P"); }
    std::string marke(char vorn) const { return pfad(std::string("fertig") + vorn); }
    std::string bereit(char vorn) const { return pfad(std::string("bereit") + vorn); }
    // The opener starts once the other user inserts (a slow machine may
    // take a while to open the project there).
    void abwarten(char vorn) const {
        const auto bis = Clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(bereit(vorn)) && Clock::now() < bis)
            std::this_thread::sleep_for(milliseconds(1));
    }

    // Another user inserts numbers `vorn`... every 2 ms until the opener is
    // done. The exit code: how many inserts were refused (at most 99); 100
    // when `mussWarten` and no insert ever met a hold.
    int einfuegen(char vorn, bool mussWarten) const {
        PRJ prj;
        std::string name = projekt();
        if (prj.DBOpen(name) != Variant(int16_t(-1))) return 98;
        LV lv;
        int verweigert = 0;
        Clock::duration laengste{};
        const auto bis = Clock::now() + std::chrono::seconds(20);
        for (int i = 0; !std::filesystem::exists(marke(vorn)) && Clock::now() < bis; ++i) {
            std::string nr = nummer(vorn, i);
            const auto start = Clock::now();
            try {
                lv.DBInsertKey(nr);
                if (lv.Rec() == 0) ++verweigert;
            } catch (const AutomationError& e) {
                std::fprintf(stderr, "%s refused: %d %s\n", nr.c_str(), e.number(), e.what());
                ++verweigert;
            }
            laengste = std::max(laengste, Clock::now() - start);
            if (i == 0) std::ofstream{bereit(vorn)};
            std::this_thread::sleep_for(milliseconds(2));
        }
        if (verweigert > 0) return std::min(verweigert, 99);
        return mussWarten && laengste < milliseconds(150) ? 100 : 0;
    }
};

TEST_F(HoldWaits, InsertsByKeyWaitOutAnotherUsersOpenOfTheProject) {
    anlegen({"A", "M", "Z"});
    struct Opener {
        const char* what;
        char vorn;
        bool mussWarten;  // the inserts must meet the hold
        std::function<bool(const std::string& projekt)> run;
    };
    const Opener openers[] = {
        // The hold an open takes while it reads the project's values, kept
        // as long as an open of the whole file set takes on a network drive.
        {"a hold of 300 ms", 'H', true,
         [](const std::string& projekt) {
             PRJ prj;
             std::string name = projekt;
             if (prj.DBOpen(name) != Variant(int16_t(-1))) return false;
             for (int runde = 0; runde < 3; ++runde) {
                 RangeHold hold;
                 if (!hold.takeWaiting(projektZustand().PLVKan, 0, kWholeFile, kChangeWait)) return false;
                 std::this_thread::sleep_for(milliseconds(300));
                 hold.release();
                 std::this_thread::sleep_for(milliseconds(30));
             }
             return true;
         }},
        // The open itself over a slow drive, again and again.
        {"opens over a slow drive", 'S', false,
         [](const std::string& projekt) {
             setFileSystem(std::make_shared<SlowDrive>(currentFileSystem()));
             const auto bis = Clock::now() + milliseconds(1000);
             while (Clock::now() < bis) {
                 PRJ prj;
                 std::string name = projekt;
                 if (prj.DBOpen(name) != Variant(int16_t(-1))) return false;
             }
             return true;
         }},
    };
    for (const Opener& o : openers) {
        const std::vector<int> codes = runForked(
            2,
            [&](int wer) {
                if (wer == 1) return einfuegen(o.vorn, o.mussWarten);
                abwarten(o.vorn);
                const bool ok = o.run(projekt());
                std::ofstream{marke(o.vorn)};
                return ok ? 0 : 1;
            });
        EXPECT_EQ(codes, (std::vector<int>{0, 0})) << o.what << ": opener, refused inserts";

        // Every insert is in the bill once, and the bill stays sorted.
        const std::vector<std::string> stehen = nummern();
        EXPECT_TRUE(std::is_sorted(stehen.begin(), stehen.end())) << o.what;
        EXPECT_EQ(std::set<std::string>(stehen.begin(), stehen.end()).size(), stehen.size()) << o.what;
        std::set<std::string> eingefuegt;
        for (const std::string& nr : stehen)
            if (nr[0] == o.vorn) eingefuegt.insert(nr);
        EXPECT_GE(eingefuegt.size(), 10u) << o.what;
        for (int i = 0; i < int(eingefuegt.size()); ++i)
            EXPECT_TRUE(eingefuegt.count(nummer(o.vorn, i))) << o.what << ": " << nummer(o.vorn, i) << " missing";
    }
}

// An open that hangs with the bill held (another process's shared hold of
// the whole ".PLV" that does not end): past the bound, the insert raises 70
// and the field write offers the input/output error dialog. Nothing is
// written.
TEST_F(HoldWaits, AHoldPastTheBoundRefusesAsAFileThatCannotBeReached) {
    anlegen({"A", "C"});
    const std::string vorher = bytes("P.PLV");
    PeerProcess haelt("fs_peer");
    ASSERT_EQ(haelt.ask("open rw none existing " + pfad("P.PLV")), "ok 1");
    ASSERT_EQ(haelt.ask("lock 1 0 " + std::to_string(kWholeFile) + " shared"), "ok");

    LV lv;
    std::string nr = "B";
    auto start = Clock::now();
    int32_t nummer = 0;
    std::string quelle;
    try {
        lv.DBInsertKey(nr);
    } catch (const AutomationError& e) {
        nummer = e.number();
        quelle = e.source();
    }
    auto gewartet = Clock::now() - start;
    EXPECT_EQ(nummer, 70);
    EXPECT_EQ(quelle, "LVPositionEinfuegen");
    EXPECT_GE(gewartet, share::kHoldWait);
    EXPECT_LT(gewartet, share::kHoldWait + milliseconds(1500));

    // The dialog's close box counts as Abbrechen.
    start = Clock::now();
    EXPECT_FALSE(DB_WriteByte(projektZustand().PLVKan, 41, 384, 21, 4, Variant("Text")));
    gewartet = Clock::now() - start;
    ASSERT_EQ(dialogs_->forms().size(), 1u);
    EXPECT_EQ(dialogs_->forms()[0].formName, "Error01Frm");
    EXPECT_GE(gewartet, share::kHoldWait);

    ASSERT_EQ(haelt.ask("unlock 1 0 " + std::to_string(kWholeFile)), "ok");
    EXPECT_EQ(bytes("P.PLV"), vorher);
}

}  // namespace
}  // namespace bau::test
