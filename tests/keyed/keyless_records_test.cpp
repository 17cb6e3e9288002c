// Records of NUL bytes among the records of a keyed file: what a power cut
// leaves of an append whose page did not reach the disk while a later
// append's did. Every search looks past them, so every key is found, no key
// goes in twice and the keyed records stay in order; the user is told once
// for each open, the file and the record named.

#include "base/error_object.h"
#include "records/by_key.h"
#include "records/keyed_file.h"
#include "tests/keyed/address_master_file.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace bau::test {
namespace {

struct Report {
    Long nr;
    std::string source, text;
};

// A file as the power cut left it: its keys in order, an empty one where a
// record is of NUL bytes.
struct Shape {
    const char* what;
    std::vector<std::string> slots;
};

class KeylessRecords : public AddressMasterFile {
protected:
    void SetUp() override {
        AddressMasterFile::SetUp();
        fehler_ = Fehler::create();
        fehler_->subscribe([this](Long& nr, std::string& q, std::string& t) { reports_.push_back({nr, q, t}); });
    }

    void make(const std::vector<std::string>& slots) {
        std::filesystem::remove(dir_.path() / kName);
        makeFile(kName, kAddresses, slots);
        std::string bytes = get(kName);
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].empty())
                bytes.replace((kFirst - 1 + i) * kLength, std::size_t(kLength), std::size_t(kLength), '\0');
        put(kName, bytes);
    }

    // Where DB_SearchKey finds `key` on the open `o`, 0 where it does not.
    static int32_t foundAt(const Opened& o, const std::string& key) {
        std::string k = key;
        int32_t position = 0;
        bool hit = false;
        DB_SearchKey(k, o.anz, kAddresses, o.kanal, position, hit, false);
        return hit ? position : 0;
    }

    // DB_NewKey on a channel of its own, as the address cursor does; Ok.
    bool newKey(const std::string& key) {
        Opened o = open(kName, access::kRecordsShared);
        std::string k = key;
        int32_t anz = 0, position = 0;
        bool ok = false;
        DB_NewKey(at(kName), k, kAddresses, o.kanal, anz, position, ok);
        DB_Close(o.kanal, o.wasOpen);
        return ok;
    }

    std::vector<Report> toldOfKeyless() const {
        std::vector<Report> out;
        for (const Report& r : reports_)
            if (r.nr == err::kInputPastEnd) out.push_back(r);
        return out;
    }

    std::shared_ptr<Fehler> fehler_;
    std::vector<Report> reports_;
};

std::vector<Shape> shapes() {
    const std::vector<std::string> old = AddressMasterFile::oldKeys();
    std::vector<Shape> out;
    // One append lost before a kept one.
    out.push_back({"one lost append", old});
    out.back().slots.insert(out.back().slots.end(), {"", "K03020"});
    // Two appends lost before a kept one.
    out.push_back({"two lost appends", old});
    out.back().slots.insert(out.back().slots.end(), {"", "", "K03030"});
    // One record of NUL bytes in the middle.
    out.push_back({"one in the middle", old});
    out.back().slots[150] = "";
    // Runs here and there, one at the front.
    out.push_back({"runs here and there", old});
    for (int i : {0, 40, 41, 42, 43, 44, 45, 46, 47, 200, 298}) out.back().slots[std::size_t(i)] = "";
    return out;
}

// The next user searches every key, tries the keys the file holds again,
// and adds addresses beyond every key, between the old keys and the kept
// append, in the middle, and at the places the lost records had.
TEST_F(KeylessRecords, EveryKeyIsFoundNoneGoesInTwiceAndTheUserIsTold) {
    for (const Shape& shape : shapes()) {
        make(shape.slots);
        // The keys the file holds, and those its records of NUL bytes had.
        std::vector<std::string> held, lost;
        std::vector<int32_t> keyless;
        for (std::size_t i = 0; i < shape.slots.size(); ++i) {
            if (!shape.slots[i].empty()) {
                held.push_back(shape.slots[i]);
                continue;
            }
            lost.push_back(keyOf(int(i)));
            keyless.push_back(kFirst + int32_t(i));
        }
        reports_.clear();

        // Every key on one open, at its record, and the lost ones not: a
        // search for one of those must meet a record without its key, and
        // the user is told once.
        {
            Opened o = open(kName, access::kRecordsReadOnly);
            for (std::size_t i = 0; i < shape.slots.size(); ++i) {
                if (!shape.slots[i].empty()) {
                    EXPECT_EQ(foundAt(o, shape.slots[i]), kFirst + int32_t(i)) << shape.what << " " << shape.slots[i];
                }
            }
            for (const std::string& key : lost) EXPECT_EQ(foundAt(o, key), 0) << shape.what << " " << key;
            DB_Close(o.kanal, o.wasOpen);
            const std::vector<Report> told = toldOfKeyless();
            EXPECT_EQ(told.size(), 1u) << shape.what;
            for (const Report& r : told) {
                EXPECT_NE(r.text.find(at(kName)), std::string::npos) << r.text;
                EXPECT_TRUE(std::any_of(keyless.begin(), keyless.end(),
                                        [&](int32_t k) {
                                            return r.text.find(" Satz " + std::to_string(k) + " ") !=
                                                   std::string::npos;
                                        }))
                    << shape.what << ": " << r.text;
            }
        }

        // No key the file holds goes in again.
        const std::string before = get(kName);
        for (const std::string& key : held) EXPECT_FALSE(newKey(key)) << shape.what << " " << key;
        EXPECT_TRUE(get(kName) == before) << shape.what << ": nothing moved";

        // New keys go in at their places, the lost ones among them.
        std::vector<std::string> added = {"Z1", "K03005", "K01505", "A0"};
        added.insert(added.end(), lost.begin(), lost.end());
        for (const std::string& key : added) EXPECT_TRUE(newKey(key)) << shape.what << " " << key;

        const std::vector<std::string> now = storedKeys();
        std::vector<std::string> keyed;
        for (const std::string& k : now)
            if (k != kNul) keyed.push_back(k);
        EXPECT_TRUE(std::is_sorted(keyed.begin(), keyed.end())) << shape.what;
        EXPECT_EQ(std::set<std::string>(keyed.begin(), keyed.end()).size(), keyed.size())
            << shape.what << ": no key twice";
        EXPECT_EQ(keyed.size(), held.size() + added.size()) << shape.what;
        EXPECT_EQ(now.size() - keyed.size(), shape.slots.size() - held.size())
            << shape.what << ": the records without their key stay";
        Opened o = open(kName, access::kRecordsReadOnly);
        for (const std::string& k : keyed) EXPECT_GT(foundAt(o, k), 0) << shape.what << " " << k;
        DB_Close(o.kanal, o.wasOpen);
    }
}

