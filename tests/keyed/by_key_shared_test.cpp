// Several processes changing records by key while others insert and delete:
// each change reaches the record of the key it names and no other.

#include "core/apartment.h"
#include "records/by_key.h"
#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <fstream>
#include <map>
#include <random>

namespace bau::test {
namespace {

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14
const KeyPlace kPlace = *keyPlaceOf(kElements);
constexpr std::size_t kMarkAt = 20;  // the mark: the record's own key, "|" and the writer's tag
constexpr std::size_t kMarkWidth = 40;

using Clock = std::chrono::steady_clock;

std::string mark(const std::string& key, const std::string& tag) {
    std::string m = keyOfWidth(key, kPlace) + "|" + tag;
    m.resize(kMarkWidth, ' ');
    return m;
}

// Repeats a call that met another user's lock until the deadline.
template <class F>
bool retried(F f, Clock::time_point deadline) {
    for (;;) {
        const int32_t e = raisedError(f);
        if (e == 0) return true;
        if (e != err::kPermissionDenied || Clock::now() > deadline) return false;
    }
}

struct Channel {
    Kanal kanal;
    bool wasOpen = false;
    bool open(const std::string& path, Clock::time_point deadline) {
        int32_t anz = 0;
        while (kanal.nr == 0 && Clock::now() < deadline) {
            std::string name = path;
            DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
        }
        return kanal.nr != 0;
    }
};

// A holder of its own keys: rewrites whole records and marks, deletes some
// keys, and checks that a deleted key is gone. Its final view of its keys
// goes to `out` (key, then the mark or "-" for deleted).
int changer(const std::string& path, int self, int processes, int keyCount, const std::string& out) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    Channel ch;
    if (!ch.open(path, deadline)) return 2;
    std::map<std::string, int32_t> remembered;  // key -> number; 0 once deleted
    for (int i = self; i < keyCount; i += processes) remembered["K" + std::to_string(1000 + i)] = 11 + i;
    std::map<std::string, std::string> expected;
    std::mt19937 random(unsigned(self) + 7);
    std::vector<std::string> mine;
    for (const auto& [k, r] : remembered) mine.push_back(k);
    for (int n = 0; n < 800; ++n) {
        const std::string& key = mine[random() % mine.size()];
        int32_t& at = remembered[key];
        ByKeyResult r;
        const int op = int(random() % 10);
        const std::string tag = "C" + std::to_string(self) + ":" + std::to_string(n);
        bool ok = true;
        if (at == 0) {
            ok = retried([&] { r = writeByKey(ch.kanal, kPlace, key, 11, mark(key, tag), int(kMarkAt) + 1); }, deadline);
            if (ok && r.outcome != ByKey::Gone) return 4;  // a deleted key was found again
            continue;
        }
        if (op == 0) {
            ok = retried([&] { r = deleteByKey(ch.kanal, kPlace, key, at); }, deadline);
            expected[key] = "-";
        } else if (op < 5) {
            std::string rec(128, '.');
            rec.replace(0, 14, keyOfWidth(key, kPlace));
            rec.replace(kMarkAt, kMarkWidth, mark(key, tag));
            ok = retried([&] { r = writeByKey(ch.kanal, kPlace, key, at, rec); }, deadline);
            expected[key] = mark(key, tag);
        } else {
            ok = retried([&] { r = writeByKey(ch.kanal, kPlace, key, at, mark(key, tag), int(kMarkAt) + 1); },
                         deadline);
            expected[key] = mark(key, tag);
        }
        if (!ok) return 2;
        if (r.outcome == ByKey::Gone) return 3;  // nobody else deletes this key
        at = op == 0 ? 0 : r.position;
    }
    DB_Close(ch.kanal, ch.wasOpen);
    std::ofstream file(out);
    for (const auto& [k, m] : expected) file << k << "\n" << m << "\n";
    return 0;
}

// Inserts keys between the holders' keys (so their records move up), marks
// them, and deletes every other one of them again by key (so they move down).
int inserter(const std::string& path, int self, int keyCount, const std::string& out) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    Channel ch;
    if (!ch.open(path, deadline)) return 2;
    std::mt19937 random(unsigned(self) + 100);
    std::ofstream file(out);
    for (int n = 0; n < 300; ++n) {
        const std::string key = "K" + std::to_string(1000 + int(random() % unsigned(keyCount))) + "I" +
                                std::to_string(self) + "-" + std::to_string(n);
        std::string k = key;
        int32_t anz = 0, position = 0;
        bool inserted = false;
        if (!retried([&] { DB_NewKey(path, k, kElements, ch.kanal, anz, position, inserted); }, deadline) ||
            !inserted)
            return 2;
        ByKeyResult r;
        if (!retried([&] { r = writeByKey(ch.kanal, kPlace, key, position, mark(key, "I"), int(kMarkAt) + 1); },
                     deadline) ||
            r.outcome == ByKey::Gone)
            return 3;
        if (n % 2 == 1) {
            if (!retried([&] { r = deleteByKey(ch.kanal, kPlace, key, position); }, deadline) ||
                r.outcome == ByKey::Gone)
                return 3;
            file << key << "\n-\n";
        } else {
            file << key << "\n" << mark(key, "I") << "\n";
        }
    }
    DB_Close(ch.kanal, ch.wasOpen);
    return 0;
}

TEST_F(KeyedTest, ChangesByKeyReachOnlyTheirOwnRecordWhileOthersShiftTheFile) {
    constexpr int kKeys = 300, kChangers = 3, kInserters = 2;
    std::vector<std::string> initial;
    for (int i = 0; i < kKeys; ++i) initial.push_back("K" + std::to_string(1000 + i));
    makeFile("TEILE.PEL", kElements, initial);
    const std::string path = at("TEILE.PEL");
    auto outOf = [&](int p) { return at("result" + std::to_string(p) + ".txt"); };

    const std::vector<int> codes = runForked(
        kChangers + kInserters,
        [&](int p) {
            Apartment::reset();
            return p < kChangers ? changer(path, p, kChangers, kKeys, outOf(p))
                                 : inserter(path, p, kKeys, outOf(p));
        },
        std::chrono::seconds(25));
    ASSERT_EQ(codes, std::vector<int>(kChangers + kInserters, 0));

    // What each process last did to its keys; keys nobody touched keep
    // their original records.
    std::map<std::string, std::string> expected;
    for (const std::string& k : initial) expected[k] = std::string(kMarkWidth, '.');
    for (int p = 0; p < kChangers + kInserters; ++p) {
        std::ifstream in(outOf(p));
        std::string key, m;
        while (std::getline(in, key) && std::getline(in, m)) expected[key] = m;
    }
    std::map<std::string, std::string> stored;
    std::vector<std::string> order;
    for (const std::string& rec : records("TEILE.PEL", kElements)) {
        std::string key = rec.substr(0, 14);
        key.erase(key.find_last_not_of(' ') + 1);
        order.push_back(key);
        stored[key] = rec.substr(kMarkAt, kMarkWidth);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.size(), stored.size()) << "every key once";
    for (const auto& [key, m] : expected) {
        if (m == "-") {
            EXPECT_EQ(stored.count(key), 0u) << key << " deleted";
        } else {
            EXPECT_EQ(stored[key], m) << key;
        }
    }
    EXPECT_EQ(stored.size(), std::size_t(std::count_if(expected.begin(), expected.end(),
                                                       [](const auto& e) { return e.second != "-"; })));
}

}  // namespace
}  // namespace bau::test
