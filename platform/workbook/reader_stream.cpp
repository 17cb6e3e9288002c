// The server's side of the reader program's stream (reader_stream.h): read
// as it arrives, each piece held to the format's limits before the next is
// asked for, so a broken reader costs no more than the cells it may send.
// The sheets' cells are kept as read: the library held them all in memory
// too, for as long as the workbook was open.

#include "platform/workbook/reader_stream.h"

#include "platform/codepage/codepage.h"
#include "platform/workbook/reader_process.h"

namespace bau::reader_stream {

namespace {

class In {
public:
    explicit In(const Source& source) : source_(source) {}

    bool bytes(char* to, std::size_t n) { return n == 0 || source_(to, n); }
    bool tag(char& t) { return bytes(&t, 1); }
    bool u8(uint8_t& v) { return little(v, 1); }
    bool u16(uint16_t& v) { return little(v, 2); }
    bool u32(uint32_t& v) { return little(v, 4); }
    bool number(double& v) {
        uint64_t bits = 0;
        if (!little(bits, 8)) return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    // A text of the stream, in Windows-1252.
    bool text(std::string& out) {
        uint32_t n = 0;
        if (!u32(n) || n > kMaxTextBytes) return false;
        std::string utf8(n, '\0');
        if (!bytes(utf8.data(), n)) return false;
        out = utf8ToCp1252(utf8);
        return true;
    }

private:
    template <typename T>
    bool little(T& v, int width) {
        unsigned char b[8];
        if (!bytes(reinterpret_cast<char*>(b), std::size_t(width))) return false;
        uint64_t x = 0;
        for (int i = width - 1; i >= 0; --i) x = x << 8 | b[i];
        v = T(x);
        return true;
    }

    const Source& source_;
};

Status broken() { return Status::Error(kBadWorkbook, "workbook reader: broken stream"); }

// The code after kRefused as the status it stands for; false when the
// stream ends first.
bool refusal(In& in, Status& out) {
    uint8_t code = 0;
    if (!in.u8(code)) return false;
    out = code == kNoMemory ? Status::Error(err::kOutOfMemory, "workbook reader: out of memory")
                            : Status::Error(kBadWorkbook, "workbook reader: no readable workbook");
    return true;
}

bool readNames(In& in, std::vector<std::string>& names) {
    uint32_t count = 0;
    if (!in.u32(count) || count > kMaxSheets) return false;
    names.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!in.text(name)) return false;
        names.push_back(std::move(name));
    }
    return true;
}

// One cell after its tag: inside the sheet and after the cell before it.
bool readCell(In& in, char tag, const WorkbookSheet& sheet, WorkbookCell& c) {
    uint32_t row = 0;
    uint16_t col = 0;
    if (!in.u32(row) || !in.u16(col) || row >= uint32_t(sheet.rows) || col >= sheet.cols) return false;
    c.row = int32_t(row);
    c.col = col;
    if (!sheet.cells.empty()) {
        const WorkbookCell& last = sheet.cells.back();
        if (c.row < last.row || (c.row == last.row && c.col <= last.col)) return false;
    }
    switch (tag) {
        case kNumber:
            c.kind = WorkbookCell::Kind::Number;
            return in.number(c.number);
        case kText:
            c.kind = WorkbookCell::Kind::Text;
            return in.text(c.text);
        case kDate: {
            uint16_t y = 0;
            uint8_t m = 0, d = 0;
            if (!in.u16(y) || !in.u8(m) || !in.u8(d)) return false;
            if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
            c.kind = WorkbookCell::Kind::Date;
            c.year = y;
            c.month = m;
            c.day = d;
            return true;
        }
        default: return false;
    }
}

bool readSheet(In& in, WorkbookSheet& sheet) {
    uint32_t rows = 0, cols = 0;
    if (!in.u32(rows) || !in.u32(cols)) return false;
    if (rows > uint32_t(WorkbookSheet::kMaxRows) || cols > uint32_t(WorkbookSheet::kMaxCols)) return false;
    sheet.rows = int32_t(rows);
    sheet.cols = int32_t(cols);
    for (char tag = 0;;) {
        if (!in.tag(tag)) return false;
        if (tag == kSheetEnd) return true;
        WorkbookCell c;
        if (!readCell(in, tag, sheet, c)) return false;
        // A text the code page renders as nothing holds no value.
        if (c.kind == WorkbookCell::Kind::Text && c.text.empty()) continue;
        sheet.cells.push_back(std::move(c));
    }
}

}  // namespace

Status readReaderStream(const Source& source, std::vector<std::string>& names, std::vector<ReadSheet>& sheets) {
    In in(source);
    names.clear();
    sheets.clear();
    char magic[sizeof kMagic];
    if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return broken();
    char tag = 0;
    if (!in.tag(tag)) return broken();
    if (tag == kRefused) {
        Status refused;
        return refusal(in, refused) ? refused : broken();
    }
    if (tag != kNames || !readNames(in, names)) return broken();
    sheets.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ReadSheet& s = sheets[i];
        if (!in.tag(tag)) return broken();
        if (tag == kRefused) {
            if (!refusal(in, s.status)) return broken();
            continue;
        }
        if (tag != kSheet || !readSheet(in, s.sheet)) return broken();
        s.sheet.name = names[i];
    }
    return in.tag(tag) && tag == kEnd ? Status::Ok() : broken();
}

}  // namespace bau::reader_stream
