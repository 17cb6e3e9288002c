// A keyed file that does not exist yet, made by several users at the same
// moment: whoever makes it, every insert that came back done is in the file
// afterwards, also while one user removes the file and fills it again as
// the others open it.

#include "core/apartment.h"
#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/forked.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <sys/mman.h>

namespace bau::test {
namespace {

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14

using Clock = std::chrono::steady_clock;

// A channel of its own on `path`, repeated while another user's lock is in
// the way (the default dialog answers Abbrechen); false after `stall`.
bool openShared(const std::string& path, Kanal& kanal, int32_t& anz, bool& wasOpen, Clock::time_point until) {
    while (kanal.nr == 0) {
        if (Clock::now() > until) return false;
        std::string name = path;
        DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
    }
    return true;
}

// Inserts one key with its whole record; true when it came back done. An
// insert that met another user's lock is repeated.
bool insertDone(const Kanal& kanal, int32_t& anz, const std::string& key, Clock::time_point until) {
    for (;;) {
        std::string k = key;
        int32_t position = 0;
        bool ok = false;
        const int32_t e = raisedError(
            [&] { insertWholeRecord(k, std::string(128, '.'), kElements, kanal, anz, position, ok); });
        if (e == 0) return ok;
        if (e != err::kPermissionDenied || Clock::now() > until) return false;
    }
}

// Whether the key is in the file open on `kanal` with `anz` records.
bool found(const Kanal& kanal, int32_t anz, const std::string& key) {
    for (;;) {
        std::string k = key;
        int32_t position = 0;
        bool gefunden = false;
        const int32_t e = raisedError([&] { DB_SearchKey(k, anz, kElements, kanal, position, gefunden, false); });
        if (e == 0) return gefunden;
        if (e != err::kPermissionDenied) return false;
    }
}

// One page shared by the parent and its forked children.
template <class T>
class SharedPage {
public:
    SharedPage() {
        void* at = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) throw std::runtime_error("mmap");
        value_ = new (at) T{};
    }
    ~SharedPage() { ::munmap(value_, sizeof(T)); }
    SharedPage(const SharedPage&) = delete;
    SharedPage& operator=(const SharedPage&) = delete;
    T* operator->() { return value_; }

private:
    T* value_;
};

using MadeAtOnce = KeyedTest;

// Per round the file is removed, then the users start together; each opens
// it on a shared channel and inserts its own keys. A user's exit code has
// bit i set when its key i came back done; after the round every such key
// is in the records the header counts, the file sorted, every key once.
TEST_F(MadeAtOnce, EveryInsertDoneByUsersWhoMadeTheFileTogetherIsInIt) {
    struct Case {
        int users;
        int keysEach;
        int rounds;
    } cases[] = {{2, 2, 100}, {3, 1, 100}, {3, 4, 100}};
    const std::string path = at("NEU.PEL");
    for (const Case& c : cases) {
        int done = 0, lost = 0, roundsWithLoss = 0, roundsRun = 0;
        const auto budget = Clock::now() + std::chrono::seconds(2);
        for (int round = 0; round < c.rounds && Clock::now() < budget; ++round, ++roundsRun) {
            std::filesystem::remove(dir_.path() / "NEU.PEL");
            auto keyOf = [&](int user, int i) { return "U" + std::to_string(user) + "K" + std::to_string(i); };
            const std::vector<int> codes = runForked(c.users, [&](int user) {
                Apartment::reset();
                const auto until = Clock::now() + std::chrono::seconds(20);
                Kanal kanal;
                int32_t anz = 0;
                bool wasOpen = false;
                if (!openShared(path, kanal, anz, wasOpen, until)) return 0;
                int done = 0;
                for (int i = 0; i < c.keysEach; ++i)
                    if (insertDone(kanal, anz, keyOf(user, i), until)) done |= 1 << i;
                DB_Close(kanal, wasOpen);
                return done;
            });
            const std::vector<std::string> stored = keys("NEU.PEL", kElements);
            const std::set<std::string> inFile(stored.begin(), stored.end());
            ASSERT_EQ(inFile.size(), stored.size()) << "a key twice in round " << round;
            ASSERT_TRUE(std::is_sorted(stored.begin(), stored.end())) << "round " << round;
            int lostHere = 0;
            for (int user = 0; user < c.users; ++user) {
                ASSERT_GE(codes[std::size_t(user)], 0) << "user " << user << " ended badly in round " << round;
                for (int i = 0; i < c.keysEach; ++i) {
                    if (!(codes[std::size_t(user)] >> i & 1)) continue;
                    ++done;
                    lostHere += !inFile.count(keyOf(user, i));
                }
            }
            lost += lostHere;
            roundsWithLoss += lostHere > 0;
        }
        EXPECT_EQ(lost, 0) << c.users << " users x " << c.keysEach << " keys: " << lost << " done keys lost in "
                           << roundsWithLoss << " of " << roundsRun << " rounds";
        EXPECT_GT(roundsRun, 3) << c.users << " x " << c.keysEach;
        EXPECT_GT(done, roundsRun) << c.users << " x " << c.keysEach << ": too few inserts came back done";
    }
}

// One user removes the file (DB_KillFile) and fills it again, round after
// round; the others open it as soon as it is gone (making it when it is
// still missing), and again once the round is filled, and look up the keys
// of the round that came back done before their open. The refiller checks
// its own round in the raw file once it is filled.
TEST_F(MadeAtOnce, EveryInsertOfARefillIsFoundWhileOthersOpenTheFile) {
    constexpr int kReaders = 4;
    constexpr int kKeys = 8;
    struct Board {
        std::atomic<uint64_t> progress;  // round << 32 | keys done in it
        std::atomic<uint64_t> gone;      // the last round whose file is gone
        std::atomic<uint64_t> ready[kReaders];  // the round each reader waits for
        std::atomic<bool> over;
        std::atomic<int> refillLosses;
        std::atomic<int> readerMisses;
        std::atomic<int> rounds;
        std::atomic<int> looks;
    };
    SharedPage<Board> board;
    const std::string path = at("FUELL.PEL");
    const std::filesystem::path raw = dir_.path() / "FUELL.PEL";
    auto keyOf = [](uint64_t round, int i) { return "R" + std::to_string(round) + "K" + std::to_string(i); };

    auto refill = [&] {
        const auto budget = Clock::now() + std::chrono::seconds(3);
        Kanal kanal;
        for (uint64_t round = 1; Clock::now() < budget; ++round) {
            // The round moves on before the file goes, so a reader whose
            // look spans the removal knows to drop it.
            board->progress = round << 32;
            DB_KillFile(1, path, kanal);
            // A reader's late look may hold it a moment longer.
            for (int again = 0; again < 1000 && std::filesystem::exists(raw); ++again) DB_KillFile(0, path, kanal);
            // The readers' opens start together with the refiller's.
            auto allReady = [&] {
                for (const auto& r : board->ready)
                    if (r < round) return false;
                return true;
            };
            for (const auto wait = Clock::now() + std::chrono::seconds(1); !allReady() && Clock::now() < wait;)
                std::this_thread::yield();
            board->gone = round;
            int32_t anz = 0;
            bool wasOpen = false;
            const auto until = Clock::now() + std::chrono::seconds(20);
            if (!openShared(path, kanal, anz, wasOpen, until)) return 2;
            std::vector<int> done;
            for (int i = 0; i < kKeys; ++i) {
                if (!insertDone(kanal, anz, keyOf(round, i), until)) continue;
                done.push_back(i);
                board->progress = round << 32 | uint64_t(i + 1);
            }
            const std::vector<std::string> stored = keys("FUELL.PEL", kElements);
            const std::set<std::string> inFile(stored.begin(), stored.end());
            for (int i : done) board->refillLosses += !inFile.count(keyOf(round, i));
            ++board->rounds;
        }
        board->over = true;
        DB_KillFile(1, path, kanal);
        return 0;
    };
    // Opens the file, looks up the keys done before the open, closes it.
    auto look = [&] {
        const uint64_t before = board->progress;
        Kanal kanal;
        int32_t anz = 0;
        bool wasOpen = false;
        if (!openShared(path, kanal, anz, wasOpen, Clock::now() + std::chrono::seconds(20))) return false;
        int missing = 0;
        for (int i = 0; i < int(before & 0xffffffff); ++i) missing += !found(kanal, anz, keyOf(before >> 32, i));
        DB_Close(kanal, wasOpen);
        // Only keys of a round that was not refilled meanwhile count.
        if (board->progress >> 32 == before >> 32) {
            board->readerMisses += missing;
            ++board->looks;
        }
        return true;
    };
    // Waits, yielding, until `ready` holds or the refiller is done.
    auto await = [&](auto ready) {
        while (!board->over && !ready()) std::this_thread::yield();
        return !board->over;
    };
    auto read = [&](int reader) {
        for (uint64_t round = 0;;) {
            if (!await([&] { return board->progress >> 32 > round; })) return 0;
            round = board->progress >> 32;
            // As soon as the file is gone: the open races the refiller's.
            board->ready[reader] = round;
            if (!await([&] { return board->gone >= round; })) return 0;
            if (!look()) return 2;
            if (!await([&] { return board->progress == (round << 32 | kKeys) || board->progress >> 32 != round; }))
                return 0;
            if (!look()) return 2;
        }
    };
    const std::vector<int> codes = runForked(1 + kReaders, [&](int user) {
        Apartment::reset();
        return user == 0 ? refill() : read(user - 1);
    });
    EXPECT_EQ(codes, std::vector<int>(1 + kReaders, 0));
    EXPECT_EQ(board->refillLosses, 0) << "done inserts missing right after a refill, in " << board->rounds << " rounds";
    EXPECT_EQ(board->readerMisses, 0) << "done keys the others did not find, in " << board->looks << " looks";
    EXPECT_GT(board->rounds, 5);
    EXPECT_GT(board->looks, 5);
}

}  // namespace
}  // namespace bau::test
