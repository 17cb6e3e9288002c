// Keyed files used by several users at once, and changes that fail part-way.

#include "core/apartment.h"
#include "core/automation_error.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/fs/forwarding.h"
#include "records/keyed_file.h"
#include "tests/helpers/peer_process.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/forked.h"
#include "tests/support/hold_wait.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <set>

namespace bau::test {
namespace {

// Tests keyed files under contention and under injected failures. Forked processes insert into one
// file at the same time, and a peer process reads or locks the file while this one changes it.
// Later each file-layer call is made to fail in turn. Two forwarding twins let a hook run inside
// the first write of a change, which is how the peer's read is placed in the middle of a shift.
// Most checks compare the stored keys with a list worked out beforehand, so a lost, doubled or
// misplaced record shows up.
constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14

// Inserts the keys one by one through a channel of its own, repeating an
// open or an insert that met another user's lock (the open reads the
// header). False on any other failure, an insert refused, or no progress
// for `stall` (a slow machine or a sanitized build only makes it slower).
bool insertAll(const std::string& path, const std::vector<std::string>& keys, std::chrono::seconds stall) {
    // The deadline covers the time since the last success, not the whole run: it is set anew after
    // each key, and the open shares its first span with the first insert.
    auto deadline = std::chrono::steady_clock::now() + stall;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    // Only the channel number is looked at, so an open that failed for whatever reason is repeated
    // until the deadline ends the loop.
    while (kanal.nr == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::string name = path;
        DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
    }
    for (const std::string& k : keys) {
        for (;;) {
            std::string key = k;
            int32_t position = 0;
            bool ok = false;
            // A raised error arrives as a number. An insert that raises nothing but leaves `ok`
            // false gives e == 0, which is not kPermissionDenied, so the check below returns false
            // at once instead of repeating it.
            const int32_t e = raisedError([&] { DB_NewKey(path, key, kElements, kanal, anz, position, ok); });
            if (e == 0 && ok) break;
            if (e != err::kPermissionDenied || std::chrono::steady_clock::now() > deadline) return false;
        }
        deadline = std::chrono::steady_clock::now() + stall;
    }
    DB_Close(kanal, wasOpen);
    return true;
}

// The processes get disjoint slices of 10000 distinct keys, so no insert meets a key already there
// and each one must succeed.
TEST_F(KeyedTest, FourProcessesInsertingAtOnceKeepTheFileSorted) {
    constexpr int kProcesses = 4;
    constexpr int kEach = 2500;
    std::mt19937 random(4711);
    std::set<std::string> all;
    // The set drops a key drawn twice and the loop counts the set, so exactly 4 * 2500 different
    // keys come out. Its order is also the order expected in the file at the end.
    while (all.size() < std::size_t(kProcesses * kEach)) {
        std::string key(8, ' ');
        for (char& c : key) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[random() % 36];
        all.insert(key);
    }
    std::vector<std::string> shuffled(all.begin(), all.end());
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    makeFile("ALLE.PEL", kElements, {});
    const std::string path = at("ALLE.PEL");

    // Process p takes 2500 keys from index p * 2500, so process 1 has 2500 to 4999. A child
    // returns 2 when it gave up, and the 280 seconds bound the run as a whole beside the 30
    // seconds allowed without progress.
    const std::vector<int> codes = runForked(
        kProcesses,
        [&](int p) {
            Apartment::reset();
            std::vector<std::string> mine(shuffled.begin() + p * kEach, shuffled.begin() + (p + 1) * kEach);
            return insertAll(path, mine, std::chrono::seconds(30)) ? 0 : 2;
        },
        std::chrono::seconds(280));
    EXPECT_EQ(codes, std::vector<int>(kProcesses, 0));

    // Data starts at record 11, so 10000 inserts must leave 10010 as the last record; a count
    // update lost between two processes would leave it lower.
    EXPECT_EQ(lastRecord("ALLE.PEL"), 10 + kProcesses * kEach);
    const std::vector<std::string> stored = keys("ALLE.PEL", kElements);
    EXPECT_EQ(stored, std::vector<std::string>(all.begin(), all.end())) << "sorted, every key once";
}

// A file twin that runs a hook in the middle of the first write it passes,
// before the write reaches the file: the moment a record shift is under way.
class HookedFile final : public ForwardingFile {
public:
    // The hook is held by reference to the file system's member, so one file using it up disarms
    // it for every other file of that system. The file system must outlive its files.
    HookedFile(std::unique_ptr<File> target, std::function<void()>& hook)
        : ForwardingFile(std::move(target)), hook_(hook) {}
    Status writeAt(int64_t offset, std::string_view data) override {
        // The hook is emptied before it is called, so a write made from within it, or later, goes
        // straight through and cannot start it again.
        if (hook_) std::exchange(hook_, nullptr)();
        return ForwardingFile::writeAt(offset, data);
    }

private:
    std::function<void()>& hook_;
};

class HookedFileSystem final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = target().open(path, mode, file);
        if (s.ok()) file = std::make_unique<HookedFile>(std::move(file), hook);
        return s;
    }
    std::function<void()> hook;
};

