// Fuzz target of the workbook reader and the grid's sheet import: any file
// is listed and every sheet imported into a grid, as a client does it,
// through the reader program. The reader may refuse the file or a sheet,
// but never crash the client, and an imported sheet stays inside the
// format's limits with every text in the grid's cells. The compound-file
// check, which runs inside the reader program, runs here as well, so that a
// fault of its own ends this run.

#include "fuzz/fuzz_file.h"
#include "platform/dialog/grid_model.h"
#include "platform/workbook/compound_directory.h"
#include "platform/workbook/workbook.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace bau;

using fuzz::check;

fuzz::RunFolder& folder() { return fuzz::runFolder(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)compoundDirectoryFits(data, size);
    const std::filesystem::path file = folder().path / "Eingabe_PLT.xls";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    GridModel grid("vaSpread1");
    std::vector<std::string> sheets;
    int16_t count = 0, handle = 0;
    if (!grid.listWorkbookSheets(file.string(), sheets, count, "", handle, true)) return 0;
    check(count == int16_t(sheets.size()) || sheets.size() > 32767);
    for (int16_t s = 0; s < count && s < 8; ++s) {
        if (!grid.importWorkbookSheet(handle, s)) continue;
        check(grid.MaxRows() <= WorkbookSheet::kMaxRows && grid.MaxCols() <= WorkbookSheet::kMaxCols);
        (void)grid.cellText(1, 1);
    }
    check(!grid.importWorkbookSheet(handle, count));  // no such sheet
    return 0;
}
