// A killed chain rewrite whose note is then damaged. One damaged entry
// costs no more than itself: a version is made whole (the old one where
// every block can be given its old bytes, else the new one) and read whole
// by every user, before and after the next writer. A note damaged in both
// versions keeps its chain reported (F005) whoever writes meanwhile, until
// that chain is written anew; a note that cannot be used at all is never
// applied nor dropped: reads report F005 and writers are refused.

#include "platform/fs/file_system.h"
#include "records/chain_note.h"
#include "tests/chains/rewrite_note_fixture.h"

#include <xxhash.h>

#include <cstring>
#include <random>

namespace bau::test {
namespace {

constexpr Geometry g = k128;
constexpr int kChunks = 120;
// A kill at 8192 bytes into the file: blocks 2 to 64 hold the new version,
// the rest the old one.
constexpr int64_t kTear = 8192;
constexpr int kNewThere = 1;   // a chunk whose block the kill wrote
constexpr int kOldThere = 100; // one it did not reach

class DamagedNote : public RewriteNote {
protected:
    // A side file whose rewrite of version 1 to 2 was killed at kTear; the
    // chain's blocks. `was` and `will` get the file's bytes of version 1 and
    // of version 2 (from a file of its own, where the chain lies alike).
    std::vector<int32_t> killed(const std::string& name, std::string* was = nullptr, std::string* will = nullptr) {
        const std::vector<int32_t> list = build(name, g, kChunks);
        if (was) *was = bytes(name);
        if (will) {
            const std::string other = "NEU_" + name;
            std::vector<int32_t> own = build(other, g, kChunks);
            int32_t count = 0;
            Kanal kanal = openSide(other, count);
            EXPECT_EQ(write(kanal, g, 2, kChunks, own), ChainResult::Complete);
            DB_CloseAll();
            *will = bytes(other);
        }
        EXPECT_EQ(rewriteKilledAt(name, g, list, 2, kTear), kKilled);
        EXPECT_NE(rawFault(name, g, list, 1), "") << "the kill left the chain whole";
        return list;
    }

    std::string note(const std::string& name) { return bytes(name + std::string(chain::kNoteSuffix)); }
    void setNote(const std::string& name, const std::string& content) {
        std::ofstream(dir_.path() / (name + std::string(chain::kNoteSuffix)), std::ios::binary | std::ios::trunc)
            << content;
    }

    // Flips a bit in the note's copy of `blockBytes`.
    static void flipIn(std::string& note, const std::string& blockBytes) {
        const std::size_t at = note.find(blockBytes);
        ASSERT_NE(at, std::string::npos);
        note[at + 40] ^= 0x04;
    }

    // A killed rewrite whose note lost the old bytes where the kill wrote the
    // block and the new bytes where it did not: no version can be made whole.
    std::vector<int32_t> tornBothWays(const std::string& name) {
        std::string was, will;
        const std::vector<int32_t> list = killed(name, &was, &will);
        std::string damaged = note(name);
        flipIn(damaged, was.substr(std::size_t(list[kNewThere] - 1) * g.L(), g.L()));
        flipIn(damaged, will.substr(std::size_t(list[kOldThere] - 1) * g.L(), g.L()));
        setNote(name, damaged);
        return list;
    }

