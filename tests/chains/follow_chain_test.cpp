/*
 * Writes, reads and damages chains of fixed-length blocks in side files and compares the results
 * down to single bytes. Most tests open a side file, store a chain with writeChain, often
 * overwrite some bytes behind the channel's back with patch, then read or write again through the
 * same channel. The block list is what ties the calls together: a read fills it, and the next
 * write takes it to decide which blocks to reuse. Element 0 of the list is unused, chunk i has
 * element i, and a 0 follows the last one. The last two tests inject failing file calls to check
 * locks and the header's count.
 */
#include "platform/fs/faulty_file_system.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "records/side_files.h"
#include "tests/chains/chain_fixture.h"

namespace bau::test {
namespace {

using util::CVL;
using util::MKI;
using util::MKL;

const std::string kKey = "01.02.0010    ";  // position number, 14 characters in ".PLT"
// In a .PLT block 25 bytes precede the chunk: 4 for the count or previous block, 4 for the next
// block, 2 for the place, 1 for the kind and 14 for the key. With kL = 128 that leaves 103.
constexpr int16_t kC = 103;
constexpr int kL = 128;

// Chunk i is filled with the letter first + i at the full length kC, so chunksOf('s', 3) gives
// runs of s, t and u. A chunk in the wrong place shows by its letter, and no padding blurs the
// comparison.
std::vector<std::string> chunksOf(char first, int count) {
    std::vector<std::string> chunks;
    for (int i = 0; i < count; ++i) chunks.push_back(std::string(kC, char(first + i)));
    return chunks;
}

class FollowChain : public ChainTest {};

// Block and chunk lengths, key length and first data block come from the layout table, so an entry
// added there is tested without a change here.
TEST_F(FollowChain, FirstChainOfEverySideFileStartsAtItsFirstDataRecord) {
    int i = 0;
    for (const layout::SideFile& side : layout::kSideFiles) {
        const std::string name = "s" + std::to_string(i++) + std::string(side.extension);
        SCOPED_TRACE(name);
        const int L = side.shape.blockLength;
        const int16_t C = int16_t(side.shape.chunkLength);
        const int32_t G = side.firstBlock;
        const std::string key(std::size_t(side.shape.ownerKeyLength), 'k');
        int32_t count = 0;
        Kanal kanal = openSide(name, count);
        // The header area is counted in blocks like the data, so a file without chains reports G -
        // 1 and the next new block is count + 1 = G.
        EXPECT_EQ(count, G - 1);

        // Two chunks need four elements: the unused element 0, one for each chunk and the closing
        // 0.
        std::vector<int32_t> blocks(4, 0);
        ASSERT_EQ(writeChain(kanal, count, "T", key, C, {std::string(std::size_t(C), 'a'), "b"}, blocks),
                  ChainResult::Complete);
        EXPECT_EQ(blocks, (std::vector<int32_t>{0, G, G + 1, 0}));
        EXPECT_EQ(count, G + 1);
        const std::string file = bytes(name);
        // The exact size shows that the short chunk "b" still fills its whole block and that
        // nothing follows the last block.
        EXPECT_EQ(file.size(), std::size_t((G + 1) * L));
        EXPECT_EQ(CVL(file), G + 1);
        // Head: chunk count, next, place 1; later blocks: previous, next, place.
        EXPECT_EQ(block(name, G, L), MKL(2) + MKL(G + 1) + MKI(1) + "T" + key + std::string(std::size_t(C), 'a'));
        EXPECT_EQ(block(name, G + 1, L), MKL(G) + MKL(0) + MKI(2) + "T" + key + "b" + std::string(std::size_t(C) - 1, '\0'));
    }
}

// A header whose count lies below the file's header area (a damaged or
// foreign side file) must not hand out block 1 or a block of that area:
// the chain would overwrite the header.
TEST_F(FollowChain, DamagedHeaderCountNeverNumbersAHeaderBlock) {
    // In this file the header area is blocks 1 to 10. Taking count + 1 on trust would give block 1
    // for a count of 0 and block 5 for a count of 4, both inside that area.
    for (int32_t damaged : {0, 4}) {
        SCOPED_TRACE(damaged);
        const std::string name = "kopf" + std::to_string(damaged) + ".PEF";
        int32_t count = 0;
        Kanal kanal = openSide(name, count);
        ASSERT_EQ(count, 10);
        // Positions given to patch start at 1, so this replaces the first four bytes of the file,
        // the stored count. The local count still says 10.
        patch(name, 1, MKL(damaged));
        // The first four bytes are left out because the write has to update the count. The other
        // 10 * 128 - 4 = 1276 bytes must not change.
        const std::string headerArea = bytes(name).substr(4, std::size_t(10 * kL - 4));
        std::vector<int32_t> blocks(3, 0);
        ASSERT_EQ(writeChain(kanal, count, "T", kKey, kC, chunksOf('a', 1), blocks), ChainResult::Complete);
        EXPECT_EQ(blocks[1], 11);
        EXPECT_EQ(count, 11);
        const std::string file = bytes(name);
        EXPECT_EQ(CVL(file), 11);
        EXPECT_TRUE(file.compare(4, headerArea.size(), headerArea) == 0) << "the header area is left alone";
        ChainRead back = readChain(kanal, count, "T", kKey, kC, blocks[1], 2);
        EXPECT_EQ(back.n, 1);
        EXPECT_EQ(back.chunks[1], std::string(kC, 'a'));

        // A block list that names the header or a block of its area (an
        // owner's damaged head, written without a read) gets new blocks.
        const std::string before = bytes(name);
        // Block 1 is the header and block 7 lies in its area, so neither may be reused. Block 11
        // holds the chain just written, which makes 12 and 13 the next free numbers.
        blocks = {0, 1, 7, 0};
        ASSERT_EQ(writeChain(kanal, count, "T", kKey, kC, chunksOf('p', 2), blocks), ChainResult::Complete);
        EXPECT_EQ(blocks, (std::vector<int32_t>{0, 12, 13, 0}));
        EXPECT_TRUE(bytes(name).compare(4, std::size_t(11 * kL - 4), before, 4, std::size_t(11 * kL - 4)) == 0);
    }
}

// A count that is too low must not decide alone where new blocks go. Three stored chunks take
// blocks 11 to 13, so the file is 13 blocks long and a new chain has to start at 14, whatever the
// header says.
TEST_F(FollowChain, ALowCountNeverSendsANewChainOverStoredOnes) {
    for (int32_t damaged : {-5, 0, 10, 12}) {
        SCOPED_TRACE(damaged);
        // Adding 10 keeps a minus sign out of the file name: -5 gives "low5".
        const std::string name = "low" + std::to_string(damaged + 10) + ".PEF";
        int32_t count = 0;
        Kanal kanal = openSide(name, count);
        std::vector<int32_t> stored(5, 0);
        ASSERT_EQ(writeChain(kanal, count, "T", kKey, kC, chunksOf('s', 3), stored), ChainResult::Complete);
        ASSERT_EQ(stored, (std::vector<int32_t>{0, 11, 12, 13, 0}));
        patch(name, 1, MKL(damaged));

        std::vector<int32_t> fresh(4, 0);
        ASSERT_EQ(writeChain(kanal, count, "T", kKey, kC, chunksOf('n', 2), fresh), ChainResult::Complete);
        EXPECT_EQ(fresh, (std::vector<int32_t>{0, 14, 15, 0})) << "past the file's end";
        EXPECT_EQ(CVL(bytes(name)), 15);
        // Reading the first chain again shows that the new one overwrote none of it; its third
        // chunk is 's' + 2 = 'u'.
        ChainRead back = readChain(kanal, count, "T", kKey, kC, 11, 4);
        EXPECT_EQ(back.n, 3);
        EXPECT_EQ(back.chunks[3], std::string(kC, 'u'));
    }
}

TEST_F(FollowChain, AChainPastALowCountIsReadWholeAndTheCountReported) {
    int32_t count = 0;
    Kanal kanal = openSide("lowread.PEF", count);
    std::vector<int32_t> stored(5, 0);
    ASSERT_EQ(writeChain(kanal, count, "T", kKey, kC, chunksOf('s', 3), stored), ChainResult::Complete);
    // With a count of 11, blocks 12 and 13 lie past the count but still inside the file. The read
    // is expected to follow them and to deliver all three chunks, yet to return Damaged.
    patch("lowread.PEF", 1, MKL(11));
    dialogs_->clear();
    ChainRead back = readChain(kanal, count, "T", kKey, kC, 11, 4);
    EXPECT_EQ(back.n, 3);
    EXPECT_EQ(back.chunks[2], std::string(kC, 't'));
    EXPECT_EQ(back.result, ChainResult::Damaged);
    // Two blocks of the chain lie past the count, but the user sees a single message.
    ASSERT_EQ(boxTexts().size(), 1u) << "reported once";
    EXPECT_EQ(boxTexts()[0].rfind("F004", 0), 0u);
}

TEST_F(FollowChain, ShortChunkIsPaddedWithNulAndLongChunkCut) {
    int32_t count = 0;
    Kanal kanal = openSide("cut.PLT", count);
    std::vector<int32_t> blocks(4, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, {std::string(40, 'x'), std::string(110, 'y')}, blocks),
              ChainResult::Complete);
    // The chunk starts after the 25 leading bytes. 40 characters are filled up with 63 NULs to
    // 103, and in the next block 110 characters are cut to 103.
    EXPECT_EQ(block("cut.PLT", 2, kL).substr(25), std::string(40, 'x') + std::string(63, '\0'));
    EXPECT_EQ(block("cut.PLT", 3, kL).substr(25), std::string(kC, 'y'));
    EXPECT_EQ(bytes("cut.PLT").size(), std::size_t(3 * kL));
}

TEST_F(FollowChain, EmptyChainsWriteNothingAndReadAsNone) {
    int32_t count = 0;
    Kanal kanal = openSide("leer.PLT", count);
    std::vector<int32_t> blocks(3, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('a', 1), blocks), ChainResult::Complete);
    const std::string before = bytes("leer.PLT");