// The same one-byte read is asked twice: once from inside the change, where it must be refused,
// and once after it, where it must see the new first key.
TEST_F(KeyedTest, AnotherProcessCannotReadWhileAShiftHoldsTheFile) {
    PeerProcess peer("fs_peer");
    // Its reads meet the shift's hold and are refused.
    ASSERT_EQ(peer.ask("holdwait " + std::to_string(kShortHoldWait.count())), "ok");
    const std::string firstKey = std::to_string(10 * 128);  // offset of record 11's key
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        const char* keyAfter;
    };
    // Both files start with B and C. Inserting A puts it at record 11; deleting record 11 takes B
    // out and moves C there.
    const Case cases[] = {
        {"NEU.PEL",
         [](const std::string& path) {
             std::string name = path, key = "A";
             Kanal kanal;
             int32_t anz = 0, position = 0;
             bool wasOpen = false, ok = false;
             DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
             DB_NewKey(path, key, kElements, kanal, anz, position, ok);
             DB_Close(kanal, wasOpen);
         },
         "A"},
        {"WEG.PEL",
         [](const std::string& path) {
             int32_t position = 11;
             DB_DeleteRec(path, position);
         },
         "C"},
    };
    for (const Case& c : cases) {
        makeFile(c.name, kElements, {"B", "C"});
        // The peer opens the file before the change starts, so the read in the middle tests the
        // lock on the bytes and not an open. Its answer is "ok " and a handle, which is cut out
        // for the read command.
        const std::string opened = peer.ask("open r none existing " + at(c.name));
        ASSERT_EQ(opened.substr(0, 3), "ok ");
        const std::string readKey = "read " + opened.substr(3) + " " + firstKey + " 1";
        auto twin = std::make_shared<HookedFileSystem>(currentFileSystem());
        std::string during;
        // The change stands still until the peer answers, so the peer has to give up its wait by
        // itself: the lock cannot go before the hook returns. If no write happened, `during` would
        // stay empty and the check below would fail.
        twin->hook = [&] { during = peer.ask(readKey); };
        setFileSystem(twin);
        c.change(at(c.name));
        setFileSystem(nullptr);
        EXPECT_EQ(during, "err 70") << c.name;
        EXPECT_EQ(peer.ask(readKey), std::string("ok ") + c.keyAfter)
            << c.name;
    }
}

// Each call waits out the hold once, not at each of its steps, before it
// raises.
TEST_F(KeyedTest, AnotherProcessesLockReachesTheCallerAsError70) {
    constexpr std::chrono::milliseconds kBound{500};
    const ShortHoldWait refusedSoon(kBound);
    makeFile("GESPERRT.PEL", kElements, {"B", "D"});
    const std::string path = at("GESPERRT.PEL");
    const std::string before = get("GESPERRT.PEL");
    Opened o = open("GESPERRT.PEL", access::kRecordsShared);
    PeerProcess peer("fs_peer");
    ASSERT_EQ(peer.ask("open rw none existing " + path), "ok 1");
    ASSERT_EQ(peer.ask("lock 1 0 " + std::to_string(kWholeFile)), "ok");

    std::string key = "C";
    int32_t anz = o.anz, position = 12;
    bool ok = false, found = false;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"DB_NewKey", [&] { DB_NewKey(path, key, kElements, o.kanal, anz, position, ok); }},
        {"DB_SearchKey", [&] { DB_SearchKey(key, anz, kElements, o.kanal, position, found, true); }},
        {"DB_InsertRec", [&] { DB_InsertRec(path, position, 128); }},
        {"DB_DeleteRec", [&] { DB_DeleteRec(path, position); }},
    };
    // The calls share `key`, `anz` and `position` by reference, so they run in this order on
    // whatever the one before left in them; `key` is set again before the last insert.
    for (const auto& [name, call] : calls) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(raisedError(call), 70) << name;
        const auto took = std::chrono::steady_clock::now() - start;
        // The bounds are 500 and 750 ms. A routine that waited at two of its steps would need
        // about 1000 ms and fail the upper one.
        EXPECT_GE(took, kBound) << name;
        EXPECT_LT(took, kBound * 3 / 2) << name << " waited "
                                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                        << " ms";
    }
    // The insert and the delete of a record are given a path and no channel; after their errors
    // only the test's own channel may still be open.
    EXPECT_EQ(openChannels(), 1);

    ASSERT_EQ(peer.ask("unlock 1 0 " + std::to_string(kWholeFile)), "ok");
    EXPECT_EQ(get("GESPERRT.PEL"), before);
    key = "C";
    DB_NewKey(path, key, kElements, o.kanal, anz, position, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(keys("GESPERRT.PEL", kElements), (std::vector<std::string>{"B", "C", "D"}));
}

