// Two processes on one master: one edits an address again and again while
// the other inserts addresses before it. Every edit lands on its address,
// the new addresses stay untouched, and no two addresses share a chain.

#include "tests/addresses/address_fixture.h"

#include "base/strings.h"
#include "core/automation_error.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

namespace bau::test {
namespace {

namespace A = layout::ADRV3Satz;

using SharedMaster = AddressTest;

// A step that met the other process's lock on the master is tried again.
template <class F>
void retried(F&& step) {
    // Runs the step again from its beginning after each refusal, so a step must build its own
    // objects and strings and bear being half done before.
    for (int attempt = 0;; ++attempt) {
        try {
            step();
            return;
        } catch (const AutomationError& e) {
            // Any other error goes on to the caller at once. Error 70 does so too when attempt 201
            // fails, so a lock that is not released ends the test instead of hanging it.
            if (e.number() != 70 || attempt > 200) throw;
        }
    }
}

constexpr int kRounds = 12;

TEST_F(SharedMaster, EditsLandOnTheirAddressWhileOthersInsertBeforeIt) {
    addresses({"MITTE", "ZZZ"});
    // The processes share no memory, so what they find comes back as exit codes, and the stored
    // results are checked after both have ended.
    const std::vector<int> exits = runForked(2, [](int who) {
        for (int i = 1; i <= kRounds; ++i) {
            if (who == 0) {
                retried([&] {
                    // A new object for each try, so nothing set before a refusal is carried into
                    // the next.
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
                    // A101 to A112 all sort before MITTE, so each insert moves it up one record,
                    // from 3 to 15 in the end, while the other process is editing it.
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
    // Collects the chain heads of MITTE. An insert that finds the number already there means that
    // two chains start at the same block.
    std::set<int32_t> heads;
    const std::string m = master();
    for (std::size_t r = 0; r < stored.size(); ++r) {
        // The two header records come first, so the address at index 0 starts at byte 2 × 896 =
        // 1792.
        const Record rec(m.substr((r + 2) * 896, 896));
        for (Field f : {A::zAnm, A::branchesHead, A::contactPersonsHead}) {
            const int32_t h = rec.int32(f.pos);
            if (stored[r] == "MITTE     ") {
                EXPECT_GT(h, 1);
                EXPECT_TRUE(heads.insert(h).second) << "a chain shared";
            } else {
                // A save that went to the record number MITTE had before an insert would leave its
                // heads or its name on one of these addresses.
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
    // Branch numbers keep their width of six: "BR12" is followed by two blanks.
    EXPECT_EQ(check.BrNr(1), "BR" + last + std::string(6 - 2 - last.size(), ' '));
    check.setKey("ZZZ");
    EXPECT_EQ(check.Nam1(), "");
    EXPECT_EQ(check.Anm(), "");
}

// While another process inserts and deletes an address in front of all,
// again and again, `check` runs on an engine of its own until the time is
// up; its first nonzero answer (a wrong record) ends the run.
int againstShifts(const std::function<int(ADRV3Cls&)>& check) {
    // Fixed before the processes start, so both stop at the same moment and the check does not run
    // on without shifts.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    const std::vector<int> exits = runForked(2, [&](int who) {
        // Each process opens an engine of its own, so neither knows of the other's changes except
        // through the files.
        ADRV3Cls e;
        e.OpenADR(101);
        while (std::chrono::steady_clock::now() < until) {
            int answer = 0;
            retried([&] {
                if (who == 1) {
                    answer = check(e);
                    return;
                }
                std::string front = "AAA";
                int32_t hint = 3;
                // NewADR gives 0 when AAA is already there, and then it is deleted, so the rounds
                // insert and delete in turn. AAA sorts first, so its record is 3.
                if (e.NewADR(front) == 0) (void)e.deleteByKey(front, hint);
            });
            if (answer != 0) return answer;
        }
        return 0;
    });
    // Adding 100 keeps a failure of the shifting process apart from the answers 1, 2 and 3 of the
    // checks.
    return exits[0] != 0 ? 100 + exits[0] : exits[1];
}

// Pads a match code to the ten characters it has in the file. `c` must not be longer, or the
// unsigned subtraction would wrap.
std::string code(const std::string& c) { return c + std::string(10 - c.size(), ' '); }

TEST_F(SharedMaster, ReadsByCodeGetTheirAddressWhileAnotherUserShiftsTheMaster) {
    {
        auto e = engine();
        for (auto [c, name] : {std::pair{"LANG", "Lang"}, {"M", "Meier"}, {"ZORN", "Zorn"}}) {
            std::string nr = c;
            int32_t at = e->NewADR(nr);
            ASSERT_GT(at, 0);
            // NewADR returns the record number, and the record is loaded before the name is set,
            // so that PutADR writes the address just inserted.
            e->GetADR(at);
            e->setNam1(name);
            e->PutADR();
        }
        // Closed before the two processes start with engines of their own.
        e->CloseADR();
    }
    // The unlock writes the stored address back without its lock flag.
    EXPECT_EQ(againstShifts([](ADRV3Cls& e) {
                  e.GetIndexADR();
                  std::string m = "M";
                  int32_t r = e.SucheADR(m, 0);
                  if (r == 0) return 0;  // looked while the master moved
                  e.GetADR(r);
                  // The master can move between the search and the read, so another address here
                  // is no failure. Only from the moment M is loaded must it stay M.
                  if (e.Nr() != "M") return 0;
                  // Many unlocks in a row give the other process time to shift the records between
                  // them. Each one must leave M with its own name, not that of a neighbour.
                  for (int i = 0; i < 20; ++i) {
                      e.UnLockADR();
                      if (e.Nr() != "M" || Trim(e.Nam1()) != "Meier") return 1;
                  }
                  return 0;
              }),
              0);
    // The names of a further address.
    EXPECT_EQ(againstShifts([](ADRV3Cls& e) {
                  std::vector<std::string> names;
                  e.GetIndexADR();
                  e.wAdrBez(code("M"), names);
                  // Fewer than two names means the code was not found during a shift and is let
                  // pass. A name that is found must be the right one.
                  return names.size() < 2 || Trim(names[1]) == "Meier" ? 0 : 2;
              }),
              0);
    // A copy takes the fields of its source.
    EXPECT_EQ(againstShifts([](ADRV3Cls& e) {
                  std::string from = "M", to = "ZORN";
                  try {
                      e.CopyADR(from, to);
                  } catch (const AutomationError& x) {
                      // Not found while the master moved under the search.
                      if (x.number() == err::kBadRecordNumber) return 0;
                      // Goes on to `retried`, which repeats the step if it was the lock and passes
                      // on anything else.
                      throw;
                  }
                  std::vector<std::string> names;
                  e.GetIndexADR();
                  e.wAdrBez(code("ZORN"), names);
                  // The copy gives ZORN the name of M. A source read one record off would bring
                  // "Lang" or another name instead.
                  return names.size() < 2 || Trim(names[1]) == "Meier" ? 0 : 3;
              }),
              0);
    const std::vector<std::string> stored = codes();
    // A record written to the wrong place would have left one of these codes twice or not at all.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), code("M")), 1);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), code("LANG")), 1);
}

TEST_F(SharedMaster, ASeekFindsTheLastAddressAfterAnotherUserInsertedBeforeIt) {
    addresses({"LANG", "ZORN"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    const std::vector<int> exits = runForked(2, [&](int who) {
        ADR_V3 a;  // opened once: its count is from before the other's inserts
        ADRV3Cls e;
        e.OpenADR(101);
        while (std::chrono::steady_clock::now() < until) {
            int answer = 0;
            retried([&] {
                if (who == 0) {
                    std::string front = "AAA";
                    int32_t hint = 3;
                    if (e.NewADR(front) == 0) (void)e.deleteByKey(front, hint);
                    return;
                }
                // With AAA in front, ZORN is in record 5, though this object may have read 4 as
                // the last one. Each seek must find its address in either state.
                for (const char* seek : {"LANG", "ZORN"}) {
                    a.setKey(seek);
                    if (a.Key() != seek) answer = 1;
                }
            });
            if (answer != 0) return answer;
        }
        return 0;
    });
    EXPECT_EQ(exits, (std::vector<int>{0, 0}));
}

TEST_F(SharedMaster, TheCountryConversionKeepsAnotherUsersEditOfTheAddress) {
    addresses({"LANG", "M", "ZORN"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    const std::vector<int> exits = runForked(2, [&](int who) {
        ADRV3Cls e;
        e.OpenADR(101);
        for (int v = 1; std::chrono::steady_clock::now() < until; ++v) {
            int answer = 0;
            retried([&] {
                if (who == 0) {
                    e.KonvertLänderCode();
                    return;
                }
                // Each edit gives the address an old prefix again, so the
                // conversion has work on it.
                e.GetIndexADR();
                // The 4 is a hint, the place of M behind LANG.
                if (!e.loadByKey("M", 4)) return;
                // A new number in each round, so an edit that the conversion overwrote with an
                // older copy of the record shows as the wrong Tel1.
                e.setTel1(std::to_string(v));
                e.setPLZ("A-1010");
                e.setLndKen("");
                e.PutADR();
                // The conversion may have run in between and changed the postcode and country, so
                // only the telephone number is compared.
                if (!e.loadByKey("M", 4) || Trim(e.Tel1()) != std::to_string(v)) answer = 1;
            });
            if (answer != 0) return answer;
        }
        return 0;
    });
    EXPECT_EQ(exits, (std::vector<int>{0, 0}));
}

TEST_F(SharedMaster, AnAddressAnotherUserAddedAtTheEndIsNamedAndUnlocked) {
    addresses({"LANG"});
    auto e = engine();  // its count is from before the other's insert
    // The other process has ended before this one goes on, so there is no race: `e` simply holds
    // an old count.
    ASSERT_EQ(runForked([] {
                  ADRV3Cls c;
                  c.OpenADR(101);
                  std::string z = "ZZZ";
                  int32_t r = c.NewADR(z);
                  if (r == 0) return 1;
                  c.GetADR(r);
                  c.setNam1("Zett");
                  std::string flag = "X";
                  // No PutADR follows: the lock writes the whole current record, and the new name
                  // reaches the file with it.
                  c.LockADR(r, flag);
                  return 0;
              }),
              0);
    std::vector<std::string> names;
    // ZZZ is in record 4, past the last record `e` has read, so the search has to look at the
    // file's present count.
    e->wAdrBez(code("ZZZ"), names);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(Trim(names[1]), "Zett");
    // The hint names the record of LANG, so the address has to be found by its code.
    ASSERT_TRUE(e->loadByKey("ZZZ", 3));
    ASSERT_EQ(Trim(e->LockFlg()), "X");
    e->UnLockADR();
    // Loaded again, so that the blank flag comes from the file and not from the record in memory.
    ASSERT_TRUE(e->loadByKey("ZZZ", 3));
    EXPECT_EQ(Trim(e->LockFlg()), "");
}

TEST_F(SharedMaster, TheCountryConversionReachesEveryAddressWhileAnotherUserShiftsTheMaster) {
    std::vector<std::string> all;
    // Thirty addresses, K10 to K39, make the conversion's walk long enough for records to shift
    // during it.
    for (int i = 10; i < 40; ++i) all.push_back("K" + std::to_string(i));
    addresses(all);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    const std::vector<int> exits = runForked(2, [&](int who) {
        ADRV3Cls e;
        e.OpenADR(101);
        while (std::chrono::steady_clock::now() < until) {
            int answer = 0;
            retried([&] {
                if (who == 0) {
                    std::string front = "AAA";
                    int32_t hint = 3;
                    if (e.NewADR(front) == 0) (void)e.deleteByKey(front, hint);
                    return;
                }
                for (const std::string& c : all) {
                    // An address not found during a shift is left out of this round and keeps what
                    // it had.
                    if (!e.loadByKey(c, 3)) continue;
                    e.setPLZ("A-1010");
                    e.setLndKen("");
                    e.PutADR();
                }
                // Going by record number, a walk would miss an address whenever AAA is deleted and
                // the rest move down one record.
                e.KonvertLänderCode();
                // The other process touches AAA alone, so after the conversion every K address
                // that can be loaded must carry the new country id.
                for (const std::string& c : all)
                    if (e.loadByKey(c, 3) && e.LndKen() != "AT") answer = 1;
            });
            if (answer != 0) return answer;
        }
        return 0;
    });
    EXPECT_EQ(exits, (std::vector<int>{0, 0}));
}

// An object opened before another user's inserts pushed the address past
// the count it read: the seek still finds it, and the save lands on it.
TEST_F(SharedMaster, SeekFindsAnAddressOthersInsertsPushedPastTheCountItRead) {
    addresses({"MITTE", "ZZZ"});
    ADR_V3 a;
    {
        ADR_V3 other;
        // MITTE moves from record 3 to 6, while the first object still takes 4 for the last.
        for (std::string code : {"A1", "A2", "A3"}) other.DBInsertKey(code);
    }
    a.setKey("MITTE");
    EXPECT_EQ(a.Key(), "MITTE");
    a.setNam1("Neu");
    // Record 3 now holds A1. The save must go to the place where the code is found, and the new
    // name is then read through a fresh object.
    a.DBPut();
    EXPECT_TRUE(reports_.empty());
    ADR_V3 check;
    check.setKey("MITTE");
    EXPECT_EQ(check.Nam1(), "Neu");
}

}  // namespace
}  // namespace bau::test
