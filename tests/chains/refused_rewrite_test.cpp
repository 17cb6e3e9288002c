// A chain rewrite whose writes are refused or cut short: the side file is
// afterwards the old chain or the new one, as the result says, and its count
// never claims a block nobody wrote.

#include "platform/fs/forwarding.h"
#include "platform/utility/number_images.h"
#include "records/side_files.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/forked.h"

#include <csignal>
#include <sys/resource.h>

namespace bau::test {
namespace {

using util::CVL;

const std::string kKey = "01.02.0010    ";
const std::string kOther = "01.02.0020    ";
constexpr int16_t kC = 103;
constexpr int kL = 128;
const std::string kSide = "TEXTE.PLT";

std::vector<std::string> chunksOf(char first, int count) {
    std::vector<std::string> chunks;
    for (int i = 0; i < count; ++i) chunks.push_back(std::string(kC, char(first + i)));
    return chunks;
}

// The fault twin of these tests, over the side file's writes only: the
// n-th write is refused whole or written only in its first half (but a
// header word) and then failed (as a full disk or a size limit ends a write); with `persistent`
// every later write is refused too. It notes whether any write reached the
// chain's old blocks (past the header, inside the old file).
struct WritePlan {
    std::string file;  // the file whose writes count
    int at = 0;        // 0: no fault
    bool cut = false;
    bool persistent = false;
    int64_t oldSize = 0;
    int calls = 0;
    bool hit = false;
    bool touchedOld = false;
};

class FaultingFile final : public ForwardingFile {
public:
    FaultingFile(std::unique_ptr<File> target, std::shared_ptr<WritePlan> plan)
        : ForwardingFile(std::move(target)), plan_(std::move(plan)) {}
    Status writeAt(int64_t offset, std::string_view data) override {
        WritePlan& p = *plan_;
        if (p.at == 0) return ForwardingFile::writeAt(offset, data);
        ++p.calls;
        const bool fails = p.calls == p.at || (p.calls > p.at && p.persistent);
        // A header word (at most 8 bytes) is written whole or not at all: a
        // kill stops a write between pages, and a full disk or a size limit
        // stops none inside the bytes the file holds already.
        if (!fails || (p.calls == p.at && p.cut && data.size() > 8)) {
            const std::string_view part = fails ? data.substr(0, data.size() / 2) : data;
            if (offset >= kL && offset < p.oldSize && !part.empty()) p.touchedOld = true;
            Status s = ForwardingFile::writeAt(offset, part);
            if (!fails) return s;
        }
        p.hit = p.hit || p.calls == p.at;
        return Status::Error(err::kDiskFull, errorText(err::kDiskFull));
    }

private:
    std::shared_ptr<WritePlan> plan_;
};

class FaultingFileSystem final : public ForwardingFileSystem {
public:
    FaultingFileSystem(std::shared_ptr<FileSystem> target, std::shared_ptr<WritePlan> plan)
        : ForwardingFileSystem(std::move(target)), plan_(std::move(plan)) {}
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok() && path.ends_with(plan_->file)) file = std::make_unique<FaultingFile>(std::move(file), plan_);
        return s;
    }

private:
    std::shared_ptr<WritePlan> plan_;
};

// A chain of `from` chunks with another owner's chain behind it, so that
// a chain that grows gets blocks apart from its own; `split` puts its last
// chunk apart from the others too, so its own blocks are two runs.
struct Shape {
    const char* name;
    int from;
    int to;
    bool split;
};

constexpr Shape kShapes[] = {
    {"grows", 3, 6, false},
    {"shrinks", 6, 3, false},
    {"grows from blocks apart", 3, 6, true},
};

