// bauserver-xls-reader: reads one binary ".xls" workbook for the server in
// a process of its own (reader_process.h), through the compound-file check
// and libfreexl, and writes what it read to its standard output
// (reader_stream.h).
//
//   bauserver-xls-reader <client>   the workbook on fd 3: its sheet names
//                                   and every sheet's cells; <client> the
//                                   process id of the program that starts it
//
// It exits with 0 after a complete stream, a refusal included; a fault of
// the library ends it without a core file (it holds a client's workbook).

#include "platform/workbook/compound_directory.h"
#include "platform/workbook/reader_stream.h"

#include <freexl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace bau;
using namespace bau::reader_stream;

constexpr int kBookFd = 3;
constexpr const char* kBookPath = "/proc/self/fd/3";
// The limits of the binary format; cells outside them are not read.
constexpr unsigned kMaxRows = 65536, kMaxCols = 256;

// The check reads the workbook from one mapping of it: a read per sector
// would cost a call to the system each.
bool bookFits() {
    struct stat st {};
    if (::fstat(kBookFd, &st) != 0) return false;
    const std::size_t size = std::size_t(st.st_size);
    if (size == 0) return true;  // no compound file: the library refuses it itself
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, kBookFd, 0);
    if (map == MAP_FAILED) return false;
    const bool fits = compoundDirectoryFits(static_cast<const uint8_t*>(map), size);
    ::munmap(map, size);
    return fits;
}

// A sheet, or the whole workbook, that cannot be read.
void writeRefusal(StreamWriter& out, int ret) {
    out.tag(kRefused);
    out.u8(ret == FREEXL_INSUFFICIENT_MEMORY ? kNoMemory : kUnreadable);
}

// The whole workbook cannot be read: the stream's end.
int refuse(StreamWriter& out, int ret) {
    writeRefusal(out, ret);
    return out.flush() ? 0 : 1;
}

// "YYYY-MM-DD" at the start of a date text of the library.
bool writeDate(StreamWriter& out, const char* text, unsigned row, unsigned short col) {
    int y = 0, m = 0, d = 0;
    if (!text || std::sscanf(text, "%d-%d-%d", &y, &m, &d) != 3) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) return false;
    out.tag(kDate);
    out.u32(row);
    out.u16(col);
    out.u16(uint16_t(y));
    out.u8(uint8_t(m));
    out.u8(uint8_t(d));
    return true;
}

void writeCell(StreamWriter& out, const FreeXL_CellValue& v, unsigned row, unsigned short col) {
    const auto head = [&](char tag) {
        out.tag(tag);
        out.u32(row);
        out.u16(col);
    };
    switch (v.type) {
        case FREEXL_CELL_INT:
            head(kNumber);
            out.number(v.value.int_value);
            break;
        case FREEXL_CELL_DOUBLE:
            head(kNumber);
            out.number(v.value.double_value);
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_TIME:
            if (!v.value.text_value || !*v.value.text_value) break;
            head(kText);
            out.text(v.value.text_value);
            break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME: (void)writeDate(out, v.value.text_value, row, col); break;
        default: break;
    }
}

void writeSheet(StreamWriter& out, const void* handle, unsigned short index) {
    if (int ret = freexl_select_active_worksheet(handle, index); ret != FREEXL_OK) return writeRefusal(out, ret);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (int ret = freexl_worksheet_dimensions(handle, &rows, &cols); ret != FREEXL_OK) return writeRefusal(out, ret);
    rows = std::min(rows, kMaxRows);
    cols = std::min<unsigned short>(cols, kMaxCols);
    out.tag(kSheet);
    out.u32(rows);
    out.u32(cols);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) == FREEXL_OK) writeCell(out, v, r, c);
        }
    out.tag(kSheetEnd);
}

int readBook(StreamWriter& out) {
    if (!bookFits()) return refuse(out, FREEXL_CFBF_READ_ERROR);
    const void* handle = nullptr;
    // The library may give up on a damaged workbook and still say all went
    // well, leaving no handle.
    if (int ret = freexl_open(kBookPath, &handle); ret != FREEXL_OK || !handle) {
        if (handle) freexl_close(handle);
        return refuse(out, ret == FREEXL_OK ? FREEXL_CFBF_READ_ERROR : ret);
    }
    // An obfuscated workbook's cells are not to be had.
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        return refuse(out, FREEXL_BIFF_OBFUSCATED);
    }
    unsigned int count = 0;
    if (int ret = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count); ret != FREEXL_OK) {
        freexl_close(handle);
        return refuse(out, ret);
    }
    count = std::min<unsigned int>(count, kMaxSheets);
    std::vector<std::string> names;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (int ret = freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name); ret != FREEXL_OK) {
            freexl_close(handle);
            return refuse(out, ret);
        }
        names.emplace_back(name ? name : "");
    }
    out.tag(kNames);
    out.u32(uint32_t(names.size()));
    for (const std::string& n : names) out.text(n);
    for (unsigned int i = 0; i < count; ++i) writeSheet(out, handle, static_cast<unsigned short>(i));
    freexl_close(handle);
    out.tag(kEnd);
    return out.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // A client that dies while its reader reads takes the reader with it; a
    // reader whose client died before it got here ends at once.
    char* end = nullptr;
    const long client = std::strtol(argv[1], &end, 10);
    if (*end || client <= 1) return 2;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::getppid() != pid_t(client)) return 1;
    // A crash leaves no image of the client's workbook behind.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    StreamWriter out(STDOUT_FILENO);
    return readBook(out);
}
