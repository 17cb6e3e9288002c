/*
 * Checks the functions that turn texts, byte arrays, calculation lines and measurement rows into
 * chains of fixed-size blocks and back. A typical test opens a side file, packs with mode 2, looks
 * at the raw chunks through readChain and unpacks with mode 1. Two things tie the calls together:
 * count, which grows as blocks are appended, and the block list, whose index 1 holds the chain's
 * head. A head of 0 starts a new chain, while a head left from an earlier call makes the next
 * write reuse the old one.
 */
#include "platform/fs/faulty_file_system.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/bits.h"
#include "platform/utility/number_images.h"
#include "records/chain_packers.h"
#include "records/record_clearing.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/pointer_log.h"

namespace bau::test {
namespace {

using util::CVL;
using util::MKD;
using util::MKI;
using util::MKL;

const std::string kKey = "01.02.0010    ";
// A block of 128 bytes holds 10 bytes of header, one character for the kind, the 14-character key
// and then the data, which leaves 103. The other chunk lengths follow the same sum: 102 with a
// 15-character key, 109 with an 8-character one.
constexpr int16_t kC = 103;
constexpr int kL = 128;

std::string joined(const ChainRead& r) {
    std::string all;
    for (int i = 1; i <= r.n; ++i) all += r.chunks[std::size_t(i)];
    return all;
}

class ChainPackers : public ChainTest {};

TEST_F(ChainPackers, TextIsCutPaddedAndReadBack) {
    std::string twoChunks;
    for (int i = 0; i < 206; ++i) twoChunks += char('a' + i % 26);
    const std::string blanks(kC, ' ');
    const std::string nuls(kC, '\0');
    struct Case {
        const char* name;
        int16_t fill;
        std::string text;
        std::string stored;
        std::string readBack;
    };
    // With fill 32 a line end is cut and the rest padded to 103. Trimming on reading takes the
    // padding together with the text's own blanks, so Text with two blanks comes back as plain
    // Text; after a form feed one blank is left. A text of line ends alone is not cut. Fill 0
    // switches off both the cut and the trimming, so the 97 NULs of padding come back too. 206
    // characters fill two chunks exactly, with no third one for padding.
    const Case cases[] = {
        {"line end cut", 32, "Text\r\n", "Text" + blanks.substr(4), "Text"},
        {"trailing blanks stop the cut", 32, "Text  \r\n", "Text  " + blanks.substr(6), "Text"},
        {"form feed kept", 32, "Seite\f\r\n", "Seite\f" + blanks.substr(6), "Seite\f "},
        {"only line ends", 32, "\r\n\r\n", "\r\n\r\n" + blanks.substr(4), "\r\n\r\n"},
        {"fill 0 cuts nothing", 0, "Text\r\n", "Text\r\n" + nuls.substr(6), "Text\r\n" + nuls.substr(6)},
        {"two whole chunks", 32, twoChunks, twoChunks, twoChunks},
        {"empty", 32, "", "", ""},
    };
    int32_t count = 0;
    Kanal kanal = openSide("text.PLT", count);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = count;
        std::vector<int32_t> blocks(22, 0);
        std::string text = c.text;
        ASSERT_EQ(DB_FolgeText(2, kC, "L", kKey, kanal, count, blocks, text, c.fill), ChainResult::Complete);
        EXPECT_EQ(text, c.stored) << "the caller's text is the stored form";
        const int32_t chunks = int32_t(c.stored.size()) / kC;
        EXPECT_EQ(count, before + chunks);
        // An empty text gets no chain at all: nothing is appended and the head stays 0.
        if (chunks == 0) {
            EXPECT_EQ(blocks[1], 0);
            continue;
        }
        EXPECT_EQ(joined(readChain(kanal, count, "L", kKey, kC, blocks[1], 20)), c.stored);

        std::string back = "alt";
        std::vector<int32_t> list(22, 0);
        list[1] = blocks[1];
        EXPECT_EQ(DB_FolgeText(1, kC, "L", kKey, kanal, count, list, back, c.fill), ChainResult::Complete);
        EXPECT_EQ(back, c.readBack);
    }
}

// A text that needs more chunks than the owner's block list holds is not
// written; the owner keeps its head, and with it the old text.
TEST_F(ChainPackers, TextTooLongForTheBlockListKeepsTheOldHead) {
    int32_t count = 0;
    Kanal kanal = openSide("lang.PLT", count);
    std::vector<int32_t> blocks(22, 0);  // upper bound 21: room for 20 chunks
    std::string text = "Alter Text";
    ASSERT_EQ(DB_FolgeText(2, kC, "L", kKey, kanal, count, blocks, text, 32), ChainResult::Complete);
    const int32_t head = blocks[1];
    ASSERT_EQ(DB_FolgeText(1, kC, "L", kKey, kanal, count, blocks, text, 32), ChainResult::Complete);
    const std::string file = bytes("lang.PLT");

    std::string tooLong(21 * kC, 'x');
    // This is 21 chunks against room for 20. The length has to be checked before the first write,
    // since the file must stay the same byte for byte and the old text must still be readable.
    EXPECT_EQ(DB_FolgeText(2, kC, "L", kKey, kanal, count, blocks, tooLong, 32), ChainResult::TooLong);
    EXPECT_EQ(blocks[1], head);
    EXPECT_EQ(bytes("lang.PLT"), file);
    const auto boxes = dialogs_->messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, 16);
    EXPECT_EQ(boxes[0].title, textdienst().GetText(780));
    std::string message = textdienst().GetText(18995);
    message.replace(message.find("{1}"), 3, "01.02.0010");
    EXPECT_EQ(boxes[0].text, message);

