// The billing run beside another user of the project's files, and after an
// input/output failure in its middle.

#include "tests/quantities/measurement_fixture.h"

#include "base/host_form.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/fs/forwarding.h"
#include "records/chain_lock.h"
#include "tests/helpers/peer_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace bau::test {

namespace {

namespace P = layout::LVSatz;

// Records the byte ranges written into files whose name ends in ".PAV".
class WriteRecorder final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = target().open(path, mode, file);
        if (s.ok() && path.ends_with(".PAV")) file = std::make_unique<Recorded>(std::move(file), writes);
        return s;
    }
    std::vector<std::pair<int64_t, std::size_t>> writes;

private:
    class Recorded final : public ForwardingFile {
    public:
        Recorded(std::unique_ptr<File> target, std::vector<std::pair<int64_t, std::size_t>>& writes)
            : ForwardingFile(std::move(target)), writes_(writes) {}
        Status writeAt(int64_t offset, std::string_view data) override {
            writes_.emplace_back(offset, data.size());
            return ForwardingFile::writeAt(offset, data);
        }

    private:
        std::vector<std::pair<int64_t, std::size_t>>& writes_;
    };
};

class BillingSharedTest : public MeasurementTest {
protected:
    void TearDown() override {
        MDIMain().setProgressHook(nullptr);
        MeasurementTest::TearDown();
    }
    // Runs `während` when the run starts the step named by caption text `schritt`.
    static void waehrendSchritt(int32_t schritt, std::function<void()> waehrend) {
        const std::string beschriftung = textdienst().GetText(schritt);
        MDIMain().setProgressHook([=](int16_t aktion, int32_t, int32_t, const std::string& text) {
            if (aktion == 1 && text == beschriftung) waehrend();
        });
    }
};

TEST_F(BillingSharedTest, RunWhileAnotherUserHoldsTheSheetsChangesNothing) {
    positionen({"1"});
    blatt("S1", {{"1", 5}});
    PeerProcess peer("records_peer");
    const std::string offen = peer.ask("open 100 " + pfad("P.PAV"));
    ASSERT_EQ(offen.substr(0, 3), "ok ");
    ASSERT_NE(offen, "ok 0");
    const std::string vorher = bytes("P.PLV") + bytes("P.PAV") + bytes("P.PAF");
    laufen();
    EXPECT_EQ(bytes("P.PLV") + bytes("P.PAV") + bytes("P.PAF"), vorher);
    bool gemeldet = false;
    for (const auto& d : dialogs_->messageBoxes()) gemeldet |= d.style == 16 && d.text.find("P.PAV") != std::string::npos;
    EXPECT_TRUE(gemeldet);
    peer.ask("close " + offen.substr(3));
    rechnen();
    EXPECT_EQ(ArM("1"), 5);
}

// The lock test proves that ".PAV" can be written without writing to it:
// the passwords' record 2 is never written back, so another user's change
// of a password during the test survives. Only sheets whose selection
// fields were out of range are written.
TEST_F(BillingSharedTest, LockTestWritesNothing) {
    positionen({"1"});
    blatt("S1", {{"1", 5}});
    blatt("S2", {{"1", 1}});
    Record s2 = blattSatz(12);
    s2.setInt16(layout::ABVSatz::Fi.pos, -3);
    schreiben("P.PAV", 12, 128, s2);
    auto recorder = std::make_shared<WriteRecorder>(currentFileSystem());
    setFileSystem(recorder);
    rechnen();
    setFileSystem(nullptr);
    ASSERT_EQ(recorder->writes.size(), 1u);
    EXPECT_EQ(recorder->writes[0].first / 128, 11);  // record 12
    EXPECT_EQ(ArM("1"), 6);
}

// Another user changes a position's text, and inserts a position in front,
// while the run gathers its sums: both survive, and the sums reach the
// positions by their numbers.
TEST_F(BillingSharedTest, ChangesOfOtherUsersDuringTheRunSurvive) {
    positionen({"1", "2"});
    blatt("S1", {{"1", 5}, {"2", 7}});
    PeerProcess peer("records_peer");
    waehrendSchritt(14200, [&] {
        const std::string offen = peer.ask("open 100 " + pfad("P.PLV"));
        ASSERT_NE(offen, "ok 0");
        EXPECT_EQ(peer.ask("writebyte " + offen.substr(3) + " 42 384 21 43 Neuer Text"), "ok");
        peer.ask("close " + offen.substr(3));
        positionen({"0"});
    });
    rechnen();
    EXPECT_EQ(Trim(position("2")->text(P::KTx)), "Neuer Text");
    EXPECT_EQ(ArM("0"), 0);
    EXPECT_EQ(ArM("1"), 5);
    EXPECT_EQ(ArM("2"), 7);
}

// A user reading a sheet's rows while the run bills them reads them all
// as before the run or all billed: the run writes a sheet's rows in one
// writer's turn of ".PAF", after that user's read.
TEST_F(BillingSharedTest, ASheetsRowsAreBilledInOneTurnAfterTheReaderInside) {
    positionen({"1", "2"});
    blatt("S1", {{"1", 5}, {"2", 7}, {"1", 1}});
    const std::string vorher = bytes("P.PAF");
    std::unique_ptr<File> leser;
    ASSERT_TRUE(fileSystem().open(pfad("P.PAF"), OpenMode{Access::read}, leser).ok());
    ASSERT_TRUE(leser->lock(0, chain::kChainPending, LockKind::shared).ok());
    std::string waehrendDesLesens;
    std::thread anderer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        waehrendDesLesens = bytes("P.PAF");
        EXPECT_TRUE(leser->unlock(0, chain::kChainPending).ok());
    });
    rechnen();
    anderer.join();
    EXPECT_EQ(waehrendDesLesens, vorher) << "no row written while the reader was inside";
    EXPECT_NE(bytes("P.PAF"), vorher);
    EXPECT_EQ(ArM("1"), 6);
    EXPECT_EQ(ArM("2"), 7);
}

// A failed write at any point of the run leaves the project with its
// channels; a second run completes.
TEST_F(BillingSharedTest, FailureInTheRunGivesTheChannelsBack) {
    positionen({"1", "2"});
    blatt("S1", {{"1", 5}, {"2", 7}, {"1", 1}});
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    int getroffen = 0;
    for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE(n);
        faulty->failAt(FsCall::write, n);
        const int32_t fehler = raisedError([] { rechnen(); });
        const bool hit = faulty->faultsHit() > 0;
        faulty->disarm();
        if (!hit) break;
        getroffen += fehler != 0;
        const ProjektZustand& z = projektZustand();
        EXPECT_GT(z.PAVKan.nr, 0);
        EXPECT_GT(z.PAFKan.nr, 0);
        ABV abv;
        abv.MoveFirst();
        EXPECT_EQ(ABFZeilen().Anz, 3);
        rechnen();
        EXPECT_EQ(ArM("1"), 6);
        EXPECT_EQ(ArM("2"), 7);
    }
    EXPECT_GT(getroffen, 0);
    setFileSystem(nullptr);
}

}  // namespace

}  // namespace bau::test
