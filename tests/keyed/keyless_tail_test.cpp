// An address master whose last counted record is of NUL bytes: what a power
// cut leaves where the file's length and count reached the disk before the
// appended record's page. No change placed by key may put a record behind
// it (kept last, it is told at every open of a cursor); the user is told,
// the file named, and every key it holds is still found. The record shifts
// by number are the caller's and do as asked.

#include "core/automation_error.h"
#include "records/by_key.h"
#include "records/file_header.h"
#include "records/keyed_file.h"
#include "tests/keyed/address_master_file.h"

#include <functional>
#include <set>

namespace bau::test {
namespace {

// How the file ends after its 300 addresses.
enum class Tail {
    none,       // a clean file
    keyless,    // one more record counted, its bytes NUL
    countPast,  // one more record counted, the file no longer
};

// What one change did: the error it raised (0 for none) and its text.
struct Outcome {
    int32_t error = 0;
    std::string text;
};

class KeylessTail : public AddressMasterFile {
protected:
    void make(Tail tail) {
        std::filesystem::remove(dir_.path() / kName);
        makeFile(kName, kAddresses, oldKeys());
        if (tail == Tail::none) return;
        std::string bytes = get(kName);
        if (tail == Tail::keyless) bytes.append(std::size_t(kLength), '\0');
        Record head(bytes.substr(0, std::size_t(layout::DateiKopf::kLength)));
        head.setInt32(layout::DateiKopf::LetzterSatz.pos, kFirst + kStored);
        bytes.replace(0, head.bytes().size(), head.bytes());
        put(kName, bytes);
    }

    static Outcome outcomeOf(const std::function<void()>& change) {
        try {
            change();
        } catch (const AutomationError& e) {
            return {e.number(), e.description()};
        }
        return {};
    }

    // DB_NewKey on a channel of its own, as a cursor of the addresses does.
    Outcome newKey(const std::string& key, bool* ok = nullptr) {
        Opened o = open(kName, access::kRecordsShared);
        std::string k = key;
        int32_t anz = 0, position = 0;
        bool inserted = false;
        const Outcome out = outcomeOf([&] { DB_NewKey(at(kName), k, kAddresses, o.kanal, anz, position, inserted); });
        if (ok != nullptr) *ok = inserted;
        DB_Close(o.kanal, o.wasOpen);
        return out;
    }

