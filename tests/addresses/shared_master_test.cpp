// Two processes on one master: one edits an address again and again while
// the other inserts addresses before it. Every edit lands on its address,
// the new addresses stay untouched, and no two addresses share a chain.

#include "tests/addresses/address_fixture.h"

#include "core/automation_error.h"
#include "tests/support/forked.h"

#include <set>

namespace bau::test {
namespace {

namespace A = layout::ADRV3Satz;

using SharedMaster = AddressTest;

// A step that met the other process's lock on the master is tried again.
template <class F>
void retried(F&& step) {
    for (int attempt = 0;; ++attempt) {
        try {
            step();
            return;
        } catch (const AutomationError& e) {
            if (e.number() != 70 || attempt > 200) throw;
        }
    }
}

constexpr int kRounds = 12;

TEST_F(SharedMaster, EditsLandOnTheirAddressWhileOthersInsertBeforeIt) {
    addresses({"MITTE", "ZZZ"});
    const std::vector<int> exits = runForked(2, [](int who) {
        for (int i = 1; i <= kRounds; ++i) {
            if (who == 0) {
                retried([&] {
                    ADR_V3 a;
                    a.setKey("MITTE");
                    a.setNam1("Fassung " + std::to_string(i));
                    a.setAnm("Bemerkung " + std::to_string(i));
                    a.setAP_Nam1(1, "Person " + std::to_string(i));
                    a.setBrNr(1, "BR" + std::to_string(i));
                    a.DBPut();
                });
            } else {
                retried([&] {
                    ADR_V3 a;
                    std::string code = "A" + std::to_string(100 + i);
                    a.DBInsertKey(code);
                });
            }
        }
        return 0;
    });
    ASSERT_EQ(exits, (std::vector<int>{0, 0}));

    // Every address in order, the new ones blank.
    const std::vector<std::string> stored = codes();
    ASSERT_EQ(stored.size(), std::size_t(kRounds + 2));
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
    std::set<int32_t> heads;
    const std::string m = master();
    for (std::size_t r = 0; r < stored.size(); ++r) {
        const Record rec(m.substr((r + 2) * 896, 896));
        for (Field f : {A::zAnm, A::branchesHead, A::contactPersonsHead}) {
            const int32_t h = rec.int32(f.pos);
            if (stored[r] == "MITTE     ") {
                EXPECT_GT(h, 1);
                EXPECT_TRUE(heads.insert(h).second) << "a chain shared";
            } else {
                EXPECT_EQ(h, 0) << stored[r];
                EXPECT_EQ(rec.text(A::Nam1), std::string(40, ' ')) << stored[r];
            }
        }
    }

    ADR_V3 check;
    check.setKey("MITTE");
    const std::string last = std::to_string(kRounds);
    EXPECT_EQ(check.Nam1(), "Fassung " + last);
    EXPECT_EQ(check.Anm(), "Bemerkung " + last);
    EXPECT_EQ(check.AP_Nam1(1), "Person " + last);
    EXPECT_EQ(check.BrNr(1), "BR" + last + std::string(6 - 2 - last.size(), ' '));
    check.setKey("ZZZ");
    EXPECT_EQ(check.Nam1(), "");
    EXPECT_EQ(check.Anm(), "");
}

// An object opened before another user's inserts pushed the address past
// the count it read: the seek still finds it, and the save lands on it.
TEST_F(SharedMaster, SeekFindsAnAddressOthersInsertsPushedPastTheCountItRead) {
    addresses({"MITTE", "ZZZ"});
    ADR_V3 a;
    {
        ADR_V3 other;
        for (std::string code : {"A1", "A2", "A3"}) other.DBInsertKey(code);
    }
    a.setKey("MITTE");
    EXPECT_EQ(a.Key(), "MITTE");
    a.setNam1("Neu");
    a.DBPut();
    EXPECT_TRUE(reports_.empty());
    ADR_V3 check;
    check.setKey("MITTE");
    EXPECT_EQ(check.Nam1(), "Neu");
}

}  // namespace
}  // namespace bau::test