    // The 7 stands for a leftover head. Writing no chunks must set it to 0 without touching the
    // file, so that the owner no longer points to a chain.
    blocks = {0, 7, 0};
    EXPECT_EQ(writeChain(kanal, count, "L", kKey, kC, {}, blocks), ChainResult::Complete);
    EXPECT_EQ(blocks[1], 0);
    EXPECT_EQ(bytes("leer.PLT"), before);

    // None of these can be the head of a chain: 1 is the header block, and 0 and -3 are no blocks
    // at all. The read counts them as an empty chain, not as damage.
    for (int32_t head : {0, 1, -3}) {
        // The value 999 is there to be overwritten: the header block and one chunk make a count of
        // 2.
        int32_t asked = 999;
        ChainRead r = readChain(kanal, asked, "L", kKey, kC, head, 5);
        EXPECT_EQ(r.n, 0) << head;
        EXPECT_EQ(r.result, ChainResult::Complete);
        EXPECT_EQ(asked, 2) << "the header is read all the same";
    }
    EXPECT_TRUE(boxTexts().empty());
}

// A write puts chunk i into the block the last read took it from and
// appends a block where the list holds none: after a read that stopped at
// a damaged block, that block is not used again.
TEST_F(FollowChain, WriteReusesTheBlocksOfTheLastReadAndAppendsTheRest) {
    struct Case {
        const char* name;
        int old;
        int damagedPlace;  // 0: none
        int written;
        // How many of the old blocks the write must take again. In the last case the read stops at
        // place 4, so chunks 1 to 3 keep their blocks while chunks 4 and 5 get new ones.
        int reused;
    };
    const Case cases[] = {
        {"shorter", 5, 0, 3, 3},
        {"longer", 3, 0, 5, 3},
        {"after a damaged block", 5, 4, 5, 3},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "reuse" + std::to_string(fileNo++) + ".PLT";
        int32_t count = 0;
        Kanal kanal = openSide(name, count);
        std::vector<int32_t> old(std::size_t(c.old) + 2, 0), other(4, 0);
        ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('a', c.old), old), ChainResult::Complete);
        // Another owner's chain after it: appended blocks follow that one.
        ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('p', 2), other), ChainResult::Complete);
        // Byte 11 of a block is the kind, so the "x" makes the read refuse this block. For place 4
        // the chain has block 5, and the position is 4 * 128 + 11 = 523.
        if (c.damagedPlace) patch(name, (int64_t(old[std::size_t(c.damagedPlace)]) - 1) * kL + 11, "x");
        const int32_t before = count;
        const std::string file = bytes(name);

        ChainRead r = readChain(kanal, count, "L", kKey, kC, old[1], 10);
        // The refused block is included in n, although its chunk and block number are not kept.
        ASSERT_EQ(r.n, c.damagedPlace ? c.damagedPlace : c.old);
        ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('N', c.written), r.blocks), ChainResult::Complete);

        const int appended = c.written - c.reused;
        for (int i = 1; i <= c.written; ++i) {
            // With five old chunks in blocks 2 to 6 and the other chain in 7 and 8, before is 8.
            // After damage at place 4, chunks 4 and 5 are therefore expected in blocks 9 and 10.
            const int32_t expected = i <= c.reused ? old[std::size_t(i)] : before + (i - c.reused);
            EXPECT_EQ(r.blocks[std::size_t(i)], expected) << "chunk " << i;
        }
        // A shorter rewrite must also clear the element behind its last chunk: after five chunks
        // are rewritten as three, element 4 still held a block from the read.
        EXPECT_EQ(r.blocks[std::size_t(c.written) + 1], 0);
        EXPECT_EQ(count, before + appended);
        EXPECT_EQ(CVL(bytes(name)), before + appended);
        const int32_t last = r.blocks[std::size_t(c.written)];
        EXPECT_EQ(CVL(block(name, last, kL).substr(4)), 0) << "the last block ends the chain";
        // Old blocks that are no longer used stay as they were.
        for (int i = c.reused + 1; i <= c.old; ++i)
            EXPECT_EQ(block(name, old[std::size_t(i)], kL), file.substr(std::size_t(old[std::size_t(i)] - 1) * kL, kL));

        ChainRead back = readChain(kanal, count, "L", kKey, kC, r.blocks[1], 10);
        EXPECT_EQ(back.result, ChainResult::Complete);
        EXPECT_EQ(std::vector<std::string>(back.chunks.begin() + 1, back.chunks.begin() + 1 + back.n),
                  chunksOf('N', c.written));
    }
}

