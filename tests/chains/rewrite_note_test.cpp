// The note of a chain rewrite in place when a second fault meets the first:
// the user who undoes a dead writer's rewrite dies too (cut at a page
// boundary, as a kill leaves a write, once or again and again), the file
// is copied before anybody undoes, the note is damaged or gone, or another
// user's close holds the note's byte just then. Every user is a process of
// its own; a "killed" writer is one whose write the file layer's twin cut
// at a page boundary and that ends in the error dialog at once, or one
// killed at random. Afterwards every read gives the old version whole, or
// (where the note cannot be used) reports the damage: never a mix as whole.

#include "platform/fs/faulty_file_system.h"
#include "platform/fs/forwarding.h"
#include "records/file_copy.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/forked.h"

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

const std::string kOwner = "01.02.0010    ";
const std::string kOther = "07.00.0001    ";
constexpr int kKilled = 7;  // the exit of a writer that died in its dialog

// A side file's geometry: the owner key is 14 long, so L = 25 + C.
struct Geometry {
    int16_t C;
    int L() const { return 25 + C; }
};
constexpr Geometry k192{167};  // 4096 is no multiple of L: kills tear blocks
constexpr Geometry k100{75};
constexpr Geometry k128{103};

// Chunk i of version v of m chunks, with a fill of its own.
std::string chunkText(int v, int i, int m, Geometry g) {
    char head[40];
    std::snprintf(head, sizeof head, "v%04d c%04d/%04d ", v, i, m);
    std::string text(head);
    text.resize(std::size_t(g.C), char('A' + (v * 7 + i) % 26));
    return text;
}

// Empty when `chunks` are version `v` (any, when 0) whole, else what is wrong.
std::string faultOf(ChainResult r, const std::vector<std::string>& chunks, int m, Geometry g, int v = 0) {
    if (r != ChainResult::Complete) return "result " + std::to_string(int(r));
    if (int(chunks.size()) != m) return std::to_string(chunks.size()) + " chunks";
    if (v == 0) v = std::atoi(chunks[0].substr(1, 4).c_str());
    int wrong = 0;
    std::string first;
    for (int i = 1; i <= m; ++i)
        if (chunks[std::size_t(i - 1)] != chunkText(v, i, m, g) && ++wrong == 1)
            first = "chunk " + std::to_string(i) + " reads '" + chunks[std::size_t(i - 1)].substr(0, 16) + "'";
    return wrong == 0 ? "" : std::to_string(wrong) + " chunks not of v" + std::to_string(v) + ", " + first;
}

class RewriteNote : public ChainTest {
protected:
    std::string project() const { return projekt_.folder() + "PROJEKT"; }

    Kanal open(const std::string& name, int16_t mode) {
        std::string path = at(name);
        Kanal kanal;
        int32_t anz = 0;
        bool wasOpen = false;
        DB_Open(path, mode, kanal, anz, wasOpen);
        return kanal;
    }

    // Version v of m chunks through `list` (zeros: new blocks in one run).
    ChainResult write(Kanal kanal, Geometry g, int v, int m, std::vector<int32_t>& list) {
        std::vector<std::string> chunks;
        for (int i = 1; i <= m; ++i) chunks.push_back(chunkText(v, i, m, g));
        int32_t count = 0;
        return writeChain(kanal, count, "L", kOwner, g.C, chunks, list);
    }

    // A side file with version 1 of m chunks, in one run from block 2, and
    // nobody on it; the chain's block list.
    std::vector<int32_t> build(const std::string& name, Geometry g, int m) {
        int32_t count = 0;
        Kanal kanal = openSide(name, count);
        std::vector<int32_t> list(std::size_t(m) + 2, 0);
        EXPECT_EQ(write(kanal, g, 1, m, list), ChainResult::Complete);
        DB_CloseAll();
        return list;
    }

    // In a process of its own: `work` on a channel that may write, through
    // the twin (set by `arm`); a dialog ends the process as a kill would.
    int killedIn(const std::string& name, const std::function<void(FaultyFileSystem&)>& arm,
                 const std::function<void(Kanal)>& work) {
        return runForked([&] {
            const auto host = ownApartment(project());
            auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
            setFileSystem(faulty);
            host->form({FormAction::call([](FormModel&) { ::_exit(kKilled); })});
            arm(*faulty);
            work(open(name, access::kBytesShared));
            return 0;
        });
    }

