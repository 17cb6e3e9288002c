// The workbook reader in a process of its own: what the server makes of the
// reader's stream, of a reader that dies, hangs, lingers or says too much,
// and what the reader gets of the client's process. The misbehaving reader
// is tests/helpers/workbook_reader_stub.cpp; the real one reads the
// workbooks of tests/data.

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/workbook/reader_process.h"
#include "platform/workbook/reader_stream.h"
#include "platform/workbook/workbook.h"
#include "tests/platform/workbook_reader_support.h"

#include <freexl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bau {
namespace {

using namespace std::chrono_literals;
using namespace test;
namespace rs = reader_stream;

// Reads `bytes` as a stream arriving in pieces of `piece` bytes, and every
// sheet's cells; each sheet's status in `sheets`.
Status decode(const std::string& bytes, std::vector<std::string>& names, std::vector<WorkbookSheet>& sheets,
              std::vector<Status>* statuses = nullptr, std::size_t piece = 3) {
    std::size_t at = 0;
    const rs::Source source = [&](std::string& to) {
        if (at == bytes.size()) return false;
        const std::size_t n = std::min(piece, bytes.size() - at);
        to.append(bytes, at, n);
        at += n;
        return true;
    };
    std::vector<ReadSheet> read;
    Status s = rs::readReaderStream(source, names, read);
    sheets.assign(read.size(), {});
    for (std::size_t i = 0; i < read.size(); ++i) {
        Status cells = rs::sheetCells(read[i], sheets[i]);
        if (statuses) statuses->push_back(cells);
        if (s && !cells && read[i].status) s = cells;  // a sheet read whole decodes whole
    }
    return s;
}

int32_t decoded(const std::string& bytes) {
    std::vector<std::string> names;
    std::vector<WorkbookSheet> sheets;
    return decode(bytes, names, sheets).code;
}

void names(rs::StreamWriter& out, std::initializer_list<const char*> list) {
    out.tag(rs::kNames);
    out.u32(uint32_t(list.size()));
    for (const char* n : list) out.text(n);
}

void sheetHead(rs::StreamWriter& out, uint32_t rows, uint32_t cols) {
    out.tag(rs::kSheet);
    out.u32(rows);
    out.u32(cols);
}

void cellHead(rs::StreamWriter& out, char tag, uint32_t row, uint16_t col) {
    out.tag(tag);
    out.u32(row);
    out.u16(col);
}

// One sheet of 10 x 10 holding one number cell at (row, col), tagged `tag`.
std::function<void(rs::StreamWriter&)> oneCell(char tag, uint32_t row, uint16_t col) {
    return [=](rs::StreamWriter& out) {
        names(out, {"A"});
        sheetHead(out, 10, 10);
        cellHead(out, tag, row, col);
        out.number(1);
        out.tag(rs::kSheetEnd);
        out.tag(rs::kEnd);
    };
}

// Two sheets: the first of 3 rows and 2 columns with a number, a text in
// UTF-8 and a date; the second one the library could not read.
void goodBook(rs::StreamWriter& out) {
    names(out, {"Beurteilungen", "Zweites"});
    sheetHead(out, 3, 2);
    cellHead(out, rs::kNumber, 0, 1);
    out.number(2.45);
    cellHead(out, rs::kText, 1, 0);
    out.text("Stra\xC3\x9F" "e");
    cellHead(out, rs::kDate, 2, 1);
    out.u16(2024);
    out.u8(3);
    out.u8(1);
    out.tag(rs::kSheetEnd);
    out.tag(rs::kRefused);
    out.u8(rs::kUnreadable);
    out.tag(rs::kEnd);
}

TEST(ReaderStreamTest, AWholeStreamGivesTheNamesAndEverySheet) {
    // In pieces that cut every record, and in one.
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(1) << 20}) {
        std::vector<std::string> n;
        std::vector<WorkbookSheet> sheets;
        std::vector<Status> statuses;
        ASSERT_TRUE(decode(streamOf(goodBook), n, sheets, &statuses, piece)) << piece;
        EXPECT_EQ(n, (std::vector<std::string>{"Beurteilungen", "Zweites"}));
        ASSERT_EQ(sheets.size(), 2u);
        ASSERT_TRUE(statuses[0]);
        const WorkbookSheet& sheet = sheets[0];
        EXPECT_EQ(sheet.rows, 3);
        EXPECT_EQ(sheet.cols, 2);
        ASSERT_EQ(sheet.cells.size(), 3u);
        EXPECT_EQ(sheet.cells[0].number, 2.45);
        EXPECT_EQ(sheet.cells[1].text, "Stra\xDF" "e");  // Windows-1252
        EXPECT_EQ(sheet.cells[2].kind, WorkbookCell::Kind::Date);
        EXPECT_EQ(sheet.cells[2].year * 10000 + sheet.cells[2].month * 100 + sheet.cells[2].day, 20240301);
        EXPECT_EQ(statuses[1].code, kBadWorkbook);  // that sheet alone
    }
}