// Damaged chains: each check stops the walk and is reported; none loops or
// reads past the end of the file.
TEST_F(FollowChain, ReadChecksReportDamageAndStop) {
    auto T = [](int32_t nr) { return textdienst().GetText(nr); };
    const std::string owner = "\r\n" + T(19000) + " " + kKey + "\r\n" + T(6120) + " K\r\n" + T(19005);
    const std::string f005 = "F005 - " + T(19005);
    // A chain of three chunks in blocks 2, 3, 4; count 4.
    auto at = [](int32_t block, int offset) { return (int64_t(block) - 1) * kL + offset; };
    using Patches = std::vector<std::pair<int64_t, std::string>>;
    struct Case {
        const char* name;
        Patches damage;
        std::size_t capacity;
        // Blocks visited, including one that was refused. In the cycle case the fourth step lands
        // on block 2 again, whose place is 1 instead of 4, so n is 4 for a chain of three.
        int16_t n;
        std::vector<std::string> messages;
    };
    // F005 is expected where n differs from the number the head announces, such as 2 or 4 against
    // 3. It is absent when the head itself is refused or when all three chunks were read. In the
    // last case the header claims 1000 blocks, yet the link to 900 is measured against the 4
    // blocks the file really has.
    const std::vector<Case> cases = {
        {"wrong place", {{at(3, 9), MKI(7)}}, 10, 2, {"F001 - " + T(19085) + "\r\n7 <> 2" + owner, f005}},
        {"wrong kind", {{at(2, 11), "k"}}, 10, 1, {"F002 - " + T(19010) + "\r\nK <> k" + owner}},
        {"beyond the count", {{at(2, 5), MKL(5)}}, 10, 1, {"F004 - " + T(19095) + "\r\n5 > 4" + owner, f005}},
        {"too many announced", {{at(2, 1), MKL(2001)}}, 2, 1, {"F003 - " + T(19090), f005}},
        {"cycle", {{at(4, 5), MKL(2)}}, 10, 4, {"F001 - " + T(19085) + "\r\n1 <> 4" + owner, f005}},
        {"past the end of the file", {{1, MKL(1000)}, {at(4, 5), MKL(900)}}, 10, 3,
         {"F004 - " + T(19095) + "\r\n900 > 4" + owner}},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "damage" + std::to_string(fileNo++) + ".PLT";
        int32_t count = 0;
        Kanal kanal = openSide(name, count);
        std::vector<int32_t> blocks(5, 0);
        ASSERT_EQ(writeChain(kanal, count, "K", kKey, kC, chunksOf('a', 3), blocks), ChainResult::Complete);
        for (const auto& [pos, data] : c.damage) patch(name, pos, data);
        dialogs_->clear();

        ChainRead r = readChain(kanal, count, "K", kKey, kC, blocks[1], c.capacity);
        EXPECT_EQ(r.result, ChainResult::Damaged);
        EXPECT_EQ(r.n, c.n);
        EXPECT_EQ(boxTexts(), c.messages);
        for (const ShownDialog& d : dialogs_->messageBoxes()) {
            EXPECT_EQ(d.style, 16);
            EXPECT_EQ(d.title, T(1110));
        }
        // Chunks before the damage are kept; a refused block holds no chunk
        // and no block number, so the next write does not use it again.
        for (int i = 1; i <= r.n; ++i) {
            // A 0 in the list marks a refused block, whose chunk must then be empty. In the cycle
            // case element 4 must be 0 and not 2, or a later write would put chunk 4 over the
            // head.
            const bool good = r.blocks[std::size_t(i)] != 0;
            EXPECT_EQ(r.chunks[std::size_t(i)], good ? std::string(kC, char('a' + i - 1)) : "") << i;
        }
    }
}

