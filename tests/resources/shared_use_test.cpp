// Several processes on one project's labour file: two edit resources of
// their own while a third inserts and deletes between them. Nothing any of
// them wrote is lost or lands on another resource.

#include "core/apartment.h"
#include "core/automation_error.h"
#include "tests/resources/resource_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <fstream>
#include <map>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;

// Repeats a step that met another user's lock until the deadline.
template <class F>
bool retried(F f, Clock::time_point deadline) {
    for (;;) {
        try {
            f();
            return true;
        } catch (const AutomationError& e) {
            if (e.number() != err::kPermissionDenied || Clock::now() > deadline) return false;
        }
    }
}

std::string key(int i) { return "R" + std::to_string(100 + i); }

// The child's own apartment, on the project's resource files.
void openSet(const std::string& base, const std::string& stamm) {
    Apartment::reset();
    einstellungen().glStmPf = stamm;
    setAktPrjPfad(base);
    bool failed = false;
    BMDateienOeffnen(base, access::kRecordsShared, failed);
}

// Writes its keys (every `step`-th from `self`) again and again; the last
// designation and text of each go to `out`.
int editor(const std::string& base, const std::string& stamm, int self, int step, int keys, const std::string& out) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    openSet(base, stamm);
    BML c;
    std::map<std::string, std::string> last;
    for (int n = 0; n < 400; ++n) {
        const std::string k = key(self + step * (n % (keys / step)));
        const std::string mark = "E" + std::to_string(self) + ":" + std::to_string(n);
        if (!retried([&] { c.setKey(k); }, deadline)) return 2;
        if (RTrim(c.Nr()) != k) return 3;
        c.setBez(mark);
        if (n % 3 == 0) c.setTxt("Text " + mark);
        if (!retried([&] { c.DBPut(); }, deadline)) return 2;
        last[k] = mark;
    }
    std::ofstream file(out);
    for (const auto& [k, m] : last) file << k << "\n" << m << "\n";
    return 0;
}

// Inserts numbers between the editors' keys (they move up) and deletes every
// other one again (they move down).
int inserter(const std::string& base, const std::string& stamm, int keys, const std::string& out) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    openSet(base, stamm);
    BML c;
    std::ofstream file(out);
    for (int n = 0; n < 200; ++n) {
        std::string nr = key(n % keys) + "I" + std::to_string(n);
        const std::string k = nr;
        if (!retried([&] { c.DBInsertKey(nr); }, deadline) || RTrim(c.Nr()) != k) return 2;
        c.setBez("neu " + k);
        c.setTxt("Text neu " + k);
        if (!retried([&] { c.DBPut(); }, deadline)) return 2;
        if (n % 2 == 1) {
            if (!retried([&] { c.DBDelete(); }, deadline)) return 2;
            file << k << "\n-\n";
        } else {
            file << k << "\nneu " << k << "\n";
        }
    }
    return 0;
}

using SharedUse = ResourceTest;

TEST_F(SharedUse, TwoEditorsAndAnInserterLoseNothing) {
    constexpr int kKeys = 24;
    {
        BML c;
        for (int i = 0; i < kKeys; ++i) {
            std::string nr = key(i);
            c.DBInsertKey(nr);
            c.setBez("alt");
            c.DBPut();
        }
    }
    const std::string base = AktPrjPfad();
    const std::string stamm = stamm_.folder();
    DB_CloseAll();
    auto outOf = [&](int p) { return dir_.folder() + "ergebnis" + std::to_string(p) + ".txt"; };

    const std::vector<int> codes = runForked(
        3,
        [&](int p) {
            return p < 2 ? editor(base, stamm, p, 2, kKeys, outOf(p)) : inserter(base, stamm, kKeys, outOf(p));
        },
        std::chrono::seconds(25));
    ASSERT_EQ(codes, std::vector<int>(3, 0));

    std::map<std::string, std::string> expected;
    for (int i = 0; i < kKeys; ++i) expected[key(i)] = "alt";
    for (int p = 0; p < 3; ++p) {
        std::ifstream in(outOf(p));
        std::string k, m;
        while (std::getline(in, k) && std::getline(in, m)) expected[k] = m;
    }
    std::erase_if(expected, [](const auto& e) { return e.second == "-"; });

    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    const std::vector<std::string> stored = numbers(".BML");
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
    ASSERT_EQ(stored.size(), expected.size());
    BML c;
    for (const auto& [k, m] : expected) {
        c.setKey(k);
        ASSERT_EQ(RTrim(c.Nr()), k);
        EXPECT_EQ(RTrim(c.Bez()), m) << k;
        const std::string text = c.Txt();
        if (m != "alt") {
            EXPECT_TRUE(text.empty() || text.rfind("Text ", 0) == 0) << k;
        }
        if (m.rfind("neu", 0) == 0) {
            EXPECT_EQ(text, "Text " + m) << k;
        }
    }
}

}  // namespace
}  // namespace bau::test