    std::string back;
    ASSERT_EQ(DB_FolgeText(1, kC, "L", kKey, kanal, count, blocks, back, 32), ChainResult::Complete);
    EXPECT_EQ(back, "Alter Text");

    // The longest text that fits, 2060 characters; it keeps the old head although the chain grows
    // from 1 block to 20.
    std::string fits(20 * kC, 'y');
    EXPECT_EQ(DB_FolgeText(2, kC, "L", kKey, kanal, count, blocks, fits, 32), ChainResult::Complete);
    EXPECT_EQ(blocks[1], head);
}

// Four count bytes go in front of the data, so 99 elements fill one chunk of 103 exactly, 100 need
// a second one, and an empty array still takes a chunk for its count, unlike an empty text.
TEST_F(ChainPackers, ByteArrayIsStoredWithItsCount) {
    int32_t count = 0;
    Kanal kanal = openSide("bytes.PLT", count);
    for (int elements : {99, 100, 0}) {
        SCOPED_TRACE(elements);
        std::vector<uint8_t> data;
        for (int i = 0; i < elements; ++i) data.push_back(uint8_t(255 - i));
        const int32_t before = count;
        std::vector<int32_t> blocks(6, 0);
        ASSERT_EQ(DB_FolgeBytes(2, kC, "B", kKey, kanal, count, blocks, data), ChainResult::Complete);
        const int chunks = (elements + 4 + kC - 1) / kC;
        EXPECT_EQ(count, before + chunks);
        std::string stored = MKL(elements) + std::string(data.begin(), data.end());
        stored.resize(std::size_t(chunks) * kC, ' ');
        EXPECT_EQ(joined(readChain(kanal, count, "B", kKey, kC, blocks[1], 4)), stored);

        std::vector<uint8_t> back(3, 7);
        EXPECT_EQ(DB_FolgeBytes(1, kC, "B", kKey, kanal, count, blocks, back), ChainResult::Complete);
        EXPECT_EQ(back, data);
    }
    // A count larger than the chain holds gives the bytes there are.
    std::vector<uint8_t> data(10, 'z');
    std::vector<int32_t> blocks(6, 0);
    ASSERT_EQ(DB_FolgeBytes(2, kC, "B", kKey, kanal, count, blocks, data), ChainResult::Complete);
    // Header, kind and key take 25 bytes, so the data, and with it the count, starts at the
    // block's 26th byte. 5000 exceeds the 99 bytes that follow the count in this single chunk; the
    // reading returns those 99 and reports the chain as damaged.
    patch("bytes.PLT", (int64_t(blocks[1]) - 1) * kL + 26, MKL(5000));
    EXPECT_EQ(DB_FolgeBytes(1, kC, "B", kKey, kanal, count, blocks, data), ChainResult::Damaged);
    EXPECT_EQ(data.size(), 99u);
}

