// Two users of one bill: one inserts positions while the other edits
// existing ones; two give positions apportionment records and texts at once.

#include "core/automation_error.h"
#include "project/lv_hooks.h"
#include "project/uml.h"
#include "records/chain_packers.h"
#include "tests/lv/bill_moment.h"
#include "tests/lv/lv_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <future>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace bau::test {
namespace {

namespace L = layout::LVSatz;
using Clock = std::chrono::steady_clock;

// Repeats a step that met the other user's lock (70).
template <class F>
bool wiederholt(F f, Clock::time_point bis) {
    // There is no pause between tries. The deadline is looked at only after a failure, so the step
    // runs at least once; any other error number ends the loop with false.
    for (;;) {
        try {
            f();
            return true;
        } catch (const AutomationError& e) {
            if (e.number() != 70 || Clock::now() > bis) return false;
        }
    }
}

// Three digits keep the order by character code equal to the order by number, as in "M007" before
// "M010".
std::string nummer(const char* vorn, int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%03d", vorn, i);
    return text;
}

// Users are child processes that open the project for themselves. They report through their exit
// code, where 9 means the open failed and the smaller codes name the step that went wrong in a
// test.
class SharedBill : public LVTest {
protected:
    // A user of its own: a fresh open of the project in the child.
    template <class F>
    static int alsNutzer(const std::string& projekt, F arbeit) {
        PRJ prj;
        std::string name = projekt;
        if (prj.DBOpen(name) != Variant(int16_t(-1))) return 9;
        return arbeit(Clock::now() + std::chrono::seconds(20));
    }
    std::string projekt() const { return pfad("P"); }
};

TEST_F(SharedBill, EditsLandOnTheirPositionsWhileAnotherUserInserts) {
    // 40 rounds over 8 old positions edit each one five times, with three writes a round.
    constexpr int kNeue = 120, kAlte = 8, kRunden = 40;
    LV lv;
    for (int i = 0; i < kAlte; ++i) {
        std::string nr = nummer("M", i);
        lv.DBInsertKey(nr);
    }
    const auto ergebnisse = runForked(2, [&](int wer) {
        return alsNutzer(projekt(), [&](Clock::time_point bis) {
            LV c;
            if (wer == 0) {
                // Numbers before, between and after the edited ones.
                std::vector<std::string> neue;
                // For i = 1 this gives "M001N1", which sorts between M001 and M002; the running i
                // keeps all 120 numbers distinct.
                for (int i = 0; i < kNeue; ++i)
                    neue.push_back(i % 3 == 0   ? nummer("A", i)
                                   : i % 3 == 1 ? nummer("M", i % kAlte) + "N" + std::to_string(i)
                                                : nummer("Z", i));
                // The fixed seed repeats the same insert order from run to run.
                std::shuffle(neue.begin(), neue.end(), std::mt19937(5));
                // The insert writes back into its argument, so each try takes a new copy;
                // otherwise a repeat could start from a changed number.
                for (std::string nr : neue)
                    if (!wiederholt([&] { std::string n = nr; c.DBInsertKey(n); }, bis)) return 2;
                return 0;
            }
            for (int runde = 0; runde < kRunden; ++runde) {
                const std::string nr = nummer("M", runde % kAlte);
                if (!wiederholt([&] { c.setKey(nr); }, bis) || RTrim(c.Key()) != nr) return 3;
                // Several writes from one move: the record number goes stale.
                for (int w = 0; w < 3; ++w) {
                    // The text begins with the position's own number, as in "M001:1.0", so the
                    // check at the end can tell which position a write was meant for.
                    c.setKTx(nr + ":" + std::to_string(runde) + "." + std::to_string(w));
                    if (!wiederholt([&] { c.DBPut(); }, bis)) return 4;
                    if (c.Rec() == 0) return 5;
                    // Gives the other user time to move the records between two writes.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            return 0;
        });
    });
    EXPECT_EQ(ergebnisse, (std::vector<int>{0, 0}));

    const std::vector<std::string> stehen = nummern();
    EXPECT_EQ(stehen.size(), std::size_t(kNeue + kAlte));
    EXPECT_TRUE(std::is_sorted(stehen.begin(), stehen.end()));
    EXPECT_EQ(std::set<std::string>(stehen.begin(), stehen.end()).size(), stehen.size());
    for (std::size_t i = 0; i < stehen.size(); ++i) {
        const Record r = position(int32_t(41 + i));
        const std::string ktx = RTrim(r.text(L::KTx));
        // The length test sets the old "M001" apart from the inserted "M001N1" and comes before
        // `stoi`, which thus sees only the digits of short numbers.
        const bool alt = stehen[i].size() == 4 && stehen[i][0] == 'M' && std::stoi(stehen[i].substr(1)) < kAlte;
        // An edit that hit the wrong record would show up here, either as another number's prefix
        // or as text on a position nobody edited.
        if (alt)
            EXPECT_EQ(ktx.substr(0, 5), stehen[i] + ":") << stehen[i];
        else
            EXPECT_EQ(ktx, "") << stehen[i];
    }
}

TEST_F(SharedBill, ALastPositionIsWrittenAndDeletedAfterAnotherUserDeletedOneBefore) {
    anlegen({"A", "B", "C", "D"});
    LV lv;
    lv.setKey("D");
    ASSERT_EQ(lv.Rec(), 4);
    // Another user removes a position in front: D moves down to the third.
    auto entfernen = [&](const char* nr) {
        return runForked([&] {
            return alsNutzer(projekt(), [&](Clock::time_point bis) {
                LV c;
                // Seek and delete are repeated together, so a try after a lock looks the number up
                // again instead of using an older record number.
                return wiederholt([&] { c.setKey(nr); c.DBDelete(); }, bis) ? 0 : 2;
            });
        });
    };
    ASSERT_EQ(entfernen("A"), 0);
    ASSERT_EQ(nummern(), (std::vector<std::string>{"B", "C", "D"}));
    meldungen_.clear();
    // The cursor was last placed when D was the fourth position, and the bill now holds three. The
    // write has to reach D at record 43 and correct `Rec()` to 3.
    lv.setKTx("neu");
    lv.DBPut();
    EXPECT_TRUE(meldungen_.empty());
    EXPECT_EQ(lv.Rec(), 3);
    EXPECT_EQ(RTrim(position(43).text(L::KTx)), "neu");

    ASSERT_EQ(entfernen("B"), 0);
    // D has moved again, to record 42. After its removal the cursor stands on C, the one position
    // left.
    lv.DBDelete();
    EXPECT_TRUE(meldungen_.empty());
    EXPECT_EQ(nummern(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(RTrim(lv.Key()), "C");
}

TEST_F(SharedBill, ASeekFindsItsPositionWhileAnotherUserInsertsBeforeIt) {
    anlegen({"M001", "M002", "Z001"});
    // Taken before the children start, so both stop at the same moment; the longer deadline from
    // `alsNutzer` is not used.
    const auto bis = Clock::now() + std::chrono::milliseconds(800);
    const auto ergebnisse = runForked(2, [&](int wer) {
        return alsNutzer(projekt(), [&](Clock::time_point) {
            LV c;
            for (int i = 0; Clock::now() < bis; ++i) {
                try {
                    if (wer == 0) {
                        // Inserts and deletes in front of the sought ones.
                        std::string nr = nummer("A", i % 50);
                        // A lock met here skips this number, since the catch below goes on with
                        // the next i.
                        c.DBInsertKey(nr);
                        if (i % 50 == 49)
                            for (int k = 0; k < 50; ++k) {
                                c.setKey(nummer("A", k));
                                // `Rec()` is 0 for a number whose insert was skipped, and there is
                                // nothing to delete then.
                                if (c.Rec() != 0) c.DBDelete();
                            }
                        continue;
                    }
                    for (const char* nr : {"M001", "M002", "Z001"}) {
                        c.setKey(nr);
                        if (RTrim(c.Key()) != nr) return 1;
                    }
                } catch (const AutomationError& e) {
                    // Meeting the other user's lock is expected here; any other error leaves the
                    // child.
                    if (e.number() != 70) throw;
                }
            }
            return 0;
        });
    });
    EXPECT_EQ(ergebnisse, (std::vector<int>{0, 0}));
}

// Another user holding the whole bill from now on for `dauer`, as an insert
// or a delete does while its records move (on a loaded machine longer than
// a read waits on its own): a second opener of the file, on a thread.
class FremderHalt {
public:
    // Returns only once the lock has been tried, so the access that triggered the hold runs into
    // it. The promise is moved into the thread, which is why the lambda is mutable.
    FremderHalt(const std::string& datei, std::chrono::milliseconds dauer) {
        std::promise<void> gesperrt;
        std::future<void> da = gesperrt.get_future();
        thread_ = std::thread([datei, dauer, gesperrt = std::move(gesperrt)]() mutable {
            std::unique_ptr<File> file;
            bool gehalten = false;
            if (fileSystem().open(datei, OpenMode{}, file).ok())
                (void)file->tryLock(0, kWholeFile, LockKind::exclusive, gehalten);
            // Signalled even when the lock was not obtained, because the constructor would
            // otherwise wait for ever.
            gesperrt.set_value();
            if (!gehalten) return;
            std::this_thread::sleep_for(dauer);
            (void)file->unlock(0, kWholeFile);
        });
        da.wait();
    }
    FremderHalt(const FremderHalt&) = delete;
    FremderHalt& operator=(const FremderHalt&) = delete;
    // Waits until the hold is over; destroying a thread that is still joinable would end the
    // process.
    ~FremderHalt() { thread_.join(); }

private:
    std::thread thread_;
};

// The open of the project and the seek after it, with another user taking
// the bill before each read or lock of the open in turn.
TEST_F(SharedBill, TheProjectOpensAndSeeksWhileAnotherUserHoldsTheBillForAMoment) {
    anlegen({"M001", "M002", "Z001"});
    prj_.reset();
    auto twin = std::make_shared<BillMoment>(currentFileSystem());
    setFileSystem(twin);
    // Pass n puts the hold before the n-th access of the open. The loop ends with the first n that
    // the open no longer reaches, so the last pass runs without a hold; 500 is only an upper
    // bound.
    for (int n = 1; n < 500; ++n) {
        std::optional<FremderHalt> halt;
        twin->arm(BillMoment::Call::access, n,
                  [&] { halt.emplace(pfad("P.PLV"), std::chrono::milliseconds(100)); });
        meldungen_.clear();
        std::unique_ptr<PRJ> prj = neuesPRJ();
        std::string name = "P";
        Variant offen;
        const int32_t fehler = raisedError([&] { offen = ProjectTest::oeffnen(*prj, name); });
        // Disarmed before `halt` goes away, because the armed callback refers to it. The reset
        // then joins the thread, so the seek below starts after the hold has ended.
        twin->disarm();
        halt.reset();
        EXPECT_EQ(fehler, 0) << "hold before access " << n;
        EXPECT_EQ(offen, Variant(int16_t(-1))) << "hold before access " << n;
        EXPECT_TRUE(meldungen_.empty()) << "hold before access " << n;
        LV lv;
        lv.setKey("M001");
        EXPECT_EQ(RTrim(lv.Key()), "M001") << "hold before access " << n;
        if (!twin->fired()) break;
    }
}

TEST_F(SharedBill, ApportionmentRecordsAndChainBlocksNeverShareANumber) {
    constexpr int kJe = 15;
    LV lv;
    for (const char* vorn : {"A", "B"})
        for (int i = 0; i < kJe; ++i) {
            std::string nr = nummer(vorn, i);
            lv.DBInsertKey(nr);
        }
    const auto ergebnisse = runForked(2, [&](int wer) {
        return alsNutzer(projekt(), [&](Clock::time_point bis) {
            // Each sheet saved is a chain of three blocks in ".PK7".
            LVHooks hooks;
            // One sheet line is reported, and the second hook stores 300 characters as the sheet
            // and hands back the first block's number, which the position keeps in `sheetHead`.
            hooks.k7ZeilenAnzahl = [] { return int16_t(1); };
            hooks.k7RechnenUndSpeichern = [](int32_t& kopf) {
                ProjektZustand& p = projektZustand();
                std::vector<int32_t> liste(10, 0);
                std::string blatt(300, 'k');
                (void)DB_FolgeText(2, 102, "K", " " + LVSatz().text(L::PNr), p.PK7Kan, p.PK7Ind, liste, blatt, 32);
                kopf = liste[1];
            };
            setLVHooks(hooks);
            LV c;
            UML u;
            for (int i = 0; i < kJe; ++i) {
                const std::string nr = nummer(wer == 0 ? "A" : "B", i);
                bool ok = wiederholt(
                    [&] {
                        // The whole sequence is repeated after a lock, so the text and the
                        // quantity are set anew after each seek.
                        c.setKey(nr);
                        c.setLTxt(std::string(250, char('a' + i)));
                        u.setMg(i + 0.5);
                        c.DBPut();
                    },
                    bis);
                if (!ok) return 2;
            }
            return 0;
        });
    });
    EXPECT_EQ(ergebnisse, (std::vector<int>{0, 0}));

    std::set<int32_t> umlNummern, bloecke;
    ProjektZustand& z = projektZustand();
    // The two users' 15 positions each fill records 41 to 70.
    for (int32_t r = 41; r < 41 + 2 * kJe; ++r) {
        const Record p = position(r);
        const int32_t u = p.int32(L::umlNumber.pos);
        ASSERT_GT(u, 1);
        EXPECT_TRUE(umlNummern.insert(u).second) << u;
        const Record satz = this->satz("P.PK7", u, 128);
        // "U" and the 14-character number make up the 15 characters, which shows that the record
        // still belongs to this position and was not overwritten by the other user's.
        EXPECT_EQ(satz.text(11, 15), "U" + p.text(L::PNr));
        std::vector<int32_t> liste(1002, 0);
        liste[1] = p.int32(L::longTextHead.pos);
        std::string text;
        ASSERT_EQ(DB_FolgeText(1, 103, "L", p.text(L::PNr), z.PLTKan, z.PLTInd, liste, text, 32),
                  ChainResult::Complete);
        EXPECT_EQ(text.size(), 250u);
        std::vector<int32_t> blatt(10, 0);
        // Only the head is set before the read; the call fills in the numbers of the following
        // blocks, which the loop below collects up to the first 0.
        blatt[1] = p.int32(L::sheetHead.pos);
        ASSERT_EQ(DB_FolgeText(1, 102, "K", " " + p.text(L::PNr), z.PK7Kan, z.PK7Ind, blatt, text, 32),
                  ChainResult::Complete);
        EXPECT_EQ(text, std::string(300, 'k'));
        for (std::size_t i = 1; i < blatt.size() && blatt[i] > 0; ++i)
            EXPECT_TRUE(bloecke.insert(blatt[i]).second) << blatt[i];
    }
    for (int32_t u : umlNummern) EXPECT_EQ(bloecke.count(u), 0u) << u;
    // 30 sheets of three blocks give 90 different numbers; a block shared by two sheets would
    // already have failed at the insert into the set.
    EXPECT_EQ(bloecke.size(), std::size_t(2 * kJe * 3));
    std::vector<int32_t> neu;
    std::vector<std::string> chunks{"", std::string(117, 'w')};
    ASSERT_TRUE(kopfGilt(pk7KetteSchreiben(z.PK7Kan, z.PK7Ind, "W", chunks, neu)));
    EXPECT_EQ(umlNummern.count(neu[1]), 0u);
    // A further chain must take the number right behind the highest apportionment record, so that
    // record has to be the last number given out in ".PK7" so far.
    EXPECT_EQ(neu[1], *umlNummern.rbegin() + 1);
}

}  // namespace
}  // namespace bau::test
