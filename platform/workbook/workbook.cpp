/*
 * Keeps one workbook reader per apartment and serves workbooks from memory. A caller takes the
 * reader, opens a path and asks the workbook for sheets by index. Opening copies the sheets
 * registered for the path, so an open workbook does not depend on later additions.
 */
#include "platform/workbook/workbook.h"

#include "core/apartment.h"

namespace bau {

namespace {

struct ReaderState {
    std::shared_ptr<WorkbookReader> reader;
};
PerApartment<ReaderState> readerState;

class MemoryWorkbook : public Workbook {
public:
    explicit MemoryWorkbook(const std::vector<WorkbookSheet>& sheets) : sheets_(sheets) {
        for (const WorkbookSheet& s : sheets_) names_.push_back(s.name);
    }
    const std::vector<std::string>& sheetNames() const override { return names_; }
    Status sheet(int32_t index, WorkbookSheet& out) override {
        // With two sheets, 0 and 1 pass; -1 and 2 fail and leave `out` untouched.
        if (index < 0 || std::size_t(index) >= sheets_.size()) return Status::Error(err::kSubscript);
        out = sheets_[std::size_t(index)];
        return Status::Ok();
    }

private:
    std::vector<WorkbookSheet> sheets_;
    std::vector<std::string> names_;
};

}  // namespace

void MemoryWorkbookReader::add(const std::string& path, std::vector<WorkbookSheet> sheets) {
    books_.push_back({path, false, std::move(sheets)});
}

void MemoryWorkbookReader::addUnreadable(const std::string& path) { books_.push_back({path, true, {}}); }

Status MemoryWorkbookReader::open(const std::string& path, std::unique_ptr<Workbook>& out) {
    // The first entry added for a path wins; a later one for the same path is never reached.
    for (const Entry& e : books_) {
        if (e.path != path) continue;
        if (e.unreadable) return Status::Error(kBadWorkbook, path);
        out = std::make_unique<MemoryWorkbook>(e.sheets);
        return Status::Ok();
    }
    return Status::Error(err::kFileNotFound, path);
}

WorkbookReader& workbookReader() {
    ReaderState& s = *readerState;
    if (!s.reader) s.reader = std::make_shared<XlsWorkbookReader>();
    return *s.reader;
}

// Drops the apartment's share of the old reader: a reference from `workbookReader()` may dangle
// afterwards unless another owner keeps that reader alive.
void setWorkbookReader(std::shared_ptr<WorkbookReader> reader) { readerState->reader = std::move(reader); }

}  // namespace bau