class RefusedRewrite : public ChainTest {
protected:
    // Builds the old chain; its head is kept in head_ and the file in old_.
    void prepare(const Shape& shape) {
        DB_CloseAll();
        std::filesystem::remove(dir_.path() / kSide);
        int32_t count = 0;
        Kanal kanal = openSide(kSide, count);
        std::vector<int32_t> blocks(40, 0);
        const int first = shape.split ? shape.from - 1 : shape.from;
        ASSERT_EQ(writeChain(kanal, count, "T", kKey, kC, chunksOf('a', first), blocks), ChainResult::Complete);
        std::vector<int32_t> other(4, 0);
        ASSERT_EQ(writeChain(kanal, count, "T", kOther, kC, chunksOf('z', 1), other), ChainResult::Complete);
        if (shape.split) {
            ASSERT_EQ(writeChain(kanal, count, "T", kKey, kC, chunksOf('a', shape.from), blocks), ChainResult::Complete);
        }
        head_ = blocks[1];
        DB_CloseAll();
        old_ = bytes(kSide);
        oldCount_ = CVL(old_);
    }

    // Reads the old chain for its block list and writes the new one.
    ChainResult rewrite(const Shape& shape) {
        int32_t count = 0;
        Kanal kanal = openSide(kSide, count);
        ChainRead now = readChain(kanal, count, "T", kKey, kC, head_, 40);
        if (now.result != ChainResult::Complete || now.n != shape.from) return ChainResult::Damaged;
        const ChainResult r = writeChain(kanal, count, "T", kKey, kC, chunksOf('p', shape.to), now.blocks);
        if (r == ChainResult::Complete) {
            EXPECT_EQ(now.blocks[1], head_) << "a rewrite keeps its head";
        }
        DB_CloseAll();
        return r;
    }

    // Through a fresh channel: the new chain when the rewrite was reported
    // done, else the old one whole; the count within the blocks written.
    // `stuck`: the chain's own blocks were overwritten in part and every
    // later write refused, so nothing could put them back. The file is
    // looked at once the reader has come: a rewrite whose note the writer
    // could not clear is the next user's to put right.
    void expectOldOrNew(const Shape& shape, ChainResult reported, bool stuck) {
        int32_t anz = 0;
        Kanal kanal = openSide(kSide, anz);
        ChainRead back = readChain(kanal, anz, "T", kKey, kC, head_, 40);
        DB_CloseAll();
        const std::string now = bytes(kSide);
        const int32_t count = CVL(now);
        EXPECT_LE(int64_t{count} * kL, int64_t(now.size())) << "the count claims blocks never written";
        EXPECT_GE(count, oldCount_);
        if (reported == ChainResult::Complete) {
            EXPECT_EQ(back.result, ChainResult::Complete);
            EXPECT_EQ(back.n, shape.to);
            for (int i = 1; i <= back.n; ++i) EXPECT_EQ(back.chunks[std::size_t(i)], std::string(kC, char('p' + i - 1)));
            return;
        }
        if (stuck) return;
        EXPECT_EQ(back.result, ChainResult::Complete);
        EXPECT_EQ(back.n, shape.from);
        EXPECT_TRUE(now.compare(4, old_.size() - 4, old_, 4) == 0) << "the old blocks are as they were";
        // What lies past the old count and below the new one was written
        // whole: blocks of the new chain.
        for (int32_t b = oldCount_ + 1; b <= count; ++b) {
            const std::string blk = now.substr(std::size_t(b - 1) * kL, kL);
            EXPECT_EQ(blk.substr(10, 1 + kKey.size()), "T" + kKey) << "block " << b;
            EXPECT_EQ(blk.substr(25), std::string(kC, blk[25])) << "block " << b;
        }
    }

    int32_t head_ = 0;
    std::string old_;
    int32_t oldCount_ = 0;
};