    // The next user: another owner's writer, in a process of its own.
    int nextWriter(const std::string& name) { return undoKilledAt(name, g, int64_t(1) << 40); }
};

const std::string kDamaged = "result 1; shown: F005";

// One entry of the note damaged (or its head, or its end cut off): a
// fresh read gives one version whole at once, and so do reads after the
// next writer, whose repair (cut short by a kill too, where given) leaves
// that version in the file.
TEST_F(DamagedNote, OneDamagedEntryStillLeavesOneVersionWhole) {
    struct Case {
        const char* name;
        int version;                 // the version made whole
        std::vector<int64_t> cuts;   // repairs killed at these bytes into the file
        std::function<void(std::string& note, const std::string& was, const std::string& will,
                           const std::vector<int32_t>& list)>
            damage;
    };
    const auto oldOf = [&](int chunk) {
        return [chunk](std::string& note, const std::string& was, const std::string&, const std::vector<int32_t>& list) {
            flipIn(note, was.substr(std::size_t(list[std::size_t(chunk)] - 1) * g.L(), g.L()));
        };
    };
    const auto newOf = [&](int chunk) {
        return [chunk](std::string& note, const std::string&, const std::string& will, const std::vector<int32_t>& list) {
            flipIn(note, will.substr(std::size_t(list[std::size_t(chunk)] - 1) * g.L(), g.L()));
        };
    };
    const Case cases[] = {
        // The old bytes of a block the kill wrote are lost: the new version
        // is finished, though its repair is killed twice.
        {"old bytes damaged where the block holds the new ones", 2, {3 * 4096, 10000}, oldOf(kNewThere)},
        // The block still holds the old bytes the note lost.
        {"old bytes damaged where the block still holds them", 1, {}, oldOf(kOldThere)},
        {"new bytes damaged where the block holds them", 1, {4096}, newOf(kNewThere)},
        {"new bytes damaged where the block holds the old ones", 1, {}, newOf(kOldThere)},
        {"the head damaged", 1, {}, [](std::string& note, auto&, auto&, auto&) { note[10] ^= 0x20; }},
        {"the note's end cut off", 1, {}, [](std::string& note, auto&, auto&, auto&) { note.resize(note.size() / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "EINS" + std::to_string(&c - cases) + ".PLT";
        std::string was, will;
        const std::vector<int32_t> list = killed(name, &was, &will);
        std::string damaged = note(name);
        c.damage(damaged, was, will, list);
        setNote(name, damaged);
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, c.version, true), "") << "read-only, before anybody wrote";
        for (const int64_t cut : c.cuts) EXPECT_EQ(undoKilledAt(name, g, cut), kKilled) << "repair cut at " << cut;
        EXPECT_EQ(nextWriter(name), 0);
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, c.version, true), "") << "read-only";
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, c.version, false), "") << "read-write";
        EXPECT_EQ(rawFault(name, g, list, c.version), "");
    }
}

// Old bytes lost where the kill wrote the block, new bytes lost where it did
// not: no version can be made whole. The chain is reported on every read,
// after another writer wrote another chain, after that writer's own rewrite
// was killed, and after a new record; written anew, it reads whole.
TEST_F(DamagedNote, AChainNoVersionMakesWholeIsReportedUntilWrittenAnew) {
    const std::string name = "BEIDE.PLT";
    const std::vector<int32_t> list = tornBothWays(name);
    const std::string torn = bytes(name).substr(g.L());
    const auto reported = [&](const std::string& when) {
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, 0, true), kDamaged) << when << ", read-only";
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, 0, false), kDamaged) << when << ", read-write";
        EXPECT_TRUE(bytes(name).substr(g.L(), torn.size()) == torn) << when << ": the torn blocks were written";
    };
    reported("at first");
    EXPECT_EQ(nextWriter(name), 0);
    reported("after another writer");

    // Another owner's chain of 30 chunks, then rewritten in place and
    // killed in its eighth block: its own note goes beside the torn chain's
    // record, and is undone.
    int32_t count = 0;
    std::vector<int32_t> other(32, 0);
    const auto otherChunks = [&](char fill) { return std::vector<std::string>(30, std::string(std::size_t(g.C), fill)); };
    {
        Kanal kanal = open(name, access::kBytesShared);
        ASSERT_EQ(writeChain(kanal, count, "L", kOther, g.C, otherChunks('a'), other), ChainResult::Complete);
        DB_CloseAll();
    }
    const int64_t otherAt = int64_t(other[1] - 1) * g.L();
    EXPECT_EQ(killedIn(
                  name, [&](FaultyFileSystem& fs) { fs.cutThrough(at(name), otherAt + 1000); },
                  [&](Kanal kanal) {
                      std::vector<int32_t> own = other;
                      int32_t n = 0;
                      (void)writeChain(kanal, n, "L", kOther, g.C, otherChunks('b'), own);
                  }),
              kKilled);
    reported("after another writer's rewrite was killed");
    {
        Kanal kanal = open(name, access::kBytesReadOnly);
        const ChainRead r = readChain(kanal, count, "L", kOther, g.C, other[1], 30);
        EXPECT_EQ(r.result, ChainResult::Complete);
        EXPECT_EQ(std::vector<std::string>(r.chunks.begin() + 1, r.chunks.end()), otherChunks('a'))
            << "the other chain is not its old version whole";
        DB_CloseAll();
    }

    EXPECT_EQ(runForked([&] {
                  (void)ownApartment(project());
                  int32_t anz = 0;
                  return newSideFileRecord(open(name, access::kBytesShared), int16_t(g.L()), anz) > 0 ? 0 : 1;
              }),
              0);
    reported("after a new record");

    EXPECT_EQ(runForked([&] {
                  (void)ownApartment(project());
                  std::vector<int32_t> own = list;
                  return write(open(name, access::kBytesShared), g, 3, kChunks, own) == ChainResult::Complete ? 0 : 1;
              }),
              0);
    EXPECT_EQ(freshRead(name, g, list[1], kChunks, 3, true), "") << "written anew, read-only";
    EXPECT_EQ(freshRead(name, g, list[1], kChunks, 3, false), "") << "written anew, read-write";
    EXPECT_EQ(rawFault(name, g, list, 3), "");
}

