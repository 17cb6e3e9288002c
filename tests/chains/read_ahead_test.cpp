// A chain is read in runs of consecutive blocks after its head. Runs can
// take in blocks of other chains (another user appended between two writes
// of one chain) and blocks another user holds locked; neither may change
// what is read.

#include "core/apartment.h"
#include "platform/fs/file_system.h"
#include "tests/chains/chain_fixture.h"

#include <thread>

namespace bau::test {
namespace {

constexpr int16_t kC = 103;
constexpr int kL = 128;
const std::string kOurs = "01.02.0010    ";
const std::string kTheirs = "07.00.0001    ";

std::vector<std::string> chunks(const std::string& tag, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) {
        std::string c = tag + std::to_string(i);
        c.resize(kC, char('a' + i));
        out.push_back(c);
    }
    return out;
}

class ReadAhead : public ChainTest {
protected:
    // Another user: an apartment and channel of its own, on another thread.
    void theirChain(const std::string& path, int count) {
        std::thread([&] {
            Apartment::reset();
            std::string name = path;
            Kanal kanal;
            int32_t anz = 0;
            std::vector<std::string> none;
            std::vector<int32_t> blocks;
            int16_t n = 0;
            (void)DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", kanal, anz, none, blocks, n);
            blocks.assign(std::size_t(count) + 2, 0);
            theirResult_ = writeChain(kanal, anz, "L", kTheirs, kC, chunks("their ", count), blocks);
            theirHead_ = blocks[1];
            DB_CloseAll();
        }).join();
    }

    ChainResult theirResult_ = ChainResult::Abandoned;
    int32_t theirHead_ = 0;
};

TEST_F(ReadAhead, RunsOverAnotherUsersBlocksReadOnlyTheChain) {
    int32_t count = 0;
    Kanal kanal = openSide("lauf.PLT", count);
    std::vector<int32_t> blocks(4, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kOurs, kC, chunks("ours ", 2), blocks), ChainResult::Complete);
    theirChain(at("lauf.PLT"), 3);
    ASSERT_EQ(theirResult_, ChainResult::Complete);
    EXPECT_EQ(theirHead_, 4);

    // Rewritten longer through the list of a read: two blocks in place, two
    // appended behind the other user's chain.
    ChainRead r = readChain(kanal, count, "L", kOurs, kC, blocks[1], 4);
    ASSERT_EQ(r.n, 2);
    const std::vector<std::string> longer = chunks("ours, longer ", 4);
    ASSERT_EQ(writeChain(kanal, count, "L", kOurs, kC, longer, r.blocks), ChainResult::Complete);
    EXPECT_EQ(r.blocks, (std::vector<int32_t>{0, 2, 3, 7, 8, 0}));

    auto readsBack = [&](const char* what, bool alsoTheirs) {
        SCOPED_TRACE(what);
        ChainRead back = readChain(kanal, count, "L", kOurs, kC, 2, 6);
        EXPECT_EQ(back.result, ChainResult::Complete);
        ASSERT_EQ(back.n, 4);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(back.chunks[std::size_t(i)], longer[std::size_t(i - 1)]);
        EXPECT_EQ(back.blocks, (std::vector<int32_t>{0, 2, 3, 7, 8, 0, 0, 0}));
        if (!alsoTheirs) return;
        ChainRead theirs = readChain(kanal, count, "L", kTheirs, kC, theirHead_, 3);
        EXPECT_EQ(theirs.result, ChainResult::Complete);
        EXPECT_EQ(theirs.chunks[3], chunks("their ", 3)[2]);
    };
    readsBack("free file", true);

    // The other user holds one of its blocks inside our first run locked.
    std::unique_ptr<File> other;
    ASSERT_TRUE(fileSystem().open(at("lauf.PLT"), OpenMode{}, other).ok());
    ASSERT_TRUE(other->lock(int64_t(5 - 1) * kL, kL, LockKind::exclusive).ok());
    readsBack("a block of theirs locked", false);
    ASSERT_TRUE(other->unlock(int64_t(5 - 1) * kL, kL).ok());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(dialogs_->forms().empty());
}

}  // namespace
}  // namespace bau::test