// More than 1000 chunks are joined under the hourglass, texts and byte
// arrays alike; writing and shorter chains leave the pointer alone.
TEST_F(ChainPackers, LongChainsAreJoinedUnderTheHourglass) {
    int32_t count = 0;
    Kanal kanal = openSide("lang.PLT", count);
    PointerLog log;
    struct Case {
        const char* was;
        int chunks;
        bool bytes;
        // Expected pointer changes while reading: 11 is the hourglass, 0 puts the pointer back.
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {"text of 1000 chunks", 1000, false, {}},
        {"text of 1001 chunks", 1001, false, {"11", "0"}},
        {"bytes in 1000 chunks", 1000, true, {}},
        {"bytes in 1001 chunks", 1001, true, {"11", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.was);
        std::vector<int32_t> blocks(1003, 0);
        std::string text(std::size_t(c.chunks) * kC, 'x');
        // Four bytes fewer, so that the count in front does not push the array into a further
        // chunk.
        std::vector<uint8_t> data(std::size_t(c.chunks) * kC - 4, 'y');
        log.entries.clear();
        if (c.bytes) ASSERT_EQ(DB_FolgeBytes(2, kC, "B", kKey, kanal, count, blocks, data), ChainResult::Complete);
        else ASSERT_EQ(DB_FolgeText(2, kC, "L", kKey, kanal, count, blocks, text, 32), ChainResult::Complete);
        EXPECT_TRUE(log.entries.empty());
        if (c.bytes) ASSERT_EQ(DB_FolgeBytes(1, kC, "B", kKey, kanal, count, blocks, data), ChainResult::Complete);
        else ASSERT_EQ(DB_FolgeText(1, kC, "L", kKey, kanal, count, blocks, text, 32), ChainResult::Complete);
        // A case reads back only one of the two; the other still has its starting size, so a
        // single sum serves both kinds.
        EXPECT_EQ(text.size() + data.size(), std::size_t(c.chunks) * kC * 2 - 4);
        EXPECT_EQ(log.entries, c.read);
        EXPECT_EQ(MDIMain().MousePointer(), 0);
    }
}

// Fills fields that are stored and fields that are not, so the test can tell which ones a reading
// touches: Txt, EH, Ko, Pr, BPr and BKo do not appear in the stored image.
K7Zeile sampleLine(char type) {
    K7Zeile line;
    line.BNr.assign(std::string(1, type) + "01.02.0010");
    line.Ans.assign("12,5*0,75");
    line.Txt.assign("nicht gespeichert");
    line.Erg = 12.5;
    line.EH.assign("m2");
    line.BAS.assign("LOHN");
    line.PrHr = 0.75;
    line.Status = 3;
    line.Ko = {1, 2, 3, 4, 5};
    line.Pr = {6, 7, 8, 9, 10};
    line.BPr = 11;
    line.BKo = 12;
    line.SPtr = 77;
    return line;
}

TEST_F(ChainPackers, CalculationLinesInTheirStoredForm) {
    int32_t count = 0;
    Kanal kanal = openSide("kalk.PK7", count);
    const std::string key = " 01.02.0010    ";
    struct Case {
        char type;
        // What n holds after writing. It goes in as the number of lines and comes out as -1 for
        // the case with an R line and 0 for the others, a small r included, so it no longer serves
        // as a count.
        int16_t referenceFlag;
        bool amountsDropped;
    };
    for (const Case c : {Case{'R', -1, false}, Case{'r', 0, false}, Case{'M', 0, false}, Case{'e', 0, true},
                         Case{'I', 0, true}}) {
        SCOPED_TRACE(c.type);
        std::vector<K7Zeile> table(kK7TableSize);
        table[1] = sampleLine(c.type);
        table[2] = sampleLine('L');
        std::vector<int32_t> blocks(kK7BlockListLast + 1, 0);
        int16_t n = 2;
        ASSERT_EQ(DB_FolgeK7Zeilen(2, "K", key, kanal, count, table, blocks, n), ChainResult::Complete);
        EXPECT_EQ(n, c.referenceFlag);

        const std::string image = std::string(1, c.type) + "01.02.0010    " + " " + "12,5*0,75" +
                                  std::string(31, ' ') + "LOHN" + MKD(12.5) + MKD(0.75) + MKI(3) + " " +
                                  std::string(8, '\0') + MKL(77) + std::string(11, '\0');
        ASSERT_EQ(image.size(), 102u);
        ChainRead raw = readChain(kanal, count, "K", key, 102, blocks[1], 4);
        ASSERT_EQ(raw.n, 2);
        EXPECT_EQ(raw.chunks[1], image);

        std::vector<K7Zeile> back(kK7TableSize, sampleLine('X'));
        // Neither stored nor expected values, so Erg and PrHr can match only if the reading set
        // them.
        back[1].Erg = back[1].PrHr = -1;
        int16_t got = 0;
        ASSERT_EQ(DB_FolgeK7Zeilen(1, "K", key, kanal, count, back, blocks, got), ChainResult::Complete);
        EXPECT_EQ(got, 2);
        K7Zeile expected = sampleLine('X');  // the fields that are not stored stay
        expected.BNr = table[1].BNr;
        expected.Erg = c.amountsDropped ? 0 : 12.5;
        expected.PrHr = c.amountsDropped ? 0 : 0.75;
        expected.Status = c.amountsDropped ? 0 : 3;
        EXPECT_EQ(back[1], expected);
        EXPECT_EQ(back[2].BNr, table[2].BNr);
    }
}

ABFZeile sampleRow() {
    ABFZeile row;
    row.PNr.assign("01.02.0010");
    row.VarKz.assign("#");
    row.Res16 = 4;
    row.Ans.assign("3*4,5");
    row.Erg = 13.5;
    row.Res78 = 100000;
    row.Res82 = -2;
    row.BCd.assign("AB");
    row.Fi = 0;
    row.Lz = 2;
    row.AZ = 0;
    row.PrV.assign("K");
    row.Res97.assign("xy");
    row.ABVRes108 = 9;
    row.AbrNaechste = 4711;
    row.Res105 = 5;
    row.Res109.assign("Z");  // not stored
    return row;
}

// Builds the 109 stored bytes from the fields in file order, numbers in binary form. The closing
// NUL stands in for Res109 and keeps the row at its full length.
std::string rowImage(const ABFZeile& r) {
    return r.PNr.str() + r.VarKz.str() + MKI(r.Res16) + r.Ans.str() + MKD(r.Erg) + MKL(r.Res78) + MKL(r.Res82) +
           r.BCd.str() + MKI(r.Fi) + MKI(r.Lz) + MKI(r.AZ) + r.PrV.str() + r.Res97.str() + MKI(r.ABVRes108) +
           MKL(r.AbrNaechste) + MKL(r.Res105) + std::string(1, '\0');
}

TEST_F(ChainPackers, MeasurementRowsInTheirStoredFormExtendTheOwnersFlags) {
    int32_t count = 0;
    Kanal kanal = openSide("aufmass.PAF", count);
    const std::string key = "00000012";
    std::vector<ABFZeile> table(kABFLastRow + 1);
    table[1] = sampleRow();
    table[2] = ABFZeile{};  // never filled: NUL characters throughout
    table[3] = sampleRow();
    // Row 3 differs from row 1 in the fields behind the flags, so a bit raised by it alone shows
    // that the flags are gathered over the rows and not taken from the first.
    table[3].PrV.assign("A");
    table[3].BCd.assign("    ");
    table[3].Lz = 0;
    table[3].AZ = 1;
    std::string bits(2, '\0');
    util::SetBit(bits, 1, 1);  // set before: stays set
    std::vector<int32_t> blocks(kABFLastRow + 2, 0);
    int16_t n = 3, k = 0;
    ASSERT_EQ(DB_FolgeABF(2, "F", key, kanal, count, table, blocks, n, bits, k), ChainResult::Complete);

    ABFZeile cleared;
    ABFSatzLeeren(cleared);
    EXPECT_EQ(table[2], cleared) << "the caller's empty row was cleared";
    ChainRead raw = readChain(kanal, count, "F", key, 109, blocks[1], 4);
    ASSERT_EQ(raw.n, 3);
    EXPECT_EQ(raw.chunks[1], rowImage(sampleRow()));
    EXPECT_EQ(raw.chunks[2], rowImage(cleared));
    EXPECT_EQ(raw.chunks[2].substr(0, 15), std::string(15, ' '));
    std::vector<int> set;
    for (int bit = 0; bit < 16; ++bit)
        if (util::GetBit(bits, bit)) set.push_back(bit);
    EXPECT_EQ(set, (std::vector<int>{1, 3, 5, 6}));  // code and service period (row 1), billing period (row 3)

    std::vector<ABFZeile> back(kABFLastRow + 1);
    int16_t got = 0;
    ASSERT_EQ(DB_FolgeABF(1, "F", key, kanal, count, back, blocks, got, bits, k), ChainResult::Complete);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(k, 1);
    ABFZeile expected = sampleRow();
    expected.Res109 = ABFZeile{}.Res109;
    EXPECT_EQ(back[1], expected);

    // A row whose position number is missing but which has a formula is kept,
    // with a blank number and marker.
    ABFZeile partial;
    partial.Ans.assign("2*3");
    table[1] = partial;
    n = 1;
    // The block list still holds the three-row chain, so this single row goes over it. Unlike the
    // empty row 2, the row is not cleared as a whole: number and marker become blanks and the
    // formula stays.
    ASSERT_EQ(DB_FolgeABF(2, "F", key, kanal, count, table, blocks, n, bits, k), ChainResult::Complete);
    EXPECT_EQ(table[1].PNr.str(), std::string(14, ' '));
    EXPECT_EQ(table[1].VarKz.str(), " ");
    EXPECT_EQ(table[1].Ans, partial.Ans);
}

TEST_F(ChainPackers, CopyAppendsNewBlocksForTheNewOwner) {
    int32_t count = 0;
    Kanal kanal = openSide("kopie.PLT", count);
    std::vector<int32_t> blocks(5, 0);
    std::vector<std::string> chunks = {std::string(kC, 'a'), std::string(kC, 'b'), std::string(kC, 'c')};
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, chunks, blocks), ChainResult::Complete);
    const int32_t before = count;
    const std::string file = bytes("kopie.PLT");

    const std::string newKey = "01.02.0020    ";
    const std::string newKind = "K";
    std::string kind = "L";
    int32_t head = blocks[1];
    // Head, kind and count go in with the source's values and come out with the copy's. Both
    // owners share one file here, so the same channel and count stand for source and target.
    ASSERT_EQ(DB_FolgeKopieren(head, kC, kind, 10, kKey, kanal, count, newKey, kanal, count, &newKind),
              ChainResult::Complete);
    EXPECT_EQ(head, before + 1);
    EXPECT_EQ(count, before + 3);
    EXPECT_EQ(kind, "K");
    EXPECT_EQ(bytes("kopie.PLT").substr(kL, file.size() - kL), file.substr(kL)) << "source untouched";
    // The last of the three new blocks carries the new kind and key too, so the copy relabels more
    // than its head.
    EXPECT_EQ(block("kopie.PLT", head + 2, kL).substr(10, 15), "K" + newKey);
    ChainRead copy = readChain(kanal, count, "K", newKey, kC, head, 10);
    EXPECT_EQ(copy.result, ChainResult::Complete);
    EXPECT_EQ(joined(copy), chunks[0] + chunks[1] + chunks[2]);

    // An owner without a chain has nothing to copy; that counts as complete and the head stays 0.
    int32_t none = 0;
    EXPECT_EQ(DB_FolgeKopieren(none, kC, kind, 10, kKey, kanal, count, newKey, kanal, count), ChainResult::Complete);
    EXPECT_EQ(none, 0);
}

// A copy whose reading was abandoned is no copy: the new owner gets none.
TEST_F(ChainPackers, AbandonedCopyGivesTheNewOwnerNoChain) {
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    int32_t count = 0;
    Kanal kanal = openSide("halb.PLT", count);
    std::vector<int32_t> blocks(5, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, {"a", "b", "c"}, blocks), ChainResult::Complete);
    const std::string file = bytes("halb.PLT");

    // Armed only after the chain is written, so that the setup itself does not fail.
    faulty->failAt(FsCall::read, 3, err::kDeviceIo, true);  // the second block on
    std::string kind = "L";
    int32_t head = blocks[1];
    EXPECT_EQ(DB_FolgeKopieren(head, kC, kind, 10, kKey, kanal, count, kKey, kanal, count),
              ChainResult::Abandoned);
    // Part of the chain had been read by then, but a partial copy must reach neither the owner nor
    // the file. The comparison below still works under the lasting failure because bytes() reads
    // through a plain ifstream.
    EXPECT_EQ(head, 0);
    EXPECT_EQ(bytes("halb.PLT"), file);
}

}  // namespace
}  // namespace bau::test