    // A writer of version v killed at `cut` into the file.
    int rewriteKilledAt(const std::string& name, Geometry g, const std::vector<int32_t>& list, int v, int64_t cut) {
        return killedIn(
            name, [&](FaultyFileSystem& fs) { fs.cutThrough(at(name), cut); },
            [&](Kanal kanal) {
                std::vector<int32_t> own = list;
                (void)write(kanal, g, v, int(list.size()) - 2, own);
            });
    }

    // The next writer (of another owner's new chain) killed at `cut` into
    // the file, which is where it puts a dead writer's rewrite back.
    int undoKilledAt(const std::string& name, Geometry g, int64_t cut) {
        return killedIn(
            name, [&](FaultyFileSystem& fs) { fs.cutThrough(at(name), cut); },
            [&](Kanal kanal) {
                std::vector<int32_t> other(3, 0);
                int32_t count = 0;
                (void)writeChain(kanal, count, "L", kOther, g.C, {std::string(std::size_t(g.C), 'o')}, other);
            });
    }

    // A fresh process reads the chain: empty when it is version v whole
    // and nothing was shown; else the fault, and the messages shown.
    std::string freshRead(const std::string& name, Geometry g, int32_t head, int m, int v, bool readOnly) {
        const std::filesystem::path report = dir_.path() / "report.txt";
        std::filesystem::remove(report);
        const int code = runForked([&] {
            const auto host = ownApartment(project());
            Kanal kanal = open(name, readOnly ? access::kBytesReadOnly : access::kBytesShared);
            int32_t count = 0;
            const ChainRead r = readChain(kanal, count, "L", kOwner, g.C, head, std::size_t(m));
            std::string fault = faultOf(r.result, {r.chunks.begin() + 1, r.chunks.begin() + 1 + r.n}, m, g, v);
            for (const ShownDialog& d : host->shown()) fault += "; shown: " + d.text.substr(0, 4) + d.formName;
            std::ofstream(report) << fault;
            return 0;
        });
        if (code != 0) return "the reader ended with " + std::to_string(code);
        std::ifstream in(report);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The chain as the file holds it: empty when it is version v whole and
    // the header's word is NUL.
    std::string rawFault(const std::string& name, Geometry g, const std::vector<int32_t>& list, int v) {
        const std::string file = bytes(name);
        std::string fault = file.substr(60, 4) == std::string(4, '\0') ? "" : "word set; ";
        std::vector<std::string> chunks;
        const int m = int(list.size()) - 2;
        for (int i = 1; i <= m; ++i)
            chunks.push_back(file.substr(std::size_t(list[std::size_t(i)] - 1) * std::size_t(g.L()) + 25,
                                         std::size_t(g.C)));
        return fault + faultOf(ChainResult::Complete, chunks, m, g, v);
    }
};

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

// The file layer of a slow drive: a write to the side file goes to it page
// by page (as the system copies it), a moment apart, so that a kill meets
// the writes of the blocks and stops them at a page boundary.
class PageByPage final : public ForwardingFileSystem {
public:
    PageByPage(std::shared_ptr<FileSystem> target, std::string side)
        : ForwardingFileSystem(std::move(target)), side_(std::move(side)) {}
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok() && path == side_) file = std::make_unique<Paged>(std::move(file));
        return s;
    }