// A clean file takes the same changes as before and tells nothing.
TEST_F(KeylessRecords, ACleanFileTellsNothing) {
    make(oldKeys());
    Opened o = open(kName, access::kRecordsReadOnly);
    for (int i = 0; i < kStored; ++i) EXPECT_EQ(foundAt(o, keyOf(i)), kFirst + i) << keyOf(i);
    DB_Close(o.kanal, o.wasOpen);
    EXPECT_FALSE(newKey(keyOf(kStored - 1)));
    for (const char* key : {"Z1", "K03005", "K01505", "A0"}) EXPECT_TRUE(newKey(key)) << key;
    const std::vector<std::string> now = storedKeys();
    EXPECT_EQ(now.size(), std::size_t(kStored + 4));
    EXPECT_TRUE(std::is_sorted(now.begin(), now.end()));
    EXPECT_TRUE(toldOfKeyless().empty());
}

// The routines that find a record by its key under the file's lock look
// past such records alike: a record remembered at the wrong number is found
// and changed, and one removed by key is that one alone.
TEST_F(KeylessRecords, TheByKeyRoutinesFindTheRecordPastThem) {
    std::vector<std::string> slots = oldKeys();
    for (int i : {100, 149, 150, 151, 250}) slots[std::size_t(i)] = "";
    make(slots);
    const KeyPlace place = *keyPlaceOf(kAddresses);
    Opened o = open(kName, access::kRecordsShared);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].empty()) continue;
        std::string record;
        // Remembered far away, so the record is looked for by halves.
        const ByKeyResult r = readByKey(o.kanal, place, slots[i], 1000, record);
        EXPECT_EQ(r.outcome, ByKey::Moved) << slots[i];
        EXPECT_EQ(r.position, kFirst + int32_t(i)) << slots[i];
    }
    for (const std::string& key : {keyOf(148), keyOf(152), keyOf(299)})
        EXPECT_EQ(deleteByKey(o.kanal, place, key, 1000).outcome, ByKey::Moved) << key;
    DB_Close(o.kanal, o.wasOpen);
    std::vector<std::string> expected;
    for (const std::string& k : slots)
        if (k != keyOf(148) && k != keyOf(152) && k != keyOf(299)) expected.push_back(k.empty() ? kNul : k);
    EXPECT_EQ(storedKeys(), expected);
    EXPECT_EQ(toldOfKeyless().size(), 1u) << "once for the open";
}

// Records of NUL bytes anywhere and in any number, in element lists of up
// to 700 records (the search reads the last levels in one run and probes
// the others one by one): a search finds every key at its record, and a key
// that is not there belongs after every smaller key and before every
// greater one, whatever lies between.
TEST_F(KeylessRecords, ASearchIsRightWhereverSuchRecordsLie) {
    constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14
    const std::string name = "E.PEL";
    std::mt19937 random(1729);
    for (int round = 0; round < 60; ++round) {
        const int count = std::uniform_int_distribution<int>(0, 700)(random);
        const double lostShare = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        std::vector<std::string> slots;
        for (int i = 0; i < count; ++i) {
            char k[16];
            std::snprintf(k, sizeof k, "E%06d", 2 * i + 2);
            slots.push_back(std::bernoulli_distribution(lostShare)(random) ? std::string() : k);
        }
        std::filesystem::remove(dir_.path() / name);
        makeFile(name, kElements, slots);
        std::string bytes = get(name);
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].empty()) bytes.replace((10 + i) * 128, 128, 128, '\0');
        put(name, bytes);

        Opened o = open(name, access::kRecordsReadOnly);
        for (int i = 0; i <= count; ++i) {
            for (int odd : {0, 1}) {
                char k[16];
                std::snprintf(k, sizeof k, "E%06d", 2 * i + 1 + odd);  // between two keys, or a key
                std::string key = k;
                int32_t position = 0;
                bool hit = false;
                DB_SearchKey(key, o.anz, kElements, o.kanal, position, hit, true);
                const bool stored = odd == 1 && i < count && !slots[std::size_t(i)].empty();
                ASSERT_EQ(hit, stored) << "round " << round << " " << k;
                if (stored) {
                    ASSERT_EQ(position, 11 + i) << "round " << round << " " << k;
                    continue;
                }
                // No key below the place is greater, none from it on smaller.
                for (int j = 0; j < count; ++j) {
                    if (slots[std::size_t(j)].empty()) continue;
                    if (11 + j < position) ASSERT_LT(slots[std::size_t(j)], std::string(k)) << "round " << round;
                    else ASSERT_GT(slots[std::size_t(j)], std::string(k)) << "round " << round;
                }
            }
        }
        DB_Close(o.kanal, o.wasOpen);
    }
}

}  // namespace
}  // namespace bau::test
