// The BAS table: actual hours written into the stored chain by number, so
// that a calculation run (here or in another process), another user's
// change and another project's files stay as they are.

#include "core/automation_error.h"
#include "quantities/controlling_bas.h"
#include "tests/quantities/controlling_fixture.h"
#include "tests/support/forked.h"

#include <poll.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace bau::test {
namespace {

class ControllingBasTest : public ControllingTest {
protected:
    void SetUp() override {
        ControllingTest::SetUp();
        Record l = resource('L', "L1");
        l.setDbl(layout::BMLSatz::KoA1.pos, 30);
        l.setInt16(layout::BMLSatz::Prod.pos, 1);
        insProjekt('L', l);
        position("01.01", 2, {{"LL1", 3, "12"}});
        ketteSchreiben(controlling::kBASEintraege, {{5, "Erdbau", 1, 2}, {15, "Maurer", 3, 4}, {20, "Polier"}});
    }
    // Creating an object and `DBOpen` read the settings again; the master
    // data stay those of the test.
    void stammdaten() { einstellungen().glStmPf = stamm_.folder(); }
    void rechnen() {
        CO_BAS b;
        stammdaten();
        int16_t basis = 0;
        std::string von, bis;
        b.Rechnen(basis, von, bis);
    }
};

TEST_F(ControllingBasTest, ActualHoursOfOneEntryChangeOnlyTheirBytes) {
    const std::vector<std::string> vorher = kette(controlling::kBASEintraege);
    CO_BAS b;
    b.setIstStunden(1);  // no current entry
    EXPECT_EQ(meldungen_, (std::vector<Meldung>{{99003, "CO_BAS:IstStunden", meldungen_.at(0).text}}));
    b.DBOpen();
    b.setRec(3);
    b.setIstStunden(7.5);
    b.DBPut();
    b.DBOpen();
    b.setRec(3);
    EXPECT_EQ(b.IstStunden(), 7.5);

    std::vector<std::string> erwartet = vorher;
    Record r(erwartet[2]);
    r.setDbl(CE::ist.pos, 7.5);
    erwartet[2] = r.bytes();
    EXPECT_EQ(kette(controlling::kBASEintraege), erwartet);
    EXPECT_EQ(meldungen_.size(), 1u);
}

// A run between the load and the write, in this process or in another:
// the run's targets and its placeholder stay, the actual hours are added.
TEST_F(ControllingBasTest, ARunBetweenLoadAndPutKeepsItsTargets) {
    for (bool zweiterProzess : {false, true}) {
        SCOPED_TRACE(zweiterProzess);
        ketteSchreiben(controlling::kBASEintraege, {{5, "Erdbau", 1, 2}, {15, "Maurer", 3, 4}, {20, "Polier"}});
        CO_BAS b;
        b.DBOpen();
        stammdaten();
        b.setRec(2);
        b.setIstStunden(9);
        if (zweiterProzess) {
            ASSERT_EQ(runForked([this] {
                          wiederOeffnen();
                          rechnen();
                          return 0;
                      }),
                      0);
        } else {
            int16_t basis = 0;
            std::string von, bis;
            b.Rechnen(basis, von, bis);
        }
        b.DBPut();
        const std::vector<std::string> k = kette(controlling::kBASEintraege);
        ASSERT_EQ(nummern(controlling::kBASEintraege), (std::vector<int16_t>{5, 12, 15, 20}));
        EXPECT_EQ(bez(k[1]), "???");
        EXPECT_GT(soll(k[1]), 0);
        EXPECT_EQ(soll(k[0]), 0);  // targets of the run, not of the load
        EXPECT_EQ(soll(k[2]), 0);
        EXPECT_EQ(ist(k[2]), 9);
        EXPECT_EQ(ist(k[0]), 2);
        for (const Meldung& m : meldungen_) ADD_FAILURE() << m.nr << " " << m.quelle << " " << m.text;
    }
}

// A table that belongs to another open writes nothing anywhere.
TEST_F(ControllingBasTest, ATableOfAnotherOpenWritesNothing) {
    struct Fall {
        const char* was;
        std::function<void()> zwischen;
    };
    const std::vector<Fall> faelle{
        {"the same project opened again", [this] { wiederOeffnen(); }},
        {"another project opened", [this] { (void)neuesProjektOeffnen("Q"); }},
        {"the project closed", [this] { (void)prj_->DBClose(); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        wiederOeffnen();
        const std::vector<std::string> vorher = kette(controlling::kBASEintraege);
        const std::string pk7 = bytes("P.PK7");
        CO_BAS b;
        b.DBOpen();
        b.MoveFirst();
        b.setIstStunden(99);
        f.zwischen();
        meldungen_.clear();
        b.DBPut();
        ASSERT_EQ(meldungen_.size(), 1u);
        EXPECT_EQ(meldungen_[0].nr, 99003);
        EXPECT_EQ(meldungen_[0].quelle, "CO_BAS:DBPut");
        EXPECT_EQ(bytes("P.PK7"), pk7);
        if (gibt("Q.PLV")) {
            EXPECT_EQ(satz("Q.PLV", 4, 384).int32(149), 0);
        }
        prj_ = neuesPRJ();
        wiederOeffnen();
        EXPECT_EQ(kette(controlling::kBASEintraege), vorher);
    }
    // Loaded while no project was open: the load fails, nothing to write.
    (void)prj_->DBClose();
    CO_BAS b;
    EXPECT_THROW(b.DBOpen(), AutomationError);
    wiederOeffnen();
    meldungen_.clear();
    b.DBPut();
    EXPECT_EQ(meldungen_.size(), 1u);
}

TEST_F(ControllingBasTest, AnEntryGoneMeanwhileIsReportedAndTheOthersWritten) {
    CO_BAS b;
    b.DBOpen();
    b.MoveFirst();
    b.setIstStunden(11);
    b.MoveNext();
    b.setIstStunden(22);
    ketteSchreiben(controlling::kBASEintraege, {{15, "Maurer", 3, 4}, {30, "Neu"}});  // another user
    b.DBPut();
    ASSERT_EQ(meldungen_.size(), 1u);
    EXPECT_EQ(meldungen_[0].quelle, "CO_BAS:DBPut");
    EXPECT_NE(meldungen_[0].text.find("5"), std::string::npos);
    const std::vector<std::string> k = kette(controlling::kBASEintraege);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(ist(k[0]), 22);
    EXPECT_EQ(nr(k[1]), 30);
}

// A chain longer than the table loads its first 10,000 entries with the
// chain reader's box, and a write keeps every stored entry.
TEST_F(ControllingBasTest, AChainLongerThanTheTableIsNeverCutShort) {
    std::vector<std::string> lang;
    for (int i = 1; i <= 10001; ++i) lang.push_back(eintragBytes({int16_t(i), "E"}));
    ketteSchreibenRoh(controlling::kBASEintraege, lang);
    CO_BAS b;
    b.DBOpen();
    EXPECT_EQ(b.Anz(), 10000);
    ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs_->messageBoxes()[0].text.substr(0, 4), "F003");
    b.MoveLast();
    b.setIstStunden(5);
    b.DBPut();
    const std::vector<std::string> k = kette(controlling::kBASEintraege);
    ASSERT_EQ(k.size(), 10001u);
    EXPECT_EQ(ist(k[9999]), 5);
    EXPECT_EQ(nr(k[10000]), 10001);
}

// A write waits while another process holds the controlling lock (here
// one that holds it for a while), then writes into the chain as stored.
TEST_F(ControllingBasTest, AWriteWaitsForTheControllingLock) {
    using namespace std::chrono;
    // The holder tells the writer when it holds the lock, however slowly it
    // came up.
    int gesperrt[2];
    ASSERT_EQ(::pipe(gesperrt), 0);
    const std::vector<int> ergebnisse = runForked(2, [this, &gesperrt](int wer) {
        wiederOeffnen();
        if (wer == 0) {
            controlling::KettenSperre sperre(projektZustand().PLVKan);
            if (!sperre.status().ok()) return 1;
            const int64_t seit = steady_clock::now().time_since_epoch().count();
            if (::write(gesperrt[1], &seit, sizeof seit) != sizeof seit) return 1;
            std::this_thread::sleep_for(milliseconds(600));
            return 0;
        }
        CO_BAS b;
        b.DBOpen();
        b.MoveFirst();
        b.setIstStunden(77);
        pollfd warten{gesperrt[0], POLLIN, 0};
        if (::poll(&warten, 1, 20000) != 1) return 3;
        // Timed from the moment the holder took the lock: on a loaded
        // machine this process may come here late in the holder's 600 ms.
        int64_t seit = 0;
        if (::read(gesperrt[0], &seit, sizeof seit) != sizeof seit) return 3;
        b.DBPut();
        const bool gewartet =
            steady_clock::now() - steady_clock::time_point(steady_clock::duration(seit)) >= milliseconds(600);
        if (!meldungen_.empty()) return 2;
        return gewartet ? 0 : 4;
    });
    ::close(gesperrt[0]);
    ::close(gesperrt[1]);
    EXPECT_EQ(ergebnisse, (std::vector<int>{0, 0}));
    EXPECT_EQ(ist(kette(controlling::kBASEintraege)[0]), 77);
}

}  // namespace
}  // namespace bau::test