// Every stream that breaks the format is refused as no readable workbook:
// a reader the library broke may write anything.
TEST(ReaderStreamTest, EveryBreakOfTheFormatIsRefused) {
    struct Case {
        const char* what;
        std::function<void(rs::StreamWriter&)> write;
        int32_t code;
    };
    const Case cases[] = {
        {"a workbook of no sheets", [](rs::StreamWriter& o) { names(o, {}), o.tag(rs::kEnd); }, 0},
        {"refused", [](rs::StreamWriter& o) { o.tag(rs::kRefused), o.u8(rs::kUnreadable); }, kBadWorkbook},
        {"out of memory", [](rs::StreamWriter& o) { o.tag(rs::kRefused), o.u8(rs::kNoMemory); }, 7},
        {"a sheet missing", [](rs::StreamWriter& o) { names(o, {"A"}), o.tag(rs::kEnd); }, kBadWorkbook},
        {"a sheet more",
         [](rs::StreamWriter& o) {
             names(o, {"A"});
             for (int i = 0; i < 2; ++i) sheetHead(o, 0, 0), o.tag(rs::kSheetEnd);
             o.tag(rs::kEnd);
         },
         kBadWorkbook},
        {"more sheets than the format", [](rs::StreamWriter& o) { o.tag(rs::kNames), o.u32(rs::kMaxSheets + 1); },
         kBadWorkbook},
        {"a name longer than any", [](rs::StreamWriter& o) { o.tag(rs::kNames), o.u32(1), o.u32(rs::kMaxTextBytes + 1); },
         kBadWorkbook},
        {"more rows than the format", [](rs::StreamWriter& o) { names(o, {"A"}), sheetHead(o, 65537, 1); },
         kBadWorkbook},
        {"more columns than the format", [](rs::StreamWriter& o) { names(o, {"A"}), sheetHead(o, 1, 257); },
         kBadWorkbook},
        {"a cell below the sheet", oneCell(rs::kNumber, 10, 0), kBadWorkbook},
        {"a cell right of the sheet", oneCell(rs::kNumber, 0, 10), kBadWorkbook},
        {"a cell of no kind", oneCell('Q', 0, 0), kBadWorkbook},
        {"a cell inside", oneCell(rs::kNumber, 9, 9), 0},
        {"a cell twice",
         [](rs::StreamWriter& o) {
             names(o, {"A"}), sheetHead(o, 2, 2);
             for (int i = 0; i < 2; ++i) cellHead(o, rs::kNumber, 1, 1), o.number(1);
             o.tag(rs::kSheetEnd), o.tag(rs::kEnd);
         },
         kBadWorkbook},
        {"a date of month 13",
         [](rs::StreamWriter& o) {
             names(o, {"A"}), sheetHead(o, 1, 1);
             cellHead(o, rs::kDate, 0, 0), o.u16(2024), o.u8(13), o.u8(1), o.tag(rs::kSheetEnd), o.tag(rs::kEnd);
         },
         kBadWorkbook},
    };
    for (const Case& c : cases) EXPECT_EQ(decoded(streamOf(c.write)), c.code) << c.what;
    // Cut anywhere, with a byte more, or under another version.
    const std::string whole = streamOf(goodBook);
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_EQ(decoded(whole.substr(0, cut)), kBadWorkbook) << "cut at " << cut;
    std::vector<std::string> n;
    std::vector<WorkbookSheet> sheets;
    EXPECT_EQ(decode(whole + "Z", n, sheets, nullptr, whole.size() + 1).code, kBadWorkbook) << "a byte more";
    std::string other = whole;
    other[4] = 1;
    EXPECT_EQ(decoded(other), kBadWorkbook);
}

using ReaderProcessTest = test::StubReaderTest;