// Each write of the rewrite in turn refused or cut short, once or with every
// later write refused too.
TEST_F(RefusedRewrite, EachWriteRefusedOrCutShortLeavesOldOrNew) {
    auto plan = std::make_shared<WritePlan>();
    auto faulting = std::make_shared<FaultingFileSystem>(currentFileSystem(), plan);
    for (const Shape& shape : kShapes) {
        for (bool cut : {false, true}) {
            for (bool persistent : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + (cut ? ", cut short" : ", refused") +
                             (persistent ? ", then every write refused" : " once"));
                bool hit = true;
                for (int n = 1; hit && n < 40; ++n) {
                    SCOPED_TRACE(n);
                    setFileSystem(nullptr);
                    prepare(shape);
                    setFileSystem(faulting);
                    *plan = WritePlan{kSide, n, cut, persistent, int64_t(old_.size())};
                    const ChainResult r = rewrite(shape);
                    hit = plan->hit;
                    plan->at = 0;
                    setFileSystem(nullptr);
                    if (!hit) {
                        EXPECT_EQ(r, ChainResult::Complete);
                    }
                    // Once the chain's own blocks were overwritten in part,
                    // a disk that refuses every write from then on leaves
                    // no way to put them back: the rewrite is reported
                    // failed, and its blocks hold what reached the disk.
                    const bool stuck = persistent && hit && plan->touchedOld;
                    if (stuck) {
                        EXPECT_NE(r, ChainResult::Complete);
                    }
                    expectOldOrNew(shape, r, stuck);
                }
                EXPECT_FALSE(hit) << "the rewrite never ran untouched";
            }
        }
    }
}

// A size limit stops the blocks a chain grows by (the system writes up to
// the limit and refuses the rest); the blocks it overwrites lie within it.
TEST_F(RefusedRewrite, SizeLimitLeavesOldOrNew) {
    for (const Shape& shape : kShapes) {
        const int grows = std::max(0, shape.to - shape.from);
        for (int64_t extra : {int64_t{0}, int64_t{kL / 2}, int64_t{kL} * grows - 1, int64_t{kL} * grows}) {
            if (extra < 0) continue;
            SCOPED_TRACE(std::string(shape.name) + ", limit " + std::to_string(extra) + " bytes past the file");
            prepare(shape);
            const int64_t limit = int64_t(old_.size()) + extra;
            const int code = runForked([&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit fsize{rlim_t(limit), rlim_t(limit)};
                if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) return 200;
                return int(rewrite(shape));
            });
            ASSERT_GE(code, 0);
            ASSERT_LT(code, 200);
            const auto reported = ChainResult(code);
            EXPECT_EQ(reported == ChainResult::Complete, extra >= int64_t{kL} * grows);
            expectOldOrNew(shape, reported, false);
        }
    }
}

// A record of its own in the side file (the apportionment record of a
// position) is counted only once it is written: a refused write leaves the
// file as it was, and the next record gets the number.
TEST_F(RefusedRewrite, ARecordOfItsOwnIsCountedOnlyOnceWritten) {
    auto plan = std::make_shared<WritePlan>();
    auto faulting = std::make_shared<FaultingFileSystem>(currentFileSystem(), plan);
    prepare(kShapes[0]);
    const std::string record(std::size_t(kL), 'u');
    setFileSystem(faulting);
    *plan = WritePlan{kSide, 1, false, true, int64_t(old_.size())};
    int32_t count = 0, anz = 0;
    Kanal kanal = openSide(kSide, count);
    EXPECT_EQ(newSideFileRecord(kanal, kL, anz, record), 0);
    DB_CloseAll();
    setFileSystem(nullptr);
    EXPECT_TRUE(plan->hit);
    EXPECT_EQ(bytes(kSide), old_);

    kanal = openSide(kSide, count);
    const int32_t nr = newSideFileRecord(kanal, kL, anz, record);
    DB_CloseAll();
    const std::string now = bytes(kSide);
    EXPECT_EQ(nr, oldCount_ + 1);
    EXPECT_EQ(CVL(now), nr);
    EXPECT_EQ(now.substr(std::size_t(nr - 1) * kL, std::size_t(kL)), record);
}

}  // namespace
}  // namespace bau::test