// While a torn chain is kept, writers of another chain of the side file
// killed at random moments on a slow drive, two or three in a row: every
// read of their chain gives one version whole, and the torn chain is still
// reported.
TEST_F(DamagedNote, WritersKilledWhileATornChainIsKeptLeaveTheirChainWhole) {
    const std::string name = "NEBEN.PLT";
    const std::vector<int32_t> list = tornBothWays(name);
    constexpr int kOthers = 200;
    std::vector<int32_t> other(kOthers + 2, 0);
    {
        Kanal kanal = open(name, access::kBytesShared);
        ASSERT_EQ(write(kanal, g, 1, kOthers, other, kOther), ChainResult::Complete);
        DB_CloseAll();
    }
    std::mt19937 random(67);
    int cut = 0;
    for (int round = 0; round < 5; ++round) {
        const int writers = 2 + int(random() % 2);
        for (int k = 0; k < writers; ++k) {
            const int from = 1000 * (round + 1) + 100 * k;
            EXPECT_TRUE(killAtWork(rewritingForEver(name, g, from, kOthers, other, kOther),
                std::chrono::microseconds(1 + random() % kKillWindowMicros), std::chrono::seconds(10)));
        }
        // The word stands for the torn chain: only the chunks tell.
        if (rawFault(name, g, other, 0) != "word set; ") ++cut;
        const bool readOnly = random() % 2 == 0;
        EXPECT_EQ(freshRead(name, g, other[1], kOthers, 0, readOnly, kOther), "")
            << "round " << round << (readOnly ? ", read-only" : ", read-write");
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, 0, !readOnly), kDamaged) << "round " << round;
    }
    std::printf("5 rounds, %d left the other chain torn\n", cut);
}

