// The server's side of the reader program's stream (reader_stream.h): read
// as it arrives, straight from the pieces the pipe gives, each record held
// to the format's limits before the next is asked for, so a broken reader
// costs no more than the cells it may send. A sheet's cells are kept as the
// checked bytes of their records (a number in 15 bytes) and made into cells
// only when the sheet is asked for: a workbook is listed whole but mostly
// one sheet of it is imported.

#include "platform/workbook/reader_stream.h"

#include "platform/codepage/codepage.h"
#include "platform/workbook/reader_process.h"

namespace bau::reader_stream {

namespace {

template <typename T>
T little(const char* p) {
    uint64_t x = 0;
    for (int i = int(sizeof(T)) - 1; i >= 0; --i) x = x << 8 | uint8_t(p[i]);
    return T(x);
}

// A cell's record: its tag, row (4 bytes) and column (2), then its value.
constexpr std::size_t kCellHead = 7;

// The length of the cell's record at `at` of a sheet's kept bytes, or 0
// where it is of no kind or runs past them.
std::size_t recordLength(std::string_view b, std::size_t at) {
    if (b.size() - at < kCellHead) return 0;
    std::size_t value = 0;
    switch (b[at]) {
        case kNumber: value = 8; break;
        case kDate: value = 4; break;
        case kText:
            if (b.size() - at - kCellHead < 4) return 0;
            value = 4 + std::size_t(little<uint32_t>(&b[at + kCellHead]));
            break;
        default: return 0;
    }
    return b.size() - at - kCellHead < value ? 0 : kCellHead + value;
}

// The stream as its pieces arrive. What lies before the record being read
// (its mark) goes once it is more than half of what is held, so the
// buffer stays near the size of a pipe's piece, however long the stream.
class In {
public:
    explicit In(const Source& source) : source_(source) {}

    // Whether `n` more bytes are there (asking for them where needed).
    bool have(std::size_t n) {
        while (buffer_.size() - at_ < n)
            if (!more()) return false;
        return true;
    }
    // The next `n` bytes, which have(n) made sure of.
    const char* take(std::size_t n) {
        const char* p = buffer_.data() + at_;
        at_ += n;
        return p;
    }
    bool tag(char& t) { return have(1) && (t = *take(1), true); }
    template <typename T>
    bool number(T& v) {
        if (!have(sizeof(T))) return false;
        v = little<T>(take(sizeof(T)));
        return true;
    }
    // A text's length, held to the format's limit, and the text's bytes.
    bool text(std::string_view& utf8) {
        uint32_t n = 0;
        if (!number(n) || n > kMaxTextBytes || !have(n)) return false;
        utf8 = {take(n), n};
        return true;
    }

    // Whether every byte that arrived was read.
    bool drained() const { return at_ == buffer_.size(); }

    void mark() { mark_ = at_; }
    std::string_view sinceMark() const { return {buffer_.data() + mark_, at_ - mark_}; }

private:
    bool more() {
        if (mark_ > 0 && 2 * mark_ >= buffer_.size()) {
            buffer_.erase(0, mark_);
            at_ -= mark_;
            mark_ = 0;
        }
        return source_(buffer_);
    }

