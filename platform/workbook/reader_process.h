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
// - The program is "bauserver-xls-reader": beside the server's own file in
//   a build tree, in libexec/bauserver beside its folder in an installed one
//   (so a moved installation still finds it).
// - It gets the workbook's bytes as a sealed in-memory file (fd 3), read
//   once through the apartment's file system; its standard output is a
//   pipe to the server, everything else /dev/null. It inherits no other
//   descriptor, no signal mask or handler of the client's (a signal the
//   client ignores stays ignored; the reader uses none), no environment.
// - One process for the whole workbook: starting one costs more than the
//   library's reading of a workbook of a thousand rows.
// - Started by posix_spawn (no fork of a process whose threads may hold
//   locks), waited for by its own id only; a reader that dies, exits with
//   anything but 0, breaks its stream (reader_stream.h) or stays silent
//   for the silence limit is killed, reaped, and the workbook is one that
//   cannot be read (321). A stream is whole once the reader said its end,
//   exited with 0 and left no byte more (the pipe's end is not awaited: a
//   program the client forked meanwhile may hold it too). Nothing of it outlives the call, and a client
//   killed meanwhile takes its reader with it.

#include "core/status.h"
#include "platform/workbook/workbook.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bau {

inline constexpr const char* kWorkbookReaderName = "bauserver-xls-reader";
// A reader silent for longer is taken as hung. The library takes a whole
// workbook in with one call, silent meanwhile, and sets up a table of every
// cell of a sheet's stated size first: about 2 s for a sheet of the
// format's largest size on a busy machine, and a workbook may hold several.
inline constexpr std::chrono::milliseconds kReaderSilence{15000};

// The operating-system path of the reader program, or "" when neither place
// holds it.
std::string findWorkbookReader();

// One sheet as the reader read it: its cells, or why it cannot be read.
struct ReadSheet {
    Status status;
    WorkbookSheet sheet;
};

// Runs `program` over the workbook whose bytes `bookFd` holds: the sheet
// names and every sheet. 53 when the program cannot be started, 321 for a
// workbook it cannot read (or a reader that died or hung), 7 out of memory.
Status runWorkbookReader(const std::string& program, int bookFd, std::chrono::milliseconds silence,
                         std::vector<std::string>& names, std::vector<ReadSheet>& sheets);

namespace reader_stream {

// Fills `to` with exactly `length` bytes of the stream; false when the
// stream ends first or the reader fell silent.
using Source = std::function<bool(char* to, std::size_t length)>;

// Reads one stream of the reader program from `source`: the sheet names and
// a sheet for each (named by it). Texts come out in Windows-1252. 321 for a
// stream that breaks the format or says the workbook cannot be read, 7 when
// the reader ran out of memory.
Status readReaderStream(const Source& source, std::vector<std::string>& names, std::vector<ReadSheet>& sheets);

}  // namespace reader_stream

}  // namespace bau
