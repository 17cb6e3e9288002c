// A process killed at random moments while it inserts and deletes at the
// front of a keyed file, for records longer than a page (the address
// master) and shorter ones (the bill): as the next opener sees the file,
// every record is whole or absent and every key is there once.
//
// Rounds: BAUSERVER_KILL_ROUNDS (default 30) for longer runs by hand; the
// figures (torn records as the bytes lie before the next open, and after
// it) are printed.

#include "core/apartment.h"
#include "layouts/position_layout.h"
#include "project/position_numbers.h"
#include "records/by_key.h"
#include "records/keyed_file.h"
#include "records/shift_journal.h"
#include "tests/keyed/keyed_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace P = layout::LVSatz;

// A file under test: where its records and keys lie, the change the killed
// process repeats, and what a whole record of a key holds.
struct Subject {
    std::string name;
    int32_t length, first;
    Field key;
    int records;  // enough for a shift to take a few milliseconds
    // One insert of `key` before every record and its delete, on a channel
    // of the file.
    std::function<void(const std::string& path, Kanal& kanal, int32_t& anz, const std::string& key)> change;
};

// The bytes of a whole record of the key: a pattern of its own, so a slot
// holding parts of two records is told from both.
std::string wholeRecord(const Subject& s, const std::string& key) {
    unsigned seed = 0;
    for (char c : key) seed = seed * 31 + static_cast<unsigned char>(c);
    std::string r(std::size_t(s.length), ' ');
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = char('a' + (seed + i * 7) % 26);
    std::string k = key;
    k.resize(std::size_t(s.key.width), ' ');
    r.replace(std::size_t(s.key.pos - 1), k.size(), k);
    return r;
}

std::string baseKey(int i) { return "K" + std::to_string(100000 + i); }

class TornRecordTest : public KeyedTest {
protected:
    std::string path(const Subject& s) const { return at(s.name); }

    void makeFile(const Subject& s) {
        std::filesystem::remove(dir_.path() / s.name);
        Opened o = open(s.name, access::kRecordsShared);
        ASSERT_GT(o.kanal.nr, 0);
        std::string all;
        for (int i = 0; i < s.records; ++i) all += wholeRecord(s, baseKey(i));
        ASSERT_TRUE(writeBytes(o.kanal, int64_t(s.first - 1) * s.length + 1, all).ok());
        DB_PutAnz(s.first - 1 + s.records, o.kanal);
        DB_Close(o.kanal, o.wasOpen);
    }

    // The data records as the bytes lie, no open in between.
    std::vector<std::string> stored(const Subject& s) const {
        const std::string bytes = get(s.name);
        int32_t last = 0;
        for (int i = 3; i >= 0; --i) last = (last << 8) | static_cast<unsigned char>(bytes[std::size_t(i)]);
        std::vector<std::string> out;
        for (int32_t r = s.first; r <= last; ++r) {
            std::string rec = bytes.substr(std::min(bytes.size(), std::size_t(r - 1) * std::size_t(s.length)),
                                           std::size_t(s.length));
            rec.resize(std::size_t(s.length), '\0');
            out.push_back(rec);
        }
        return out;
    }

    std::string keyOf(const Subject& s, const std::string& rec) const {
        std::string k = rec.substr(std::size_t(s.key.pos - 1), std::size_t(s.key.width));
        k.erase(k.find_last_not_of(' ') + 1);
        return k;
    }

    // Records that are no whole record of their key (an inserted key may
    // also be whole as the insert writes it: `inserted`).
    int torn(const Subject& s, const std::vector<std::string>& recs, const std::string& inserted) const {
        int n = 0;
        for (const std::string& rec : recs) {
            const std::string k = keyOf(s, rec);
            const bool whole = rec == wholeRecord(s, k) ||
                               (!inserted.empty() && k.size() == 7 && k[0] == 'A' && rec == withKey(s, inserted, k));
            n += whole ? 0 : 1;
        }
        return n;
    }

    static std::string withKey(const Subject& s, std::string rec, const std::string& key) {
        std::string k = key;
        k.resize(std::size_t(s.key.width), ' ');
        rec.replace(std::size_t(s.key.pos - 1), k.size(), k);
        return rec;
    }

    // Every base key once and in order, at most one inserted key, none twice.
    void expectKeysOnce(const Subject& s, const std::vector<std::string>& recs, int round) const {
        std::size_t at = 0;
        int inserted = 0;
        std::string previous;
        for (const std::string& rec : recs) {
            const std::string k = keyOf(s, rec);
            EXPECT_GT(k, previous) << s.name << " round " << round;
            previous = k;
            if (k[0] == 'A') ++inserted;
            else if (at < std::size_t(s.records) && k == baseKey(int(at))) ++at;
        }
        EXPECT_EQ(at, std::size_t(s.records)) << s.name << " round " << round << ": every key there";
        EXPECT_LE(inserted, 1) << s.name << " round " << round;
    }