private:
    class Paged final : public ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        Status writeAt(int64_t offset, std::string_view data) override {
            while (!data.empty()) {
                const std::size_t piece = std::min(data.size(), std::size_t(4096 - offset % 4096));
                if (Status s = ForwardingFile::writeAt(offset, data.substr(0, piece)); !s.ok()) return s;
                offset += int64_t(piece);
                data.remove_prefix(piece);
                if (!data.empty()) std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            return Status::Ok();
        }
    };
    std::string side_;
};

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
            EXPECT_TRUE(killAtWork(
                [&](int started) {
                    (void)ownApartment(project());
                    setFileSystem(std::make_shared<PageByPage>(currentFileSystem(), at(name)));
                    Kanal kanal = open(name, access::kBytesShared);
                    (void)!::write(started, "s", 1);
                    for (int v = from;; ++v) {
                        std::vector<int32_t> own = list;
                        if (write(kanal, g, v, kChunks, own) != ChainResult::Complete) ::_exit(3);
                    }
                },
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

// A killed rewrite's note damaged, gone or another file's: never applied.
// Readers on either channel walk the blocks as they are and report F005
// (the chain is Damaged), the file left as it is, word and all; the next
// writer drops the word and writes no noted block.
TEST_F(RewriteNote, ADamagedNoteIsNeverApplied) {
    const Geometry g = k128;
    constexpr int kChunks = 120;
    // The first entry's place and an entry's length, found by the block
    // numbers 2 and 3 that the first two entries begin with.
    const auto entries = [](const std::string& note, std::size_t& first, std::size_t& length) {
        const std::string two("\2\0\0\0", 4), three("\3\0\0\0", 4);
        first = note.find(two, 16);
        length = note.find(three, first + 4) - first;
    };
    struct Case {
        const char* name;
        std::function<void(std::string& note, const std::string& foreign, const std::string& oldBlock)> damage;
    };
    const Case cases[] = {
        {"a bit of the old bytes flipped",
         [](std::string& note, const std::string&, const std::string& oldBlock) {
             note[note.find(oldBlock) + 40] ^= 0x04;
         }},
        {"a block number off by one",
         [&](std::string& note, const std::string&, const std::string&) {
             std::size_t first = 0, length = 0;
             entries(note, first, length);
             note[first + 7 * length] += 1;
         }},
        {"two entries swapped",
         [&](std::string& note, const std::string&, const std::string&) {
             std::size_t first = 0, length = 0;
             entries(note, first, length);
             std::swap_ranges(note.begin() + std::ptrdiff_t(first + 5 * length),
                              note.begin() + std::ptrdiff_t(first + 6 * length),
                              note.begin() + std::ptrdiff_t(first + 6 * length));
         }},
        {"the note cut short", [](std::string& note, const std::string&, const std::string&) { note.resize(note.size() / 2); }},
        {"another file's note", [](std::string& note, const std::string& foreign, const std::string&) { note = foreign; }},
        {"the note gone", nullptr},
    };
    // Another side file's note of the same chain, killed the same way.
    const std::vector<int32_t> list = build("FREMD.PLT", g, kChunks);
    ASSERT_EQ(rewriteKilledAt("FREMD.PLT", g, list, 2, 8192), kKilled);
    const std::string foreign = bytes("FREMD.PLT.chain");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "NOTE" + std::to_string(&c - cases) + ".PLT";
        build(name, g, kChunks);
        const std::string oldBlock = block(name, list[100], g.L());
        ASSERT_EQ(rewriteKilledAt(name, g, list, 2, 8192), kKilled);
        const std::filesystem::path notePath = dir_.path() / (name + ".chain");
        if (c.damage) {
            std::string note = bytes(name + ".chain");
            c.damage(note, foreign, oldBlock);
            std::ofstream(notePath, std::ios::binary | std::ios::trunc) << note;
        } else {
            std::filesystem::remove(notePath);
        }
        const std::string torn = bytes(name);
        ASSERT_NE(rawFault(name, g, list, 1), "");
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, 1, true), "result 1; shown: F005") << "read-only";
        EXPECT_EQ(freshRead(name, g, list[1], kChunks, 1, false), "result 1; shown: F005") << "read-write";
        EXPECT_TRUE(bytes(name) == torn) << "a reader changed the file";
        // The next writer: the word goes, the noted blocks stay as they are.
        EXPECT_EQ(undoKilledAt(name, g, int64_t(1) << 40), 0);
        const std::string after = bytes(name);
        EXPECT_EQ(after.substr(60, 4), std::string(4, '\0'));
        const std::size_t from = std::size_t(list[1] - 1) * std::size_t(g.L());
        const std::size_t to = std::size_t(list[kChunks]) * std::size_t(g.L());
        EXPECT_TRUE(after.substr(from, to - from) == torn.substr(from, to - from)) << "the note was applied";
    }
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
