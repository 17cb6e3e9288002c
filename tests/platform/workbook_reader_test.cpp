#include "platform/workbook/compound_directory.h"
#include "platform/workbook/workbook.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bau {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::literals;

void put16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}

constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr std::size_t kTable = 512;      // sector 0
constexpr std::size_t kEntries = 1024;   // sector 1
constexpr std::size_t kStream = 1536;    // sector 2, where the workbook starts

// Entry `index` of the directory: its name (declared with a terminating
// zero), start and size.
void putEntry(Bytes& b, std::size_t index, std::u16string_view name, uint32_t start, uint32_t size) {
    const std::size_t at = kEntries + 128 * index;
    for (std::size_t i = 0; i < name.size(); ++i) put16(b, at + 2 * i, name[i]);
    put16(b, at + 0x40, uint16_t(2 * (name.size() + 1)));
    b[at + 0x42] = 2;                // stream
    put32(b, at + 0x74, start);
    put32(b, at + 0x78, size);
}

// The smallest compound file of 512-byte sectors: the header, the
// allocation table in sector 0 and the directory in sector 1, whose first
// entry is the root ("Root Entry", 22 bytes of name).
Bytes smallCompoundFile() {
    Bytes b(3 * 512, 0);
    const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), b.begin());
    put16(b, 0x1E, 9);               // sector shift
    put32(b, 0x2C, 1);               // one allocation-table sector
    put32(b, 0x30, 1);               // the directory starts in sector 1
    put32(b, 0x38, 4096);            // short-stream cutoff
    put32(b, 0x44, kEnd);            // no further table sectors
    for (std::size_t i = 0; i < 109; ++i) put32(b, 0x4C + 4 * i, kFree);
    put32(b, 0x4C, 0);               // the table is sector 0
    for (std::size_t i = 0; i < 128; ++i) put32(b, kTable + 4 * i, kFree);
    put32(b, kTable, 0xFFFFFFFD);    // sector 0: the table itself
    put32(b, kTable + 4, kEnd);      // sector 1: end of the directory
    putEntry(b, 0, u"Root Entry", kEnd, 0);
    b[kEntries + 0x42] = 5;          // root storage
    return b;
}

// The small file with a workbook of 4,096 bytes in sectors 2 to 9 (entry
// 1): a BOF, a DIMENSION, then records of 18 bytes from offset 38 on, whose
// type a case may turn into a second DIMENSION.
Bytes smallWorkbookFile() {
    Bytes b = smallCompoundFile();
    b.resize(11 * 512, 0);
    for (uint32_t s = 2; s < 9; ++s) put32(b, kTable + 4 * s, s + 1);
    put32(b, kTable + 4 * 9, kEnd);
    putEntry(b, 1, u"Workbook", 2, 4096);
    put16(b, kStream, 0x0809);
    put16(b, kStream + 2, 16);
    put16(b, kStream + 20, 0x0200);
    put16(b, kStream + 22, 14);
    for (std::size_t at = 38; at + 18 <= 4096; at += 18) {
        put16(b, kStream + at, 0x00E2);
        put16(b, kStream + at + 2, 14);
    }
    return b;
}

// A second DIMENSION in the workbook's sheet, `at` one of the 18-byte
// records (38 + 18k).
void secondDimension(Bytes& b, std::size_t at) { put16(b, kStream + at, 0x0200); }

// A file with a short allocation table (one sector, as the library counts
// it) whose store of short streams, the root's stream, is `size` bytes from
// `start`.
void shortStore(Bytes& b, uint32_t start, uint32_t size) {
    put32(b, 0x40, 1);
    put32(b, kEntries + 0x74, start);
    put32(b, kEntries + 0x78, size);
}

// The small file with 110 table sectors: the header's 109 slots (sector 0,
// then the blank sectors 2 to 109) and, in the extension sector 111, sector
// 110.
Bytes largeTableFile() {
    Bytes b = smallCompoundFile();
    b.resize(113 * 512, 0);
    put32(b, 0x2C, 110);
    for (uint32_t i = 1; i < 109; ++i) put32(b, 0x4C + 4 * i, i + 1);
    put32(b, 0x44, 111);
    put32(b, 0x48, 1);
    const std::size_t extension = 112 * 512;
    for (std::size_t i = 0; i < 127; ++i) put32(b, extension + 4 * i, kFree);
    put32(b, extension, 110);
    put32(b, extension + 4 * 127, kEnd);
    return b;
}

bool fits(const Bytes& file) { return compoundDirectoryFits(file.data(), file.size()); }

struct Case {
    const char* what;
    Bytes (*file)();
    void (*damage)(Bytes&);
    bool fits;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Bytes file = c.file();
        c.damage(file);
        EXPECT_EQ(fits(file), c.fits) << c.what;
    }
}