TEST_F(ReaderProcessTest, AReaderThatDiesHangsOrSaysTooMuchIsAWorkbookThatCannotBeRead) {
    const std::string names = oneEmptySheet();
    struct Case {
        const char* action;
        std::string payload;
        int32_t code;
    };
    const Case cases[] = {
        {"exit0", names, 0},
        {"exit3", names, kBadWorkbook},
        {"segv", names, kBadWorkbook},
        {"segv", names.substr(0, 9), kBadWorkbook},
        {"hang", names, kBadWorkbook},
        {"hang", "", kBadWorkbook},
        {"linger", names, kBadWorkbook},
        {"shared", names, 0},
        {"exit0", names + "Z", kBadWorkbook},
        {"exit0", std::string(5000, '\x17'), kBadWorkbook},
    };
    const int before = heldDescriptors();
    for (const Case& c : cases) {
        std::unique_ptr<Workbook> book;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(openWith(c.action, c.payload, book).code, c.code) << c.action << " " << c.payload.size();
        EXPECT_EQ(book != nullptr, c.code == 0) << c.action;
        // A silent reader is given up after the silence limit, not later.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * kSilence + 1s) << c.action;
        EXPECT_TRUE(noChildLeft()) << c.action;
        book.reset();  // the workbook's copy goes with it
        EXPECT_EQ(heldDescriptors(), before) << c.action;
    }
}

// The silence limit ends a reader that neither speaks nor works, however
// long a working one is silent, and a bound ends one that works on without
// end: the machine's load decides neither.
TEST_F(ReaderProcessTest, AWorkingReaderIsHeardOutAndOnlyAnIdleOrEndlessOneEnded) {
    const std::string whole = oneEmptySheet();
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::steady_clock::now() - start;
    };
    std::unique_ptr<Workbook> book;

    // Three times the silence limit at work without a word, then the stream.
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(openWith("busy " + std::to_string(3 * kSilence.count()), whole, book));
    EXPECT_GE(since(start), 3 * kSilence);

    // Asleep or stopped without a word: given up within the limit and a
    // second.
    for (const char* idle : {"hang", "stop"}) {
        start = std::chrono::steady_clock::now();
        EXPECT_EQ(openWith(idle, "", book).code, kBadWorkbook) << idle;
        EXPECT_LT(since(start), kSilence + 1s) << idle;
        EXPECT_TRUE(noChildLeft()) << idle;
    }

    // At work without end: ended once past its bound of processor time
    // (here 0.5 s and its share for what it holds), not before.
    book.reset();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(openWith("spin", "", book, kSilence, 500ms).code, kBadWorkbook);
    EXPECT_GE(since(start), 500ms);
    EXPECT_LT(since(start), 30s);
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(book, nullptr);
}

// One of the format's largest sheets keeps the library silent for the
// better part of a second: read whole under a silence limit far below that.
TEST_F(ReaderProcessTest, ALongCallOfTheLibraryIsNoSilence) {
    const char* data = std::getenv("BAUSERVER_TEST_DATA");  // set by CTest
    ASSERT_NE(data, nullptr);
    std::unique_ptr<Workbook> book;
    const std::string huge = std::string(data) + "/rating_workbook_fuzz/huge.xls";
    ASSERT_TRUE(XlsWorkbookReader(findWorkbookReader(), 50ms).open(huge, book));
    WorkbookSheet sheet;
    ASSERT_TRUE(book->sheet(0, sheet));
    EXPECT_EQ(sheet.rows, WorkbookSheet::kMaxRows);
    EXPECT_TRUE(noChildLeft());
}