    // Waits until the header carries a shift's note, read as raw bytes.
    void awaitNote(const Subject& s, std::chrono::milliseconds limit) const {
        const int fd = ::open((dir_.path() / s.name).c_str(), O_RDONLY);
        const auto until = std::chrono::steady_clock::now() + limit;
        char head[64] = {};
        while (fd >= 0 && std::chrono::steady_clock::now() < until) {
            if (::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && headerNotesShift({head, sizeof head}))
                break;
        }
        if (fd >= 0) ::close(fd);
    }

    void killLoop(const Subject& s, const std::string& inserted);
};

void TornRecordTest::killLoop(const Subject& s, const std::string& inserted) {
    const char* env = std::getenv("BAUSERVER_KILL_ROUNDS");
    const int rounds = env != nullptr ? std::max(1, std::atoi(env)) : 30;
    std::mt19937 random(7);
    int tornBefore = 0, tornAfter = 0, midChange = 0;
    for (int round = 0; round < rounds; ++round) {
        makeFile(s);
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            changeForEver(path(s), started[1], [&](Kanal& kanal, int32_t& anz, const std::string& key) {
                s.change(path(s), kanal, anz, key);
            });
        ::close(started[1]);
        pollfd wait{started[0], POLLIN, 0};
        const bool began = ::poll(&wait, 1, 60000) == 1;
        ::close(started[0]);
        if (began) {
            // Mostly inside a shift: from the moment its note is seen, at a
            // random point of the move.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            awaitNote(s, std::chrono::milliseconds(300));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(began) << "the changes never began";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the changes stopped by themselves: " << WEXITSTATUS(status);

        const std::vector<std::string> left = stored(s);
        tornBefore += torn(s, left, inserted);
        if (headerNotesShift(get(s.name))) ++midChange;

        // The next opener sees every record whole or absent, each key once,
        // and the note gone: the header as the format has it.
        Opened o = open(s.name, access::kRecordsShared);
        ASSERT_GT(o.kanal.nr, 0);
        const std::vector<std::string> seen = stored(s);
        tornAfter += torn(s, seen, inserted);
        EXPECT_EQ(torn(s, seen, inserted), 0) << s.name << " round " << round;
        expectKeysOnce(s, seen, round);
        EXPECT_EQ(get(s.name).substr(60, 4), std::string(4, '\0')) << s.name << " round " << round;

        // A change by key after it finds one record of its key.
        std::string rec;
        const KeyPlace place{s.key, s.first, true, s.length};
        ASSERT_NE(readByKey(o.kanal, place, baseKey(0), s.first, rec).outcome, ByKey::Gone);
        EXPECT_EQ(rec, wholeRecord(s, baseKey(0)));
        (void)writeByKey(o.kanal, place, baseKey(0), s.first, rec);
        expectKeysOnce(s, stored(s), round);
        DB_Close(o.kanal, o.wasOpen);
    }
    std::printf("[ figures  ] %s: %d kills, %d mid-shift, torn records %d before the next open, %d after\n",
                s.name.c_str(), rounds, midChange, tornBefore, tornAfter);
    // The kills met the shifts, not only the moments between them.
    EXPECT_GE(midChange, rounds / 10) << s.name;
}

TEST_F(TornRecordTest, AddressMasterOfRecordsLongerThanAPage) {
    constexpr int16_t kAddresses = 51;
    Subject s{"STAMM___.ADR", 896, 3, {1, 10}, 1500, {}};
    s.change = [&s](const std::string& path, Kanal& kanal, int32_t& anz, const std::string& key) {
        std::string k = key;
        int32_t position = 0;
        bool ok = false;
        insertWholeRecord(k, wholeRecord(s, key), kAddresses, kanal, anz, position, ok);
        if (!ok) ::_exit(3);
        DB_DeleteRec(path, position);
    };
    killLoop(s, {});
}

TEST_F(TornRecordTest, BillOfRecordsShorterThanAPage) {
    Subject s{"GROSS.PLV", P::kLength, P::kFirstDataRecord, P::PNr, 3500, {}};
    s.change = [](const std::string& path, Kanal& kanal, int32_t& anz, const std::string& key) {
        std::string nr = key, art = "GP";
        bool wasOpen = true;
        int16_t code = 0;
        const int32_t position = LVPositionEinfuegen(path, 101, kanal, anz, wasOpen, -1, nr, art, 0, code);
        if (position == 0) ::_exit(3);
        const KeyPlace bill{P::PNr, P::kFirstDataRecord, true, P::kLength};
        if (deleteByKey(kanal, bill, nr, position).outcome == ByKey::Gone) ::_exit(6);
    };
    // The record the bill's insert writes, taken from one insert into an
    // empty bill (no shift in this process: the killed ones fork from it).
    Subject empty = s;
    empty.name = "LEER.PLV";
    empty.records = 0;
    makeFile(empty);
    Opened o = open(empty.name, access::kRecordsShared);
    std::string nr = "A100000", art = "GP";
    int16_t code = 0;
    const int32_t position = LVPositionEinfuegen(path(empty), 101, o.kanal, o.anz, o.wasOpen, -1, nr, art, 0, code);
    ASSERT_EQ(position, s.first);
    const std::string inserted = stored(empty)[0];
    DB_Close(o.kanal, o.wasOpen);
    killLoop(s, inserted);
}

}  // namespace
}  // namespace bau::test