TEST(CompoundDirectoryTest, RefusesWhatTheLibraryWouldReadPastItsEntries) {
    const auto file = smallCompoundFile;
    expectCases({
        {"intact", file, [](Bytes&) {}, true},
        {"a name filling its field", file, [](Bytes& b) { put16(b, kEntries + 128 + 0x40, 64); }, true},
        {"no compound file: left to the library", file, [](Bytes& b) { b[0] = 'x'; }, true},
        // Declared name lengths beyond the 64-byte field, in any entry.
        {"name one past its field", file, [](Bytes& b) { put16(b, kEntries + 128 + 0x40, 65); }, false},
        {"root name of 65535 bytes", file, [](Bytes& b) { put16(b, kEntries + 0x40, 0xFFFF); }, false},
        {"unused last entry", file, [](Bytes& b) { put16(b, kEntries + 3 * 128 + 0x40, 0x2020); }, false},
        // A directory that cannot be walked.
        {"directory chain in a circle", file, [](Bytes& b) { put32(b, kTable + 4, 1); }, false},
        {"directory beyond the file", file, [](Bytes& b) { put32(b, 0x30, 7); }, false},
        {"directory on a free sector", file, [](Bytes& b) { put32(b, 0x30, kFree); }, false},
        {"table beyond the file", file, [](Bytes& b) { put32(b, 0x4C, 9); }, false},
        {"more table sectors than the file", file, [](Bytes& b) { put32(b, 0x2C, 40); }, false},
        {"sector size the format lacks", file, [](Bytes& b) { put16(b, 0x1E, 10); }, false},
    });
    Bytes cut = smallCompoundFile();
    cut.resize(1024);
    EXPECT_FALSE(fits(cut)) << "directory cut off";
}

// The library lists the table's sectors by the header's slots that are not
// free and by as many extension sectors as the header says, whatever the
// count; the check refuses a header where the two lists could part.
TEST(CompoundDirectoryTest, RefusesATableCountTheLibraryDoesNotFollow) {
    const auto small = smallCompoundFile;
    const auto large = largeTableFile;
    expectCases({
        {"table of 110 sectors", large, [](Bytes&) {}, true},
        {"header slot past the count naming a sector", small, [](Bytes& b) { put32(b, 0x4C + 4, 1); }, false},
        {"extension sector beside a table the header holds", small,
         [](Bytes& b) {
             put32(b, 0x44, 1);
             put32(b, 0x48, 1);
         },
         false},
        {"no extension sector for the 110th", large, [](Bytes& b) { put32(b, 0x48, 0); }, false},
        {"one extension sector too many", large, [](Bytes& b) { put32(b, 0x48, 2); }, false},
        {"extension slot past the count naming a sector", large, [](Bytes& b) { put32(b, 112 * 512 + 4, 1); },
         false},
    });
}

// The check parses the stream the library parses: the first workbook entry
// of the directory's first sector, read from its own chain or, as a short
// stream, from the start of the short-stream store.
TEST(CompoundDirectoryTest, LooksIntoTheStreamTheLibraryParses) {
    const auto file = smallWorkbookFile;
    expectCases({
        {"intact workbook", file, [](Bytes&) {}, true},
        {"intact short workbook", file, [](Bytes& b) { shortStore(b, 2, 4096); }, true},
        // The cutoff is fixed; the library takes a stream as a short one only
        // beside a short allocation table, and then up to 4,096 bytes.
        {"cutoff raised to 528,384", file, [](Bytes& b) { put32(b, 0x38, 528384); }, false},
        {"cutoff lowered to 2,048", file, [](Bytes& b) { put32(b, 0x38, 2048); }, false},
        {"stream below the cutoff without a short table", file,
         [](Bytes& b) {
             put32(b, kEntries + 128 + 0x78, 4000);
             secondDimension(b, 38);
         },
         false},
        {"short workbook read from the store's start", file,
         [](Bytes& b) {
             shortStore(b, 2, 4096);
             putEntry(b, 1, u"Workbook", 0, 4000);
             secondDimension(b, 38);
         },
         false},
        {"short workbook larger than the store", file, [](Bytes& b) { shortStore(b, 9, 64); }, false},
        {"store named after the workbook entry", file,
         [](Bytes& b) {
             shortStore(b, 9, 64);
             putEntry(b, 2, u"Root Entry", 2, 4096);
         },
         false},
        {"workbook chain running on past its size", file, [](Bytes& b) { put32(b, kTable + 4 * 9, 1); }, false},
        // The first entry named "Workbook" or "Book", compared up to the
        // name's first zero.
        {"first of two workbook entries", file,
         [](Bytes& b) {
             putEntry(b, 2, u"Book", 9, 100);
             secondDimension(b, 1010);
         },
         false},
        {"name without its terminating zero", file,
         [](Bytes& b) {
             put16(b, kEntries + 128 + 0x40, 16);
             secondDimension(b, 38);
         },
         false},
        {"name going on after its zero", file,
         [](Bytes& b) {
             putEntry(b, 1, u"Workbook\0x"sv, 2, 4096);
             secondDimension(b, 38);
         },
         false},
    });
}

class XlsReaderTest : public test::ApartmentTest {
protected:
    static std::string data(const std::string& name) {
        const char* folder = std::getenv("BAUSERVER_TEST_DATA");  // set by CTest
        return std::string(folder ? folder : "") + "/rating_workbook_fuzz/" + name;
    }
};

// Workbooks that made the library read or write far beyond its buffers (a
// directory entry declaring a name longer than its field, a sheet with a
// second DIMENSION record) are refused as no readable workbook before it
// sees them.
TEST_F(XlsReaderTest, HostileWorkbookIsAnUnreadableWorkbook) {
    XlsWorkbookReader reader;
    for (const char* name : {"directory_name_length.xls", "directory_chain_loop.xls", "sheet_dimension_twice.xls"}) {
        std::unique_ptr<Workbook> book;
        Status s = reader.open(data(name), book);
        EXPECT_EQ(s.code, kBadWorkbook) << name;
        EXPECT_EQ(book, nullptr) << name;
    }
    std::unique_ptr<Workbook> book;
    ASSERT_TRUE(reader.open(data("fixture.xls"), book));
    ASSERT_FALSE(book->sheetNames().empty());
    WorkbookSheet sheet;
    EXPECT_TRUE(book->sheet(0, sheet));
    EXPECT_FALSE(sheet.cells.empty());
}

}  // namespace
}  // namespace bau