    // Where each stored key is found by the search a reader makes.
    bool found(const std::string& key) {
        Opened o = open(kName, access::kRecordsReadOnly);
        std::string k = key;
        int32_t position = 0;
        bool hit = false;
        DB_SearchKey(k, o.anz, kAddresses, o.kanal, position, hit, false);
        DB_Close(o.kanal, o.wasOpen);
        return hit;
    }

};

// The next user does what an address user does most: four addresses beyond
// every key, one in the middle, and a new key of the last existing one.
TEST_F(KeylessTail, NoNewKeyGoesBehindTheKeylessRecordAndTheUserIsTold) {
    const std::vector<std::string> changes = {"Z1", "Z2", "Z3", "Z4", "K01505", keyOf(kStored - 1)};
    make(Tail::keyless);
    const std::string before = get(kName);
    for (const std::string& key : changes) {
        const Outcome out = newKey(key);
        EXPECT_EQ(out.error, err::kInputPastEnd) << key;
        EXPECT_NE(out.text.find(at(kName)), std::string::npos) << key << ": " << out.text;
        EXPECT_NE(out.text.find(" 303 "), std::string::npos) << key << ": " << out.text;
    }
    EXPECT_TRUE(get(kName) == before) << "nothing moved, nothing grown";
    std::vector<std::string> expected;
    for (int i = 0; i < kStored; ++i) expected.push_back(keyOf(i));
    expected.push_back(kNul);
    EXPECT_EQ(storedKeys(), expected);
    for (int i = 0; i < kStored; ++i) EXPECT_TRUE(found(keyOf(i))) << keyOf(i);
}

// The other shape of the same cut, and a clean file, as before.
TEST_F(KeylessTail, TheCountPastTheRecordsAndACleanFileKeepTheirWays) {
    make(Tail::countPast);
    const std::string before = get(kName);
    for (const char* key : {"Z1", "K01505"}) {
        const Outcome out = newKey(key);
        EXPECT_EQ(out.error, err::kInputPastEnd) << key;
        EXPECT_NE(out.text.find("LetzterSatz 303"), std::string::npos) << out.text;
    }
    EXPECT_TRUE(get(kName) == before);

    make(Tail::none);
    for (const char* key : {"Z1", "Z2", "Z3", "Z4", "K01505"}) {
        bool ok = false;
        EXPECT_EQ(newKey(key, &ok).error, 0) << key;
        EXPECT_TRUE(ok) << key;
    }
    bool ok = true;
    EXPECT_EQ(newKey(keyOf(kStored - 1), &ok).error, 0);
    EXPECT_FALSE(ok) << "the key exists";
    const std::vector<std::string> now = storedKeys();
    EXPECT_EQ(now.size(), std::size_t(kStored + 5));
    EXPECT_TRUE(std::is_sorted(now.begin(), now.end()));
    EXPECT_EQ(std::set<std::string>(now.begin(), now.end()).size(), now.size()) << "no key twice";
}

// Every other change placed by key refuses the keyless tail alike; a write
// over an existing record and a read go on.
TEST_F(KeylessTail, EveryChangePlacedByKeyRefusesItAndAWriteGoesOn) {
    const KeyPlace place = *keyPlaceOf(kAddresses);
    struct Case {
        const char* what;
        std::function<void()> change;
        int32_t error;
    };
    const Case cases[] = {
        {"whole record inserted",
         [&] {
             Opened o = open(kName, access::kRecordsShared);
             std::string k = "Z1";
             int32_t anz = 0, position = 0;
             bool ok = false;
             insertWholeRecord(k, std::string(kLength, 'x'), kAddresses, o.kanal, anz, position, ok);
         },
         err::kInputPastEnd},
        {"removal by key",
         [&] {
             Opened o = open(kName, access::kRecordsShared);
             (void)deleteByKey(o.kanal, place, keyOf(7), kFirst + 7);
         },
         err::kInputPastEnd},
        {"record written by key",
         [&] {
             Opened o = open(kName, access::kRecordsShared);
             std::string rec = keyOf(7);
             rec.resize(10, ' ');
             rec.resize(std::size_t(kLength), 'w');
             EXPECT_EQ(writeByKey(o.kanal, place, keyOf(7), kFirst + 7, rec).outcome, ByKey::Found);
         },
         0},
    };
    for (const Case& c : cases) {
        make(Tail::keyless);
        const std::string before = get(kName);
        const Outcome out = outcomeOf(c.change);
        DB_CloseAll();
        EXPECT_EQ(out.error, c.error) << c.what << ": " << out.text;
        if (c.error != 0) {
            EXPECT_NE(out.text.find(at(kName)), std::string::npos) << c.what << ": " << out.text;
            EXPECT_TRUE(get(kName) == before) << c.what << ": nothing moved";
        }
        const std::vector<std::string> now = storedKeys();
        ASSERT_EQ(now.size(), std::size_t(kStored + 1)) << c.what;
        EXPECT_EQ(now.back(), kNul) << c.what;
        EXPECT_TRUE(found(keyOf(7))) << c.what;
    }
}

// The record shifts by number are the caller's: the slot DB_InsertRec opens
// at the end is such a record until its caller writes it, and neither shift
// places anything by key. On an element list of four records they do what
// they always did, whatever the last record holds.
TEST_F(KeylessTail, TheRecordShiftsByNumberDoAsAskedWhateverTheLastRecordHolds) {
    constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14
    const std::string name = "E.PEL";
    makeFile(name, kElements, {"A", "B", "C", "D"});
    const std::string path = at(name);
    struct Step {
        const char* what;
        bool insert;
        int32_t position;
        int32_t positionAfter;  // as the caller gets it back
        std::vector<std::string> keys;
    };
    const std::string nul(14, '\0');
    const Step steps[] = {
        {"slot at the count + 1", true, 15, 15, {"A", "B", "C", "D", nul}},
        {"beyond the count", true, 17, 17, {"A", "B", "C", "D", nul, nul, nul}},
        // The slot keeps the bytes of the record that was there.
        {"in the middle", true, 12, 12, {"A", "B", "B", "C", "D", nul, nul, nul}},
        {"the slot just opened removed", false, 12, 12, {"A", "B", "C", "D", nul, nul, nul}},
        {"the last record removed", false, 17, 17, {"A", "B", "C", "D", nul, nul}},
        {"past the end", false, 20, 16, {"A", "B", "C", "D", nul, nul}},
    };
    for (const Step& s : steps) {
        int32_t position = s.position;
        const Outcome out = outcomeOf([&] {
            if (s.insert) DB_InsertRec(path, position, 128);
            else DB_DeleteRec(path, position);
        });
        EXPECT_EQ(out.error, 0) << s.what << ": " << out.text;
        EXPECT_EQ(position, s.positionAfter) << s.what;
        EXPECT_EQ(keys(name, kElements), s.keys) << s.what;
        EXPECT_EQ(lastRecord(name), 10 + int32_t(s.keys.size())) << s.what;
        if (!s.insert) {
            EXPECT_EQ(get(name).size(), (10 + s.keys.size()) * 128u) << s.what << ": cut after the last";
        }
    }
}

}  // namespace
}  // namespace bau::test
