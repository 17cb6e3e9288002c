// Fuzz target of the server's side of the workbook reader's stream: any
// bytes, as a reader the library broke might write them. The stream may be
// refused, but never crash, and what it gives stays inside the format's
// limits, a sheet for each name, its cells inside their sheet and in order.

#include "fuzz/fuzz_file.h"
#include "platform/workbook/reader_process.h"
#include "platform/workbook/reader_stream.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bau;
    using fuzz::check;
    // In pieces of a size the input's length gives, so records are cut
    // anywhere and every input stays a stream from its first byte.
    const std::size_t piece = 1 + size % 61;
    std::size_t at = 0;
    const reader_stream::Source source = [&](std::string& to) {
        if (at == size) return false;
        const std::size_t n = std::min(piece, size - at);
        to.append(reinterpret_cast<const char*>(data) + at, n);
        at += n;
        return true;
    };
    std::vector<std::string> names;
    std::vector<ReadSheet> sheets;
    if (!reader_stream::readReaderStream(source, names, sheets)) return 0;
    check(names.size() <= reader_stream::kMaxSheets && sheets.size() == names.size());
    for (const ReadSheet& s : sheets) {
        WorkbookSheet sheet;
        if (!reader_stream::sheetCells(s, sheet)) {
            check(!s.status);  // cells that were checked whole are read whole
            continue;
        }
        check(sheet.rows <= WorkbookSheet::kMaxRows && sheet.cols <= WorkbookSheet::kMaxCols);
        for (std::size_t i = 0; i < sheet.cells.size(); ++i) {
            const WorkbookCell& c = sheet.cells[i];
            check(c.row >= 0 && c.row < sheet.rows && c.col >= 0 && c.col < sheet.cols);
            check(i == 0 || c.row * 256 + c.col > sheet.cells[i - 1].row * 256 + sheet.cells[i - 1].col);
        }
    }
    return 0;
}
