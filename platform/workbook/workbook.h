#pragma once
// Spreadsheet workbooks as the grid imports them: a narrow reader interface
// chosen per apartment, a reader of binary ".xls" workbooks (libfreexl, in
// a process of its own: reader_process.h) for real use and an in-memory
// twin for tests.
//
// Invariants
// - Texts come out in Windows-1252 (the reader converts at this border);
//   a character the code page lacks becomes "?".
// - A workbook the reader cannot read is a failed status (53 missing file
//   or reader program, 321 a file that is no readable workbook, 7 out of
//   memory), never a crash of the client's process, whatever its bytes.
// - Rows and columns are 0-based; a sheet holds at most `kMaxRows` rows and
//   `kMaxCols` columns (the limits of the binary format); cells outside
//   them are not read.

#include "core/status.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bau {

// The platform's "bad file format".
inline constexpr int32_t kBadWorkbook = 321;

struct WorkbookCell {
    enum class Kind { Number, Text, Date };
    int32_t row = 0, col = 0;
    Kind kind = Kind::Text;
    double number = 0;      // Number
    std::string text;       // Text (Windows-1252)
    int32_t year = 0, month = 0, day = 0;  // Date
};

struct WorkbookSheet {
    static constexpr int32_t kMaxRows = 65536;
    static constexpr int32_t kMaxCols = 256;
    std::string name;
    int32_t rows = 0, cols = 0;       // dimensions as the sheet states them
    std::vector<WorkbookCell> cells;  // the cells that hold a value, row by row
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual const std::vector<std::string>& sheetNames() const = 0;
    // The cells of sheet `index` (0-based); 9 for a sheet that does not exist.
    virtual Status sheet(int32_t index, WorkbookSheet& out) = 0;
};

class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;
    // Opens the workbook at the server path (Windows-1252).
    virtual Status open(const std::string& path, std::unique_ptr<Workbook>& out) = 0;
};

// Reads ".xls" files through the apartment's file system and the reader
// program (reader_process.h).
class XlsWorkbookReader : public WorkbookReader {
public:
    XlsWorkbookReader() = default;
    // Another reader program (an operating-system path), taken as hung when
    // neither speaking nor working for `silence`, and ended once it worked
    // for `work` (and its share for the workbook's size): for tests of a
    // reader that dies, hangs or works without end. 0 keeps the server's.
    XlsWorkbookReader(std::string program, std::chrono::milliseconds silence,
                      std::chrono::milliseconds work = std::chrono::milliseconds(0))
        : program_(std::move(program)), silence_(silence), work_(work) {}
    Status open(const std::string& path, std::unique_ptr<Workbook>& out) override;

private:
    std::string program_;                 // "" for the installed one
    std::chrono::milliseconds silence_{};  // 0 for the server's limits
    std::chrono::milliseconds work_{};
};

// Workbooks held in memory by path (compared as given); any other path is
// missing (53), a path marked unreadable gives 321.
class MemoryWorkbookReader : public WorkbookReader {
public:
    void add(const std::string& path, std::vector<WorkbookSheet> sheets);
    void addUnreadable(const std::string& path);
    Status open(const std::string& path, std::unique_ptr<Workbook>& out) override;

private:
    struct Entry {
        std::string path;
        bool unreadable = false;
        std::vector<WorkbookSheet> sheets;
    };
    std::vector<Entry> books_;
};

// The apartment's reader (an XlsWorkbookReader until one is set); nullptr
// brings the default back.
WorkbookReader& workbookReader();
void setWorkbookReader(std::shared_ptr<WorkbookReader> reader);

}  // namespace bau