TEST_F(FollowChain, LongerChainThanTheCapacityEnlargesTheArraysForTheNextRead) {
    int32_t count = 0;
    Kanal kanal = openSide("gross.PLT", count);
    std::vector<int32_t> blocks(7, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('a', 5), blocks), ChainResult::Complete);

    ChainRead r = readChain(kanal, count, "L", kKey, kC, blocks[1], 3);
    EXPECT_EQ(r.n, 3);
    EXPECT_EQ(r.result, ChainResult::Damaged);
    // Five chunks need 5 + 1 elements, and their block list 5 + 2. The arrays have grown although
    // only three chunks were delivered.
    EXPECT_EQ(r.chunks.size(), 6u);
    EXPECT_EQ(r.blocks.size(), 7u);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"F005 - " + textdienst().GetText(19005)});

    std::string unused;
    // The enlarged arrays are passed back in directly, because readChain takes a capacity and
    // returns arrays of its own.
    EXPECT_EQ(DB_Folgedaten(folgemodus::kLesen, unused, kC, "L", kKey, kanal, count, r.chunks, r.blocks, r.n),
              ChainResult::Complete);
    EXPECT_EQ(r.n, 5);
    EXPECT_EQ(r.chunks[5], std::string(kC, 'e'));
}

// While new blocks are numbered the error dialog offers no Ignorieren (a
// writer that went on without the lock could number the blocks another
// writer takes); Abbrechen there keeps the owner's head and frees the lock.
TEST_F(FollowChain, FailedHeaderLockOffersNoIgnoreAndAbandonsCleanly) {
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    // Installed before openSide, so that the channel's file is opened through the wrapper and its
    // calls can be made to fail.
    setFileSystem(faulty);
    int32_t count = 0;
    Kanal kanal = openSide("sperre.PLT", count);
    std::vector<int32_t> blocks(6, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('a', 2), blocks), ChainResult::Complete);
    ChainRead r = readChain(kanal, count, "L", kKey, kC, blocks[1], 4);
    const std::vector<int32_t> kept = r.blocks;
    const std::string file = bytes("sperre.PLT");

    faulty->failAt(FsCall::lock, 1, err::kPermissionDenied);
    dialogs_->form({FormAction::press("Cmd1", 2)});  // Ignorieren
    // Four chunks for a chain of two blocks need two new block numbers, and this is what makes the
    // write lock the header. The button cannot be reached, so the dialog is closed and the write
    // abandoned.
    EXPECT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('n', 4), r.blocks), ChainResult::Abandoned);
    ASSERT_EQ(dialogs_->forms().size(), 1u);
    EXPECT_EQ(dialogs_->forms()[0].actions,
              (std::vector<std::string>{"press Cmd1(2) (nicht erreichbar)", "close"}));
    // List, count and file are all unchanged, so the write stored nothing before it had the lock,
    // not even into the two blocks it could reuse.
    EXPECT_EQ(r.blocks, kept);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(bytes("sperre.PLT"), file);

    faulty->failAt(FsCall::read, 1, err::kDeviceIo);  // the header, read under the lock
    dialogs_->form({FormAction::press("Cmd1", 0)});
    EXPECT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('n', 4), r.blocks), ChainResult::Abandoned);
    EXPECT_EQ(r.blocks, kept);
    // A second handle on the same file shows whether the channel still holds the lock.
    std::unique_ptr<File> other;
    ASSERT_TRUE(fileSystem().open(at("sperre.PLT"), OpenMode{}, other).ok());
    EXPECT_TRUE(other->lock(0, kL).ok()) << "the header lock was released";
    // Without this the test's own lock would stand in the way of the next write.
    ASSERT_TRUE(other->unlock(0, kL).ok());

    faulty->failAt(FsCall::lock, 1, err::kPermissionDenied);
    dialogs_->form({FormAction::press("Cmd1", 1)});  // Wiederholen
    EXPECT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('n', 4), r.blocks), ChainResult::Complete);
    EXPECT_EQ(r.blocks, (std::vector<int32_t>{0, 2, 3, 4, 5, 0}));
    EXPECT_EQ(count, 5);
}

