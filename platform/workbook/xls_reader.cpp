// Binary ".xls" workbooks through libfreexl. The file is found and held
// open through the apartment's file system (case-insensitive names, the
// share modes of other openers); libfreexl then reads it by its system path,
// once its directory has passed compoundDirectoryFits. Its texts are UTF-8
// and become Windows-1252 here.

#include "platform/workbook/workbook.h"

#include "platform/codepage/codepage.h"
#include "platform/workbook/compound_directory.h"
#include "platform/fs/file_system.h"

#include <freexl.h>

#include <algorithm>
#include <cstdio>

namespace bau {

namespace {

Status freexlStatus(int ret, const std::string& path) {
    if (ret == FREEXL_INSUFFICIENT_MEMORY) return Status::Error(err::kOutOfMemory, path);
    return Status::Error(kBadWorkbook, path);
}

// "YYYY-MM-DD" at the start of a date text of the library.
bool parseDate(const char* text, WorkbookCell& c) {
    int y = 0, m = 0, d = 0;
    if (!text || std::sscanf(text, "%d-%d-%d", &y, &m, &d) != 3) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) return false;
    c.kind = WorkbookCell::Kind::Date;
    c.year = y;
    c.month = m;
    c.day = d;
    return true;
}

class XlsWorkbook : public Workbook {
public:
    XlsWorkbook(std::unique_ptr<File> file, const void* handle, std::string path)
        : file_(std::move(file)), handle_(handle), path_(std::move(path)) {}
    ~XlsWorkbook() override {
        freexl_close(handle_);
        if (file_) (void)file_->close();
    }

    Status readNames() {
        unsigned int count = 0;
        if (int ret = freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count); ret != FREEXL_OK)
            return freexlStatus(ret, path_);
        for (unsigned int i = 0; i < count && i < 65536; ++i) {
            const char* name = nullptr;
            if (int ret = freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name); ret != FREEXL_OK)
                return freexlStatus(ret, path_);
            names_.push_back(utf8ToCp1252(name ? name : ""));
        }
        return Status::Ok();
    }

    const std::vector<std::string>& sheetNames() const override { return names_; }

    Status sheet(int32_t index, WorkbookSheet& out) override {
        if (index < 0 || std::size_t(index) >= names_.size()) return Status::Error(err::kSubscript);
        if (int ret = freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)); ret != FREEXL_OK)
            return freexlStatus(ret, path_);
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (int ret = freexl_worksheet_dimensions(handle_, &rows, &cols); ret != FREEXL_OK)
            return freexlStatus(ret, path_);
        out = WorkbookSheet{};
        out.name = names_[std::size_t(index)];
        out.rows = int32_t(std::min<unsigned int>(rows, WorkbookSheet::kMaxRows));
        out.cols = std::min<int32_t>(cols, WorkbookSheet::kMaxCols);
        for (int32_t r = 0; r < out.rows; ++r) {
            for (int32_t c = 0; c < out.cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle_, unsigned(r), static_cast<unsigned short>(c), &v) != FREEXL_OK)
                    continue;
                WorkbookCell cell;
                cell.row = r;
                cell.col = c;
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        cell.kind = WorkbookCell::Kind::Number;
                        cell.number = v.value.int_value;
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cell.kind = WorkbookCell::Kind::Number;
                        cell.number = v.value.double_value;
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_TIME:
                        cell.text = utf8ToCp1252(v.value.text_value ? v.value.text_value : "");
                        if (cell.text.empty()) continue;
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                        if (!parseDate(v.value.text_value, cell)) continue;
                        break;
                    default: continue;
                }
                out.cells.push_back(std::move(cell));
            }
        }
        return Status::Ok();
    }

private:
    std::unique_ptr<File> file_;
    const void* handle_;
    std::string path_;
    std::vector<std::string> names_;
};

// Whether the library may read the held file (compound_directory.h).
bool libraryMayRead(File& file) {
    int64_t size = 0;
    if (!file.size(size)) return false;
    const ByteSource read = [&file](int64_t offset, std::size_t length, std::vector<uint8_t>& out) {
        out.resize(length);
        std::size_t got = 0;
        return file.readAt(offset, {reinterpret_cast<char*>(out.data()), length}, got) && got == length;
    };
    return compoundDirectoryFits(read, size);
}

}  // namespace

Status XlsWorkbookReader::open(const std::string& path, std::unique_ptr<Workbook>& out) {
    if (!fileSystem().exists(path) || fileSystem().isFolder(path)) return Status::Error(err::kFileNotFound, path);
    std::unique_ptr<File> file;
    if (Status s = fileSystem().open(path, OpenMode{Access::read, false, Share::denyNone}, file); !s) return s;
    if (!libraryMayRead(*file)) {
        (void)file->close();
        return Status::Error(kBadWorkbook, path);
    }
    const void* handle = nullptr;
    if (int ret = freexl_open(cp1252ToUtf8(file->path()).c_str(), &handle); ret != FREEXL_OK) {
        if (handle) freexl_close(handle);
        (void)file->close();
        return freexlStatus(ret, path);
    }
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        (void)file->close();
        return Status::Error(kBadWorkbook, path);
    }
    auto book = std::make_unique<XlsWorkbook>(std::move(file), handle, path);
    if (Status s = book->readNames(); !s) return s;
    out = std::move(book);
    return Status::Ok();
}

}  // namespace bau
