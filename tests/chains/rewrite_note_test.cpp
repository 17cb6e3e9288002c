// The note of a chain rewrite in place when a second fault meets the first:
// the user who undoes a dead writer's rewrite dies too (cut at a page
// boundary, as a kill leaves a write, once or again and again), the file
// is copied before anybody undoes, or another user's close holds the
// note's byte just then (a damaged note: damaged_note_test.cpp). Every user is a process of
// its own; a "killed" writer is one whose write the file layer's twin cut
// at a page boundary and that ends in the error dialog at once, or one
// killed at random. Afterwards every read gives the old version whole, or
// (where the note cannot be used) reports the damage: never a mix as whole.

#include "platform/fs/faulty_file_system.h"
#include "platform/fs/forwarding.h"
#include "records/file_copy.h"
#include "tests/chains/rewrite_note_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace bau::test {
namespace {

// A rewrite in place killed at a page boundary, then the users who undo it
// killed too, each below the blocks torn before: blocks of the old
// version, of the new one and torn ones mixed. A reader on a read-only
// channel and one on a channel that may write (which puts the old version
// back) each read the old version whole, and the file holds it after.
TEST_F(RewriteNote, AnUndoCutAgainAndAgainStillGivesTheOldVersionWhole) {
    struct Case {
        const char* name;
        Geometry g;
        int chunks;
        int64_t rewriteCut;
        std::vector<int64_t> undoCuts;
    };
    const Case cases[] = {
        {"2,000 chunks of 192 bytes, the undo cut once", k192, 2000, 61 * 4096, {4 * 4096}},
        {"2,000 chunks of 192 bytes, the undo cut three times", k192, 2000, 85 * 4096, {47 * 4096, 16 * 4096, 4096}},
        {"120 chunks of 100 bytes, the undo cut once", k100, 120, 2 * 4096, {4096}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "CUT" + std::to_string(&c - cases) + ".PLT";
        const std::vector<int32_t> list = build(name, c.g, c.chunks);
        ASSERT_EQ(rewriteKilledAt(name, c.g, list, 2, c.rewriteCut), kKilled);
        for (const int64_t cut : c.undoCuts) EXPECT_EQ(undoKilledAt(name, c.g, cut), kKilled) << "undo cut at " << cut;
        EXPECT_NE(rawFault(name, c.g, list, 1), "") << "the kills left the old version whole";
        EXPECT_EQ(freshRead(name, c.g, list[1], c.chunks, 1, true), "") << "read-only";
        EXPECT_EQ(freshRead(name, c.g, list[1], c.chunks, 1, false), "") << "read-write";
        EXPECT_EQ(rawFault(name, c.g, list, 1), "");
    }
}

// Writers of a 2,000-chunk chain on a slow drive killed at random moments,
// each next one killed soon after it began (often while it puts the dead
// one's rewrite back), two or three in a row before anybody reads: both
// readers read one version whole, and the file holds one after.
TEST_F(RewriteNote, WritersKilledOneAfterAnotherLeaveOneVersionWhole) {
    const Geometry g = k192;
    constexpr int kChunks = 2000;
    const std::string name = "KILLS.PLT";
    const std::vector<int32_t> list = build(name, g, kChunks);
    std::mt19937 random(61);
    int faults = 0, torn = 0;
    for (int round = 0; round < 6; ++round) {
        const int undoers = 1 + int(random() % 2);
        for (int k = 0; k <= undoers; ++k) {
            // The first one 1 µs to 100 ms into its rewrites (a first
            // rewrite of 2,000 chunks takes some 20 ms in a fresh process),
            // the next ones within 20 ms of their start.
            const auto after = std::chrono::microseconds(
                1 + random() % (k == 0 ? 5 * kKillWindowMicros : kKillWindowMicros));
            const int from = 1000 * (round + 1) + 100 * k;
            EXPECT_TRUE(killAtWork(rewritingForEver(name, g, from, kChunks, list),
                after, std::chrono::seconds(10)));
        }
        if (!rawFault(name, g, list, 0).empty()) ++torn;
        const bool readOnlyFirst = random() % 2 == 0;
        for (const bool readOnly : {readOnlyFirst, !readOnlyFirst}) {
            const std::string fault = freshRead(name, g, list[1], kChunks, 0, readOnly);
            if (!fault.empty()) {
                ++faults;
                ADD_FAILURE() << "round " << round << (readOnly ? ", read-only: " : ", read-write: ") << fault;
            }
        }
        EXPECT_EQ(rawFault(name, g, list, 0), "") << "round " << round;
    }
    std::printf("6 rounds, %d left the chain torn; %d faulty reads\n", torn, faults);
}

// A rewrite of a chain in three runs killed with the chain torn, then the
// file copied before anybody else writes: the copy holds the old version
// whole and no word, and so does the source.
TEST_F(RewriteNote, ACopyHoldsWhatAReaderOfTheSourceReads) {
    const Geometry g = k128;
    const std::string name = "QUELLE.PLT";
    // 40 chunks in three runs, another owner's block between them.
    int32_t count = 0;
    Kanal kanal = openSide(name, count);
    std::vector<int32_t> list(42, 0);
    for (int m : {3, 17, 40}) {
        if (m > 3) {
            std::vector<int32_t> other(3, 0);
            ASSERT_EQ(writeChain(kanal, count, "L", kOther, g.C, {std::string(std::size_t(g.C), 'o')}, other),
                      ChainResult::Complete);
        }
        std::vector<std::string> chunks;
        for (int i = 1; i <= m; ++i) chunks.push_back(chunkText(1, i, 40, g));
        list.resize(std::size_t(m) + 2, 0);
        ASSERT_EQ(writeChain(kanal, count, "L", kOwner, g.C, chunks, list), ChainResult::Complete);
    }
    DB_CloseAll();
    // Killed in its third run, at the first page boundary.
    ASSERT_EQ(rewriteKilledAt(name, g, list, 2, 4096), kKilled);
    ASSERT_NE(rawFault(name, g, list, 1), "");
    const int code = runForked([&] {
        (void)ownApartment(project());
        return D_FileCopy(at(name), at("KOPIE.PLT")) ? 0 : 1;
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(rawFault("KOPIE.PLT", g, list, 1), "");
    EXPECT_EQ(freshRead("KOPIE.PLT", g, list[1], 40, 1, true), "") << "the copy, read-only";
    EXPECT_EQ(freshRead("KOPIE.PLT", g, list[1], 40, 1, false), "") << "the copy, read-write";
    EXPECT_EQ(rawFault(name, g, list, 1), "") << "the source";
}

// The file layer of a user whose drive is slow: once armed, its next read
// of a file's first bytes says so on `signal`, then takes 50 ms, with its
// short lock of them held meanwhile (as the system's read holds it).
class SlowHeader final : public ForwardingFileSystem {
public:
    SlowHeader(std::shared_ptr<FileSystem> target, int signal) : ForwardingFileSystem(std::move(target)), signal_(signal) {}
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<Slow>(std::move(file), *this);
        return s;
    }
    bool armed = false;

private:
    class Slow final : public ForwardingFile {
    public:
        Slow(std::unique_ptr<File> target, SlowHeader& fs) : ForwardingFile(std::move(target)), fs_(fs) {}
        Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override {
            if (!fs_.armed || offset != 0) return ForwardingFile::readAt(offset, buf, got);
            fs_.armed = false;
            // Held already where the caller holds the bytes itself.
            bool held = false;
            (void)target().tryLock(0, int64_t(buf.size()), LockKind::shared, held);
            (void)!::write(fs_.signal_, "c", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Status s = ForwardingFile::readAt(offset, buf, got);
            if (held) (void)target().unlock(0, int64_t(buf.size()));
            return s;
        }

    private:
        SlowHeader& fs_;
    };
    int signal_;
};

// One user closes the side file while its drive is slow: its close holds
// the note's byte while it reads the header. Another user rewrites the
// chain just then: its rewrite waits that hold out and is done, with no
// dialog.
TEST_F(RewriteNote, ARewriteWaitsOutAnotherUsersCloseOfTheNote) {
    const Geometry g = k128;
    const std::string name = "CLOSE.PLT";
    const std::vector<int32_t> list = build(name, g, 40);
    for (int round = 0; round < 3; ++round) {
        int closing[2];
        ASSERT_EQ(::pipe(closing), 0);
        const std::vector<int> codes = runForked(2, [&](int who) {
            const auto host = ownApartment(project());
            if (who == 0) {
                auto slow = std::make_shared<SlowHeader>(currentFileSystem(), closing[1]);
                setFileSystem(slow);
                std::vector<int32_t> own = list;
                if (write(open(name, access::kBytesShared), g, 10 * round + 2, 40, own) != ChainResult::Complete) return 2;
                slow->armed = true;
                DB_CloseAll();
                return 0;
            }
            Kanal kanal = open(name, access::kBytesShared);
            pollfd wait{closing[0], POLLIN, 0};
            char c = 0;
            if (::poll(&wait, 1, 10000) != 1 || ::read(closing[0], &c, 1) != 1) return 3;
            std::vector<int32_t> own = list;
            const ChainResult r = write(kanal, g, 10 * round + 3, 40, own);
            return r == ChainResult::Complete && host->shown().empty() ? 0 : 1;
        });
        ::close(closing[0]);
        ::close(closing[1]);
        EXPECT_EQ(codes, (std::vector<int>{0, 0})) << "round " << round;
        EXPECT_EQ(rawFault(name, g, list, 10 * round + 3), "");
    }
}

}  // namespace
}  // namespace bau::test