// The real reader's stream of a real workbook, cut where a fault of the
// library might end it: never taken for the workbook.
TEST_F(ReaderProcessTest, AReaderEndedAtAnyMomentLeavesNoWorkbook) {
    const char* data = std::getenv("BAUSERVER_TEST_DATA");  // set by CTest
    ASSERT_NE(data, nullptr);
    const std::string program = findWorkbookReader();
    ASSERT_FALSE(program.empty());
    const std::string out = (dir_.path() / "stream.bin").string();
    const std::string run = "exec '" + program + "' " + std::to_string(::getpid()) + " 3<'" + data + "/rating_workbooks/Bewertung_PLT.xls' >'" + out + "'";
    ASSERT_EQ(std::system(run.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(whole.size(), 20u);
    std::mt19937 random(113);
    for (int i = 0; i < 12; ++i) {
        const std::size_t cut = random() % whole.size();
        std::unique_ptr<Workbook> book;
        EXPECT_EQ(openWith(i % 2 ? "segv" : "exit0", whole.substr(0, cut), book).code, kBadWorkbook) << cut;
    }
    std::unique_ptr<Workbook> book;
    ASSERT_TRUE(openWith("exit0", whole, book));
    EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Beurteilungen", "Zweites"}));
    EXPECT_TRUE(noChildLeft());
}

// The reader holds nothing of the client's: no descriptor it left open
// across programs (nor the lock on it), no environment, and it starts
// whatever the client does with its children.
TEST_F(ReaderProcessTest, TheReaderGetsNothingOfTheClientsProcess) {
    const std::filesystem::path locked = dir_.path() / "gesperrt.dat";
    std::ofstream(locked) << "x";
    const int open = ::open(locked.c_str(), O_RDWR);  // no close-on-exec
    ASSERT_GE(open, 0);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(open, F_OFD_SETLK, &lock), 0);
    std::unique_ptr<Workbook> book;
    ASSERT_TRUE(openWith("fds", "", book));
    EXPECT_EQ(book->sheetNames(), std::vector<std::string>{"0,1,2,3;0"});
    ::close(open);

    // A client that has its children reaped for it.
    struct sigaction old{}, ignore{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &old), 0);
    EXPECT_TRUE(openWith("fds", "", book));
    EXPECT_EQ(openWith("hang", "", book).code, kBadWorkbook);
    ::sigaction(SIGCHLD, &old, nullptr);
}

// The reader running as a child of this process, or 0.
pid_t runningReader() {
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string id, name, state;
        pid_t parent = 0;
        if (stat >> id >> name >> state >> parent && parent == ::getpid() && name == "(bauserver-xls-r)")
            return pid_t(std::stoi(id));
    }
    return 0;
}

// A client killed while the real reader takes in a workbook (one of the
// format's largest sheets, the better part of a second of work) takes the
// reader with it: it is dead well before it would have read the workbook.
TEST_F(ReaderProcessTest, AClientKilledWhileItsReaderReadsLeavesNoReader) {
    const char* data = std::getenv("BAUSERVER_TEST_DATA");  // set by CTest
    ASSERT_NE(data, nullptr);
    const std::string huge = std::string(data) + "/rating_workbook_fuzz/huge.xls";
    // How long the reader takes for it here, now: a reader left running
    // after its client lives about as long.
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Workbook> read;
    ASSERT_TRUE(XlsWorkbookReader().open(huge, read));
    read.reset();
    const auto whole = std::chrono::steady_clock::now() - start;
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t client = ::fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        std::thread([&] {
            std::unique_ptr<Workbook> book;
            (void)XlsWorkbookReader().open(huge, book);
        }).detach();
        for (const auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            if (const pid_t reader = runningReader()) {
                (void)::write(told[1], &reader, sizeof reader);
                for (;;) ::pause();
            }
            std::this_thread::sleep_for(1ms);
        }
        ::_exit(1);
    }
    ::close(told[1]);
    pid_t reader = 0;
    pollfd p{told[0], POLLIN, 0};
    const bool heard = ::poll(&p, 1, 15000) == 1 && ::read(told[0], &reader, sizeof reader) == sizeof reader;
    ::close(told[0]);
    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, 0);
    ASSERT_TRUE(heard) << "the reader never ran";
    // Gone, or dead and waiting for the system to take its status.
    const auto dead = [reader] {
        std::ifstream stat("/proc/" + std::to_string(reader) + "/stat");
        std::string id, name, state;
        return !(stat >> id >> name >> state) || state == "Z";
    };
    const auto deadline = std::chrono::steady_clock::now() + whole / 2;
    while (!dead() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(dead()) << "the reader outlived its client (a whole read takes "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count() << " ms)";
}

TEST_F(ReaderProcessTest, AMissingReaderProgramIsMissing) {
    const std::filesystem::path file = dir_.path() / "Mappe_PLT.xls";
    std::ofstream(file) << "x";
    std::unique_ptr<Workbook> book;
    XlsWorkbookReader reader((dir_.path() / "kein-leser").string(), 300ms);
    EXPECT_EQ(reader.open(file.string(), book).code, 53);
    EXPECT_TRUE(noChildLeft());
}