// Every call of the file layer failing in turn: the change is done whole or
// the records are as before, and no lock or channel of the routine is left.
// The large file is moved in several pieces, so a failure can stop a shift
// half-way.
TEST_F(KeyedTest, AFailureAnywhereLeavesTheRecordsWholeOrUnchanged) {
    using Keys = std::vector<std::string>;
    // The numbers all have six digits, K100000 to K109999, so their order as text is their order
    // as numbers.
    Keys large;
    for (int i = 0; i < 10000; ++i) large.push_back("K" + std::to_string(100000 + i));
    Keys largeInserted = large, largeDeleted(large.begin() + 1, large.end());
    // An inserted slot still shows the record that stood there, which is why the first key is
    // expected twice. In the small case, slot 12 of B, D, F gives B, D, D, F.
    largeInserted.insert(largeInserted.begin(), large.front());

    auto insertAt = [](int32_t at) {
        return [at](const std::string& path, Kanal&) {
            int32_t position = at;
            DB_InsertRec(path, position, 128);
        };
    };
    auto deleteAt = [](int32_t at) {
        return [at](const std::string& path, Kanal&) {
            int32_t position = at;
            DB_DeleteRec(path, position);
        };
    };
    // The channel is left open on purpose, so that the check after the run can look for a lock
    // still held on it.
    auto newKey = [](const std::string& path, Kanal& kanal) {
        std::string name = path, key = "C";
        int32_t anz = 0, position = 0;
        bool wasOpen = false, ok = false;
        DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
        DB_NewKey(path, key, kElements, kanal, anz, position, ok);
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& path, Kanal& kanal)> change;
        Keys before, after;
    };
    const Case cases[] = {
        {"insert", insertAt(12), {"B", "D", "F"}, {"B", "D", "D", "F"}},
        {"delete", deleteAt(11), {"B", "D", "F"}, {"D", "F"}},
        {"new key", newKey, {"B", "D", "F"}, {"B", "C", "D", "F"}},
        {"large insert", insertAt(11), large, largeInserted},
        {"large delete", deleteAt(11), large, largeDeleted},
    };
    for (const Case& c : cases) {
        const std::string name = "X.PEL";
        makeFile(name, kElements, c.before);
        const std::string path = at(name);
        Kanal kanal;
        // The raised error is dropped, since the records decide. A run without a fault must show
        // the finished change; a run with one may show either state, because a fault can also come
        // after the change is complete.
        int runs = runWithFaults(
            [&] { (void)raisedError([&] { c.change(path, kanal); }); },
            [&](const FaultRun& run) {
                Keys now = keys(name, kElements);
                if (!run.hit) {
                    EXPECT_EQ(now, c.after) << c.what;
                } else if (now != c.after) {
                    EXPECT_TRUE(now == c.before) << c.what << " run " << run.run;
                }
                if (channelFile(kanal) != nullptr) {
                    EXPECT_TRUE(lockRange(kanal).ok()) << c.what << ": lock kept after run " << run.run;
                    (void)unlockRange(kanal);
                }
                // Closes the channel a run left open before the file is made again for the next
                // run.
                DB_CloseAll();
                EXPECT_EQ(openChannels(), 0);
                // The next run starts from the same file.
                if (now != c.before) makeFile(name, kElements, c.before);
            });
        // Guards against a test that proves nothing: with hardly any runs, few of the change's
        // calls would have been made to fail.
        EXPECT_GT(runs, 5) << c.what;
    }
}

}  // namespace
}  // namespace bau::test