// The note of the previous build's layout: a 32-byte head ("BKN3", the
// word, L, the count, a check of the body and one of the head's first 24
// bytes), then the blocks' numbers, their old bytes and their new bytes.
std::string previousNote(uint32_t word, const std::vector<int32_t>& list, const std::string& was,
                         const std::string& will) {
    std::string numbers, olds, news;
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        const int32_t b = list[i];
        numbers.append(reinterpret_cast<const char*>(&b), 4);
        olds += was.substr(std::size_t(b - 1) * g.L(), g.L());
        news += will.substr(std::size_t(b - 1) * g.L(), g.L());
    }
    const std::string body = numbers + olds + news;
    std::string head(32, '\0');
    const uint32_t fields[] = {word, uint32_t(g.L()), uint32_t(list.size() - 2)};
    std::memcpy(head.data(), "BKN3", 4);
    std::memcpy(head.data() + 4, fields, sizeof fields);
    const uint64_t bodyCheck = XXH3_64bits(body.data(), body.size());
    std::memcpy(head.data() + 16, &bodyCheck, 8);
    const uint64_t headCheck = XXH3_64bits(head.data(), 24);
    std::memcpy(head.data() + 24, &headCheck, 8);
    return head + body;
}

// A note that cannot be used: never applied, never dropped. Reads report
// F005 and leave the file; the next writer is refused with an error that
// names the side file, and the word stays. A note of the previous build
// whose checks hold is applied.
TEST_F(DamagedNote, ANoteThatCannotBeUsedIsRefusedAndOneOfThePreviousBuildApplied) {
    struct Case {
        const char* name;
        bool usable;
        std::function<void(const std::string& name, const std::vector<int32_t>& list, const std::string& was,
                           const std::string& will)>
            damage;
    };
    const auto word = [&](const std::string& name) {
        uint32_t w = 0;
        std::memcpy(&w, bytes(name).data() + chain::kNoteWordAt, 4);
        return w;
    };
    const Case cases[] = {
        {"the note gone", false,
         [&](const std::string& name, auto&, auto&, auto&) {
             std::filesystem::remove(dir_.path() / (name + std::string(chain::kNoteSuffix)));
         }},
        {"both copies of the head damaged", false,
         [&](const std::string& name, auto&, auto&, auto&) {
             std::string n = note(name);
             for (std::size_t i = 0; i < 128; i += 8) n[i] ^= 0x10;
             setNote(name, n);
         }},
        {"another rewrite's note", false,
         [&](const std::string& name, auto& list, auto& was, auto& will) {
             setNote(name, previousNote(word(name) ^ 0x100, list, was, will));
         }},
        {"the previous build's note, a byte of it damaged", false,
         [&](const std::string& name, auto& list, auto& was, auto& will) {
             std::string n = previousNote(word(name), list, was, will);
             n[n.size() / 2] ^= 0x01;
             setNote(name, n);
         }},
        {"the previous build's note", true,
         [&](const std::string& name, auto& list, auto& was, auto& will) {
             setNote(name, previousNote(word(name), list, was, will));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "NOTIZ" + std::to_string(&c - cases) + ".PLT";
        std::string was, will;
        const std::vector<int32_t> list = killed(name, &was, &will);
        c.damage(name, list, was, will);
        if (c.usable) {
            EXPECT_EQ(freshRead(name, g, list[1], kChunks, 1, true), "");
            EXPECT_EQ(nextWriter(name), 0);
            EXPECT_EQ(rawFault(name, g, list, 1), "");
            continue;
        }
        const std::string torn = bytes(name);
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, 1, true), kDamaged) << "read-only";
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, 1, false), kDamaged) << "read-write";
        EXPECT_EQ(nextWriter(name), kKilled) << "the next writer was not refused";
        EXPECT_TRUE(bytes(name) == torn) << "the file changed";
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, 1, true), kDamaged) << "after the writer";
        std::unique_ptr<File> file;
        ASSERT_TRUE(fileSystem().open(at(name), OpenMode{Access::readWrite}, file).ok());
        const Status refused = chain::settlePendingRewrite(*file, g.L());
        (void)file->close();
        EXPECT_EQ(refused.code, 62);
        EXPECT_NE(refused.detail.find("Die Folgedatei " + at(name)), std::string::npos) << refused.detail;
        EXPECT_NE(refused.detail.find("beschädigt"), std::string::npos) << refused.detail;
    }
}

}  // namespace
}  // namespace bau::test
