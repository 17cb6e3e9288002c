#include "platform/workbook/compound_directory.h"
#include "platform/workbook/workbook.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bau {
namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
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
    put32(b, 0x44, 0xFFFFFFFE);      // no further table sectors
    for (std::size_t i = 0; i < 109; ++i) put32(b, 0x4C + 4 * i, 0xFFFFFFFF);
    put32(b, 0x4C, 0);               // the table is sector 0
    for (std::size_t i = 0; i < 128; ++i) put32(b, 512 + 4 * i, 0xFFFFFFFF);
    put32(b, 512, 0xFFFFFFFD);       // sector 0: the table itself
    put32(b, 512 + 4, 0xFFFFFFFE);   // sector 1: end of the directory
    put16(b, 1024 + 0x40, 22);
    b[1024 + 0x42] = 5;              // root storage
    return b;
}

bool fits(const Bytes& file) {
    const ByteSource read = [&](int64_t offset, std::size_t length, Bytes& out) {
        if (offset < 0 || std::size_t(offset) + length > file.size()) return false;
        out.assign(file.begin() + offset, file.begin() + offset + std::ptrdiff_t(length));
        return true;
    };
    return compoundDirectoryFits(read, int64_t(file.size()));
}

TEST(CompoundDirectoryTest, RefusesWhatTheLibraryWouldReadPastItsEntries) {
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
        bool fits;
    };
    const Case cases[] = {
        {"intact", [](Bytes&) {}, true},
        {"a name filling its field", [](Bytes& b) { put16(b, 1024 + 128 + 0x40, 64); }, true},
        {"no compound file: left to the library", [](Bytes& b) { b[0] = 'x'; }, true},
        // Declared name lengths beyond the 64-byte field, in any entry.
        {"name one past its field", [](Bytes& b) { put16(b, 1024 + 128 + 0x40, 65); }, false},
        {"root name of 65535 bytes", [](Bytes& b) { put16(b, 1024 + 0x40, 0xFFFF); }, false},
        {"unused last entry", [](Bytes& b) { put16(b, 1024 + 3 * 128 + 0x40, 0x2020); }, false},
        // A directory that cannot be walked.
        {"directory chain in a circle", [](Bytes& b) { put32(b, 512 + 4, 1); }, false},
        {"directory beyond the file", [](Bytes& b) { put32(b, 0x30, 7); }, false},
        {"directory on a free sector", [](Bytes& b) { put32(b, 0x30, 0xFFFFFFFF); }, false},
        {"table beyond the file", [](Bytes& b) { put32(b, 0x4C, 9); }, false},
        {"more table sectors than the file", [](Bytes& b) { put32(b, 0x2C, 40); }, false},
        {"sector size the format lacks", [](Bytes& b) { put16(b, 0x1E, 10); }, false},
    };
    for (const Case& c : cases) {
        Bytes file = smallCompoundFile();
        c.damage(file);
        EXPECT_EQ(fits(file), c.fits) << c.what;
    }
    Bytes cut = smallCompoundFile();
    cut.resize(1024);
    EXPECT_FALSE(fits(cut)) << "directory cut off";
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
