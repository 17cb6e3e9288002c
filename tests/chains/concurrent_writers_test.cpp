// Several processes appending chains to one side file at once.

#include "core/apartment.h"
#include "platform/utility/number_images.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/forked.h"

#include <fstream>
#include <set>
#include <sstream>

namespace bau::test {
namespace {

constexpr int kWriters = 4;
constexpr int kChainsEach = 50;
constexpr int16_t kC = 103;
constexpr int kL = 128;

// Chunk j of chain c of writer w: recognisable, so a block written by the
// wrong writer or into the wrong chain shows.
std::string chunkText(int w, int c, int j) {
    std::string text = "w" + std::to_string(w) + " c" + std::to_string(c) + " j" + std::to_string(j) + " ";
    text.resize(kC, char('a' + (w * 7 + c + j) % 26));
    return text;
}
int chunksOf(int w, int c) { return 1 + (w + c) % 5; }
std::string keyOf(int w) { return "WRITER" + std::to_string(w) + "       "; }

// The child's work: its own apartment and channel, one chain after the
// other; the heads go to a file. The exit code says whether all went well.
int writer(int w, const std::string& path, const std::string& headsFile) {
    Apartment::reset();
    std::string name = path;
    Kanal kanal;
    int32_t count = 0;
    std::vector<std::string> none;
    std::vector<int32_t> blocks;
    int16_t n = 0;
    if (DB_Folgedaten(folgemodus::kOeffnen, name, kC, "C", keyOf(w), kanal, count, none, blocks, n) !=
        ChainResult::Complete)
        return 2;
    std::ofstream heads(headsFile);
    for (int c = 0; c < kChainsEach; ++c) {
        const int chunks = chunksOf(w, c);
        std::vector<std::string> data(std::size_t(chunks) + 1);
        for (int j = 1; j <= chunks; ++j) data[std::size_t(j)] = chunkText(w, c, j);
        blocks.assign(std::size_t(chunks) + 2, 0);
        n = int16_t(chunks);
        if (DB_Folgedaten(folgemodus::kSchreiben, name, kC, "C", keyOf(w), kanal, count, data, blocks, n) !=
            ChainResult::Complete)
            return 3;
        heads << blocks[1] << "\n";
    }
    DB_CloseAll();
    return heads.good() ? 0 : 4;
}

class ConcurrentWriters : public ChainTest {};

TEST_F(ConcurrentWriters, EveryChainReadsBackAndNoBlockIsShared) {
    int32_t count = 0;
    Kanal kanal = openSide("gemeinsam.PLT", count);
    DB_CloseAll();  // each writer opens the file itself

    const std::vector<int> codes = runForked(kWriters, [&](int w) {
        return writer(w, at("gemeinsam.PLT"), (dir_.path() / ("heads" + std::to_string(w))).string());
    });
    ASSERT_EQ(codes, std::vector<int>(kWriters, 0)) << "each writer's exit code";

    kanal = openSide("gemeinsam.PLT", count);
    std::set<int32_t> used;
    int total = 0;
    for (int w = 0; w < kWriters; ++w) {
        std::ifstream in(dir_.path() / ("heads" + std::to_string(w)));
        for (int c = 0; c < kChainsEach; ++c) {
            SCOPED_TRACE("writer " + std::to_string(w) + " chain " + std::to_string(c));
            int32_t head = 0;
            ASSERT_TRUE(in >> head);
            ChainRead r = readChain(kanal, count, "C", keyOf(w), kC, head, 8);
            ASSERT_EQ(r.result, ChainResult::Complete);
            ASSERT_EQ(r.n, chunksOf(w, c));
            for (int j = 1; j <= r.n; ++j) {
                EXPECT_EQ(r.chunks[std::size_t(j)], chunkText(w, c, j));
                EXPECT_TRUE(used.insert(r.blocks[std::size_t(j)]).second) << "block " << r.blocks[std::size_t(j)];
            }
            total += r.n;
        }
    }
    EXPECT_EQ(count, 1 + total) << "every numbered block is in exactly one chain";
    EXPECT_EQ(bytes("gemeinsam.PLT").size(), std::size_t(count) * kL);
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace
}  // namespace bau::test