// Clients read workbooks on several threads at once: each reader hears
// its own workbook, and none is left behind.
TEST(ReaderThreadsTest, ApartmentsReadWorkbooksAtOnce) {
    const char* data = std::getenv("BAUSERVER_TEST_DATA");  // set by CTest
    ASSERT_NE(data, nullptr);
    const std::string books[] = {std::string(data) + "/rating_workbooks/Bewertung_PLT.xls",
                                 std::string(data) + "/rating_workbook_fuzz/library_cutoff_segv.xls"};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                const std::string& path = books[(t + round) % 2];
                std::unique_ptr<Workbook> book;
                WorkbookSheet sheet;
                const bool read = XlsWorkbookReader().open(path, book) && book->sheet(0, sheet);
                if (read != (path == books[0]) || (read && sheet.cells.size() != 31)) ++wrong;
            }
            Apartment::reset();
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(noChildLeft());
}

// The workbooks of the suite's tests read through the reader program cell
// for cell as the library reads them in this process (which is safe for
// these files alone).
TEST_F(ReaderProcessTest, EveryCellAsTheLibraryReadsIt) {
    const char* data = std::getenv("BAUSERVER_TEST_DATA");  // set by CTest
    ASSERT_NE(data, nullptr);
    for (const char* name : {"rating_workbooks/Bewertung_PLT.xls", "rating_workbooks/Klein_plt.xls",
                             "rating_workbook_fuzz/fixture.xls"}) {
        const std::string path = std::string(data) + "/" + name;
        const void* handle = nullptr;
        ASSERT_EQ(freexl_open(path.c_str(), &handle), FREEXL_OK) << name;
        std::unique_ptr<Workbook> book;
        ASSERT_TRUE(XlsWorkbookReader().open(path, book)) << name;
        unsigned count = 0;
        ASSERT_EQ(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count), FREEXL_OK);
        ASSERT_EQ(book->sheetNames().size(), count) << name;
        for (unsigned s = 0; s < count; ++s) {
            const char* sheetName = nullptr;
            ASSERT_EQ(freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &sheetName), FREEXL_OK);
            EXPECT_EQ(book->sheetNames()[s], utf8ToCp1252(sheetName)) << name;
            WorkbookSheet sheet;
            ASSERT_TRUE(book->sheet(int32_t(s), sheet)) << name << " " << s;
            ASSERT_EQ(freexl_select_active_worksheet(handle, static_cast<unsigned short>(s)), FREEXL_OK);
            unsigned rows = 0;
            unsigned short cols = 0;
            ASSERT_EQ(freexl_worksheet_dimensions(handle, &rows, &cols), FREEXL_OK);
            EXPECT_EQ(sheet.rows, int32_t(rows)) << name;
            EXPECT_EQ(sheet.cols, int32_t(cols)) << name;
            std::size_t at = 0;
            for (unsigned r = 0; r < rows; ++r)
                for (unsigned short c = 0; c < cols; ++c) {
                    FreeXL_CellValue v;
                    if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL) continue;
                    const bool isText = v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT ||
                                        v.type == FREEXL_CELL_TIME;
                    if (isText && !*v.value.text_value) continue;  // an empty text holds no value
                    ASSERT_LT(at, sheet.cells.size()) << name << " " << r << "," << c;
                    const WorkbookCell& got = sheet.cells[at++];
                    EXPECT_EQ(got.row * 256 + got.col, int32_t(r * 256 + c)) << name;
                    switch (v.type) {
                        case FREEXL_CELL_INT: EXPECT_EQ(got.number, double(v.value.int_value)); break;
                        case FREEXL_CELL_DOUBLE: EXPECT_EQ(got.number, v.value.double_value); break;
                        case FREEXL_CELL_DATE:
                        case FREEXL_CELL_DATETIME: {
                            char text[16];
                            std::snprintf(text, sizeof text, "%04d-%02d-%02d", got.year, got.month, got.day);
                            EXPECT_EQ(std::string(v.value.text_value).substr(0, 10), text) << name;
                            break;
                        }
                        default: EXPECT_EQ(got.text, utf8ToCp1252(v.value.text_value)) << name; break;
                    }
                }
            EXPECT_EQ(at, sheet.cells.size()) << name;
        }
        freexl_close(handle);
    }
}

}  // namespace
}  // namespace bau
