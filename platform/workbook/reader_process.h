#pragma once
// Workbooks are read by a program of the server's own, one process per
// listing (which takes in every sheet), never inside the client's process:
// a workbook comes from outside (a subcontractor's export sent by mail, a
// copy cut short, a file changed by hand), and the library that reads the
// binary format has read and written past its buffers for damaged files
// more than once. A fault of the library then ends the reader, not the
// client's program with whatever it had not saved, and the reader's memory
// holds nothing but the workbook.
//
// - The program is "bauserver-xls-reader", found by the rule of the files
//   the server ships (platform/system/data_files.h): beside the server's
//   own file in a build tree, in libexec/bauserver of an installed one (so
//   a moved installation still finds it).
// - It gets the workbook's bytes as a sealed in-memory file (fd 3), read
//   once through the apartment's file system; its standard output is a
//   pipe to the server, everything else /dev/null. It inherits no other
//   descriptor, no signal mask or handler of the client's (a signal the
//   client ignores stays ignored; the reader uses none), no environment.
// - One process for the whole workbook: starting one costs more than the
//   library's reading of a workbook of a thousand rows.
// - Started by posix_spawn (no fork of a process whose threads may hold
//   locks), waited for by its own id only; a reader that dies, exits with
//   anything but 0, breaks its stream (reader_stream.h), neither speaks nor
//   works for the silence limit, or works past its bound (ReaderLimits) is
//   killed, reaped, and the workbook is one that cannot be read (321).
//   Working is told by the reader's processor time, which the client reads
//   from the system, and by its state: a working reader's clock moves, or
//   it waits for the processor alone, however busy the machine; a blocked
//   or stopped one shows neither (reader_watch.h). The reader is looked at
//   once a slice whatever signals cut the client's waits short, and one
//   that has exited is judged by its exit and its stream alone.
// - A stream is whole once the reader said its end, exited with 0 and left
//   no byte more (the pipe's end is not awaited: a program the client
//   forked meanwhile may hold it too). Nothing of it outlives the call, and
//   a client killed meanwhile takes its reader with it.
// - The client keeps each sheet's cells in the stream's compact form while
//   the workbook is open and makes cells of a sheet only when it is asked
//   for: a client imports one sheet of a workbook it lists.

#include "core/status.h"
#include "platform/workbook/workbook.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bau {

inline constexpr const char* kWorkbookReaderName = "bauserver-xls-reader";
// The server's limits of a reader (ReaderLimits below).
inline constexpr std::chrono::milliseconds kReaderSilence{15000};
inline constexpr std::chrono::milliseconds kReaderWork{30000};
inline constexpr int64_t kReaderWorkPerSecond = int64_t(8) << 20;

// The operating-system path of the reader program, or "" when neither place
// holds it.
std::string findWorkbookReader();

// One sheet as the reader read it: its cells as the stream gave them
// (checked, kept in the stream's own compact form until the sheet is asked
// for), or why it cannot be read.
struct ReadSheet {
    Status status;
    int32_t rows = 0, cols = 0;
    std::string cells;
};

// Where the reader's processor time is read: the system's clock of the
// process, else the reader's times in /proc (where the clock cannot be
// had), else nowhere. The server allows every way; tests take them away.
enum class ReaderTimes { clock, procStat, none };

// How long a reader is heard out. It is taken as hung once it has neither
// said a byte nor used or waited for the processor for `silence`: the
// library takes a whole workbook in with one call, silent meanwhile,
// however long the machine's load makes that call. A reader that works on
// without end (a loop of the library on a crafted file) is ended once its
// processor time passes `work` plus 1 s for every `workPerSecond` bytes of the workbook
// and of the reader's largest resident memory: the library's work grows
// with what it reads and holds, and a valid workbook stays far below that.
struct ReaderLimits {
    std::chrono::milliseconds silence = kReaderSilence;
    std::chrono::milliseconds work = kReaderWork;
    int64_t workPerSecond = kReaderWorkPerSecond;
    ReaderTimes times = ReaderTimes::clock;
};

// Runs `program` over the workbook whose bytes `bookFd` holds: the sheet
// names and every sheet. 53 when the program cannot be started, 321 for a
// workbook it cannot read (or a reader that died, hung or worked past its
// bound), 7 out of memory.
Status runWorkbookReader(const std::string& program, int bookFd, const ReaderLimits& limits,
                         std::vector<std::string>& names, std::vector<ReadSheet>& sheets);

namespace reader_stream {

// Appends the next bytes of the stream to `to`; false when the stream ends
// or the reader is given up.
using Source = std::function<bool(std::string& to)>;

// Reads one stream of the reader program from `source`: the sheet names (in
// Windows-1252) and a sheet for each, every cell checked. 321 for a stream
// that breaks the format or says the workbook cannot be read, 7 when the
// reader ran out of memory.
Status readReaderStream(const Source& source, std::vector<std::string>& names, std::vector<ReadSheet>& sheets);

// The cells of a sheet read by readReaderStream, texts in Windows-1252.
Status sheetCells(const ReadSheet& read, WorkbookSheet& out);

}  // namespace reader_stream

}  // namespace bau
