#pragma once
// The diagnostic trace.
//
// Routines write an entry line when they start (under `TraceOn`) and detail
// lines at their steps (under the trace level). Nothing in the server
// switches the trace on: the flag is off, the level 0 and no trace file is
// open, so every trace call returns at once without building its line or
// touching a file. Only a test switches it on, with `traceSwitchOnForTest`.
//
// A line is "{date and time} - {milliseconds since start} - {thread id} -
// {module}: {message}", Windows-1252, ended by CR LF, appended with one write
// call so that lines of several threads do not mix.

#include "base/basic_types.h"
#include "base/variant.h"

#include <string>
#include <string_view>

namespace bau {

// The module text of the runtime base's trace points.
inline constexpr char kTraceModulBasis[] = "BIBModul01";

void TraceLog(std::string_view modul, std::string_view message);
// The template with "{1}" (to "{3}") filled, then `TraceLog`.
void TraceLog1(std::string_view modul, std::string_view vorlage, std::string_view wert1);
void TraceLog2(std::string_view modul, std::string_view vorlage, std::string_view wert1,
               std::string_view wert2);
void TraceLog3(std::string_view modul, std::string_view vorlage, std::string_view wert1,
               const Variant& wert2, std::string_view wert3);

bool TraceOn();
bool TraceLevel1();  // level at least 1
bool TraceLevel2();  // level at least 2
bool TraceLevel3();  // level exactly 3
// n = 1 TraceOn, 2 TraceLevel1, 3 TraceLevel2, 4 TraceLevel3, else false.
bool TraceLevelOn(Integer n);

void TraceLogIf(std::string_view modul, std::string_view message, Integer n);
void TraceLog1If(std::string_view modul, std::string_view vorlage, std::string_view wert1, Integer n);
void TraceLog2If(std::string_view modul, std::string_view vorlage, std::string_view wert1,
                 std::string_view wert2, Integer n);
void TraceLog3If(std::string_view modul, std::string_view vorlage, std::string_view wert1,
                 const Variant& wert2, std::string_view wert3, Integer n);

// For tests only: switches the trace of the calling apartment on, with the
// flag and the level (0 to 3), writing to the file `osPath` (appended,
// created when missing). False when the file cannot be opened (the trace
// then stays off).
bool traceSwitchOnForTest(const std::string& osPath, bool flag, Integer level);
// Switches the trace of the calling apartment off and closes its file.
void traceSwitchOff();

}  // namespace bau