    const Source& source_;
    std::string buffer_;
    std::size_t at_ = 0, mark_ = 0;
};

Status broken() { return Status::Error(kBadWorkbook, "workbook reader: broken stream"); }

// The code after kRefused as the status it stands for; false when the
// stream ends first.
bool refusal(In& in, Status& out) {
    uint8_t code = 0;
    if (!in.number(code)) return false;
    out = code == kNoMemory ? Status::Error(err::kOutOfMemory, "workbook reader: out of memory")
                            : Status::Error(kBadWorkbook, "workbook reader: no readable workbook");
    return true;
}

bool readNames(In& in, std::vector<std::string>& names) {
    uint32_t count = 0;
    if (!in.number(count) || count > kMaxSheets) return false;
    names.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view name;
        if (!in.text(name)) return false;
        names.push_back(utf8ToCp1252(name));
    }
    return true;
}

// The bytes of one cell's record after its tag: inside the sheet, after the
// cell before it (`last`, row * 256 + column, -1 before the first).
bool checkCell(In& in, char tag, const ReadSheet& sheet, int64_t& last) {
    uint32_t row = 0;
    uint16_t col = 0;
    if (!in.number(row) || !in.number(col) || row >= uint32_t(sheet.rows) || col >= uint32_t(sheet.cols))
        return false;
    const int64_t place = int64_t(row) * 256 + col;
    if (place <= last) return false;
    last = place;
    switch (tag) {
        case kNumber: return in.have(8) && in.take(8);
        case kText: {
            std::string_view utf8;
            return in.text(utf8);
        }
        case kDate: {
            uint16_t y = 0;
            uint8_t m = 0, d = 0;
            return in.number(y) && in.number(m) && in.number(d) && y >= 1 && y <= 9999 && m >= 1 && m <= 12 &&
                   d >= 1 && d <= 31;
        }
        default: return false;
    }
}

bool readSheet(In& in, ReadSheet& sheet) {
    uint32_t rows = 0, cols = 0;
    if (!in.number(rows) || !in.number(cols)) return false;
    if (rows > uint32_t(WorkbookSheet::kMaxRows) || cols > uint32_t(WorkbookSheet::kMaxCols)) return false;
    sheet.rows = int32_t(rows);
    sheet.cols = int32_t(cols);
    int64_t last = -1;
    for (char tag = 0;;) {
        in.mark();
        if (!in.tag(tag)) return false;
        if (tag == kSheetEnd) return true;
        if (!checkCell(in, tag, sheet, last)) return false;
        const std::string_view record = in.sinceMark();
        sheet.cells.append(record.data(), record.size());
    }
}

}  // namespace

Status readReaderStream(const Source& source, std::vector<std::string>& names, std::vector<ReadSheet>& sheets) {
    In in(source);
    names.clear();
    sheets.clear();
    if (!in.have(sizeof kMagic) || std::memcmp(in.take(sizeof kMagic), kMagic, sizeof kMagic) != 0) return broken();
    char tag = 0;
    if (!in.tag(tag)) return broken();
    if (tag == kRefused) {
        Status refused;
        return refusal(in, refused) ? refused : broken();
    }
    if (tag != kNames || !readNames(in, names)) return broken();
    sheets.resize(names.size());
    for (ReadSheet& s : sheets) {
        if (!in.tag(tag)) return broken();
        if (tag == kRefused) {
            if (!refusal(in, s.status)) return broken();
            continue;
        }
        if (tag != kSheet || !readSheet(in, s)) return broken();
        s.cells.shrink_to_fit();
    }
    // A byte more than the stream, where it came with its end, breaks it
    // too; one the pipe still holds is the process's to find.
    return in.tag(tag) && tag == kEnd && in.drained() ? Status::Ok() : broken();
}

Status sheetCells(const ReadSheet& read, WorkbookSheet& out) {
    if (!read.status) return read.status;
    out.rows = read.rows;
    out.cols = read.cols;
    out.cells.clear();
    // The records were checked as they arrived; their bounds are held here
    // all the same, as for any bytes. Counted first, so the cells take no
    // more room than they need.
    const std::string_view b = read.cells;
    std::size_t count = 0;
    for (std::size_t at = 0, n = 0; at < b.size(); at += n, ++count)
        if ((n = recordLength(b, at)) == 0) return broken();
    out.cells.reserve(count);
    for (std::size_t at = 0; at < b.size(); at += recordLength(b, at)) {
        WorkbookCell c;
        const char tag = b[at];
        c.row = int32_t(little<uint32_t>(&b[at + 1]));
        c.col = little<uint16_t>(&b[at + 5]);
        const char* value = &b[at + kCellHead];
        if (tag == kNumber) {
            c.kind = WorkbookCell::Kind::Number;
            const uint64_t bits = little<uint64_t>(value);
            std::memcpy(&c.number, &bits, sizeof c.number);
        } else if (tag == kText) {
            c.kind = WorkbookCell::Kind::Text;
            c.text = utf8ToCp1252({value + 4, little<uint32_t>(value)});
            // A text the code page renders as nothing holds no value.
            if (c.text.empty()) continue;
        } else {
            c.kind = WorkbookCell::Kind::Date;
            c.year = little<uint16_t>(value);
            c.month = uint8_t(value[2]);
            c.day = uint8_t(value[3]);
        }
        out.cells.push_back(std::move(c));
    }
    return Status::Ok();
}

}  // namespace bau::reader_stream
