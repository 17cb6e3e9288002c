// A bill whose header count is damaged: an insert refuses it before a byte
// moves, and a walk ends at the last position the file holds. Another
// user's delete between the count and the length is no damage.

#include "core/automation_error.h"
#include "core/status.h"
#include "project/prj.h"
#include "records/file_header.h"
#include "records/keyed_file.h"
#include "tests/lv/bill_moment.h"
#include "tests/lv/lv_fixture.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

namespace bau::test {
namespace {

namespace K = layout::DateiKopf;

class DamagedBillCount : public LVTest {
protected:
    void zaehlerSetzen(int32_t letzter) const {
        Record kopf = satz("P.PLV", 1, 384);
        kopf.setInt32(K::LetzterSatz.pos, letzter);
        schreiben("P.PLV", 1, 384, kopf);
    }
    int gemeldet(Long nr) const {
        int n = 0;
        for (const Meldung& m : meldungen_) n += m.nr == nr;
        return n;
    }
};

TEST_F(DamagedBillCount, AnInsertRefusesTheCountAndMovesNothing) {
    anlegen({"A", "B", "C"});
    struct Fall {
        const char* was;
        int32_t letzter;
    };
    const Fall faelle[] = {
        {"count inside the header area", 10},
        {"count 0", 0},
        {"count far beyond the file", 1000000},
    };
    for (const Fall& f : faelle) {
        zaehlerSetzen(f.letzter);
        const std::string vorher = bytes("P.PLV");
        LV lv;
        std::string nr = "AA";
        EXPECT_EQ(raisedError([&] { lv.DBInsertKey(nr); }), err::kInputPastEnd) << f.was;
        EXPECT_EQ(bytes("P.PLV"), vorher) << f.was << ": nothing moved, nothing grown";
    }
    zaehlerSetzen(43);
    EXPECT_EQ(nummern(), (std::vector<std::string>{"A", "B", "C"}));
}

// A power cut after an append may leave the count and the length on the
// disk and not the position's page: a last position of NUL bytes. No new
// number goes behind it and none is removed; the numbers stay found.
TEST_F(DamagedBillCount, ALastPositionWithoutItsNumberRefusesInsertsAndRemovals) {
    anlegen({"A", "B", "C"});
    std::ofstream(dir_.path() / "P.PLV", std::ios::binary | std::ios::app) << std::string(384, '\0');
    zaehlerSetzen(44);
    const std::string vorher = bytes("P.PLV");
    meldungen_.clear();
    LV lv;
    // A walk tells of it once; an unsorted bill, which takes no key, not.
    for (lv.MoveFirst(); !lv.Eof(); lv.MoveNext()) {
    }
    EXPECT_EQ(gemeldet(err::kInputPastEnd), 1);
    sortiertSetzen(0);
    LV unsortiert;
    unsortiert.MoveFirst();
    EXPECT_EQ(gemeldet(err::kInputPastEnd), 1);
    sortiertSetzen(-1);
    for (const char* nr : {"D", "AA", "C"}) {
        std::string n = nr;
        EXPECT_EQ(raisedError([&] { lv.DBInsertKey(n); }), err::kInputPastEnd) << nr;
    }
    lv.setKey("B");
    EXPECT_EQ(RTrim(lv.Key()), "B");
    EXPECT_EQ(raisedError([&] { lv.DBDelete(); }), err::kInputPastEnd);
    EXPECT_EQ(bytes("P.PLV"), vorher) << "nothing moved, nothing grown";
    for (const char* nr : {"A", "B", "C"}) {
        std::string n = nr;
        int32_t anz = 0;
        EXPECT_EQ(DB_FindPosNr(n, projektZustand().PLVKan, anz), 40 + (nr[0] - 'A' + 1)) << nr;
    }
}

// Power cuts that kept a later append's page and not an earlier one's:
// positions of NUL bytes among the others, one of them before the last.
// The lookup and the sorted insert look past them, so every number is
// found, none goes in twice and the numbers stay in order; told once.
TEST_F(DamagedBillCount, PositionsWithoutTheirNumbersAmongTheOthersAreLookedPast) {
    std::vector<std::string> alle;
    {
        LV lv;
        for (int i = 1; i <= 400; ++i) {
            char nr[8];
            std::snprintf(nr, sizeof nr, "N%04d", 10 * i);
            std::string n = nr;
            lv.DBInsertKey(n);
            alle.push_back(nr);
        }
    }
    const std::set<std::string> verloren = {"N2000", "N3990"};
    for (int32_t r : {240, 439}) schreiben("P.PLV", r, 384, Record(std::string(384, '\0')));
    meldungen_.clear();
    auto findet = [](const std::string& nr) {
        std::string n = nr;
        int32_t anz = 0;
        return DB_FindPosNr(n, projektZustand().PLVKan, anz);
    };
    for (std::size_t i = 0; i < alle.size(); ++i)
        EXPECT_EQ(findet(alle[i]), verloren.count(alle[i]) ? 0 : 41 + int32_t(i)) << alle[i];
    ASSERT_EQ(gemeldet(err::kInputPastEnd), 1);
    for (const Meldung& m : meldungen_) {
        if (m.nr != err::kInputPastEnd) continue;
        EXPECT_NE(m.text.find("P.PLV"), std::string::npos) << m.text;
        EXPECT_TRUE(m.text.find(" Satz 240 ") != std::string::npos || m.text.find(" Satz 439 ") != std::string::npos)
            << m.text;
    }

    LV lv;
    const std::string vorher = bytes("P.PLV");
    for (const char* nr : {"N4000", "N3980", "N2010", "N1990"}) {
        std::string n = nr;
        lv.DBInsertKey(n);
        EXPECT_EQ(lv.Rec(), 0) << nr << " is there";
    }
    EXPECT_EQ(bytes("P.PLV"), vorher) << "nothing moved";
    for (const char* nr : {"N3995", "N2000", "N3990", "N0015", "Z"}) {
        std::string n = nr;
        lv.DBInsertKey(n);
        EXPECT_NE(lv.Rec(), 0) << nr;
        alle.push_back(nr);
    }
    std::vector<std::string> gespeichert;
    for (const std::string& n : nummern())
        if (n.find_first_not_of('\0') != std::string::npos) gespeichert.push_back(n);
    EXPECT_TRUE(std::is_sorted(gespeichert.begin(), gespeichert.end()));
    EXPECT_EQ(std::set<std::string>(gespeichert.begin(), gespeichert.end()).size(), gespeichert.size()) << "none twice";
    EXPECT_EQ(gespeichert.size(), alle.size() - verloren.size()) << "the lost ones were in the list twice";
    for (const std::string& n : alle) EXPECT_GT(findet(n), 0) << n;
}

TEST_F(DamagedBillCount, AWalkEndsAtTheLastPositionTheFileHolds) {
    anlegen({"A", "B", "C"});
    zaehlerSetzen(1000000);
    meldungen_.clear();
    LV lv;
    std::vector<std::string> gesehen;
    int schritte = 0;
    for (lv.MoveFirst(); !lv.Eof() && schritte < 10; lv.MoveNext(), ++schritte) gesehen.push_back(RTrim(lv.Key()));
    EXPECT_EQ(gesehen, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(lv.Eof());
    EXPECT_EQ(lv.Anz(), 3);
    // The damage reaches the client once, not at every move.
    EXPECT_EQ(gemeldet(err::kInputPastEnd), 1);
}

TEST_F(DamagedBillCount, AnotherUsersDeleteBetweenTheCountAndTheLengthIsNoDamage) {
    anlegen({"A", "B", "C"});
    auto twin = std::make_shared<BillMoment>(currentFileSystem());
    setFileSystem(twin);
    prj_.reset();
    oeffnen();
    meldungen_.clear();
    LV lv;
    // Between the count the move read and the length it compares it with.
    twin->arm(BillMoment::Call::length, 1, [&] {
        const int deleted = runForked([&] {
            PRJ prj;
            std::string name = pfad("P");
            if (prj.DBOpen(name) != Variant(int16_t(-1))) return 1;
            LV other;
            other.setKey("A");
            other.DBDelete();
            return other.Rec() == 1 ? 0 : 2;
        });
        EXPECT_EQ(deleted, 0);
    });
    lv.MoveFirst();
    ASSERT_TRUE(twin->fired());
    EXPECT_EQ(gemeldet(err::kInputPastEnd), 0);
    EXPECT_EQ(RTrim(lv.Key()), "B");
    EXPECT_EQ(lv.Anz(), 2);
    EXPECT_EQ(nummern(), (std::vector<std::string>{"B", "C"}));
}

}  // namespace
}  // namespace bau::test