// Whatever file step fails during a write, the header is never left
// locked, and neither the file nor the block list handed back holds a block
// beyond the header's count (a write abandoned before the count was stored
// hands back the old list).
TEST_F(FollowChain, WriteSurvivesEveryFailingFileStep) {
    int32_t count = 0;
    Kanal kanal = openSide("vorlage.PLT", count);
    std::vector<int32_t> blocks(4, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, chunksOf('a', 2), blocks), ChainResult::Complete);
    // The template must be closed before it is copied, since each run of the operation starts from
    // a fresh copy of it.
    DB_CloseAll();
    // The lock probe opens the file through this file system, kept from before the faults begin,
    // so that an injected fault cannot be mistaken for a header left locked.
    const std::shared_ptr<FileSystem> real = currentFileSystem();
    const auto pristine = dir_.path() / "vorlage.PLT";
    const auto work = dir_.path() / "arbeit.PLT";

    bool lockFree = true;
    std::vector<int32_t> after;
    ChainResult result = ChainResult::Complete;
    auto operation = [&] {
        std::filesystem::copy_file(pristine, work, std::filesystem::copy_options::overwrite_existing);
        int32_t anz = 0;
        Kanal k;
        std::string path = at("arbeit.PLT");
        std::vector<std::string> none;
        int16_t n = 0;
        (void)DB_Folgedaten(folgemodus::kOeffnen, path, 0, "", "", k, anz, none, after, n);
        ChainRead r = readChain(k, anz, "L", kKey, kC, 2, 4);
        // The write works on this copy directly, so check sees the list exactly as the write
        // handed it back, whether it finished or was abandoned.
        after = r.blocks;
        result = writeChain(k, anz, "L", kKey, kC, chunksOf('n', 4), after);
        {
            // Let go before the channels close: a close reads the header.
            std::unique_ptr<File> probe;
            // This has to be tested before DB_CloseAll, because closing the channel's file would
            // drop a forgotten lock and hide the error.
            lockFree = real->open(at("arbeit.PLT"), OpenMode{}, probe).ok() && probe->lock(0, kL).ok();
        }
        DB_CloseAll();
    };
    auto check = [&](const FaultRun& run) {
        SCOPED_TRACE(run.run);
        EXPECT_TRUE(lockFree);
        const std::string file = bytes("arbeit.PLT");
        const int32_t last = CVL(file);
        // The count never claims a block that was not written; blocks
        // written past it belong to nobody.
        EXPECT_LE(std::size_t(last) * kL, file.size());
        // Elements set to 0 pass as well; only a block number above the stored count fails.
        for (std::size_t i = 1; i < after.size(); ++i) EXPECT_LE(after[i], last) << "element " << i;
        // A run that met no fault has to finish normally. After a fault either result is allowed,
        // and only the conditions above must hold.
        if (!run.hit) {
            EXPECT_EQ(result, ChainResult::Complete);
        }
    };
    EXPECT_GT(runWithFaults(operation, check), 5);
}

}  // namespace
}  // namespace bau::test
