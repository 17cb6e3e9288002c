/*
 * Writes formatted trace lines to a file and answers whether tracing is on. Switch, level and file
 * descriptor sit in one state object held through PerApartment. The plain logging calls look only
 * at the descriptor, the TraceOn and TraceLevel tests only at the switch or the level; the If
 * variants combine both. Templates are filled first, then TraceLog adds date, tick count, thread
 * and module and writes the line.
 */
#include "base/trace.h"

#include "core/apartment.h"
#include "base/date_value.h"
#include "base/format.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/helperservice/placeholders.h"
#include "platform/system/system_info.h"

#include <fcntl.h>
#include <unistd.h>

namespace bau {

namespace {

struct TraceState {
    bool flag = false;
    Integer level = 0;
    int fd = -1;  // the trace file; -1 while writing is not enabled

    TraceState() = default;
    // The destructor closes fd, so a copy would close the same descriptor twice.
    TraceState(const TraceState&) = delete;
    TraceState& operator=(const TraceState&) = delete;
    ~TraceState() { close(); }

    void close() {
        if (fd >= 0) ::close(fd);
        // Back to -1, so that a second close does nothing and writing() turns false.
        fd = -1;
    }
};

PerApartment<TraceState> g_trace;

bool writing() { return g_trace->fd >= 0; }

}  // namespace

void TraceLog(std::string_view modul, std::string_view message) {
    if (!writing()) return;
    std::string line = hilfsdienst().PlatzhalterFormatieren(
        "{1} - {2} - {3} - {4}: {5}",
        {dateText(Now()), std::to_string(systemInfo().tickCount()), std::to_string(::gettid()),
         std::string(modul), std::string(message)});
    line += "\r\n";
    // O_APPEND puts each write at the end; a failed write loses the line.
    [[maybe_unused]] ssize_t n = ::write(g_trace->fd, line.data(), line.size());
}

void TraceLog1(std::string_view modul, std::string_view vorlage, std::string_view wert1) {
    // Tested here as well as in TraceLog, which spares filling the template when nothing is
    // written.
    if (writing()) TraceLog(modul, fillPlaceholders(vorlage, {std::string(wert1)}));
}

void TraceLog2(std::string_view modul, std::string_view vorlage, std::string_view wert1,
               std::string_view wert2) {
    if (writing()) TraceLog(modul, fillPlaceholders(vorlage, {std::string(wert1), std::string(wert2)}));
}

void TraceLog3(std::string_view modul, std::string_view vorlage, std::string_view wert1,
               const Variant& wert2, std::string_view wert3) {
    if (!writing()) return;
    // Null fills in as empty text rather than stopping the traced routine.
    std::string zwei = wert2.isNull() ? std::string() : wert2.toString();
    TraceLog(modul, fillPlaceholders(vorlage, {std::string(wert1), zwei, std::string(wert3)}));
}

bool TraceOn() { return g_trace->flag; }
bool TraceLevel1() { return g_trace->level >= 1; }
bool TraceLevel2() { return g_trace->level >= 2; }
// Equality, unlike the two tests above: a level of 4 passes those but not this one.
bool TraceLevel3() { return g_trace->level == 3; }

// n is one higher than the level it asks for, since 1 stands for the switch: n = 3 needs level 2
// or more, n = 4 exactly level 3. Other numbers, 0 included, log nothing.
bool TraceLevelOn(Integer n) {
    switch (n) {
    case 1: return TraceOn();
    case 2: return TraceLevel1();
    case 3: return TraceLevel2();
    case 4: return TraceLevel3();
    default: return false;
    }
}

void TraceLogIf(std::string_view modul, std::string_view message, Integer n) {
    if (TraceLevelOn(n)) TraceLog(modul, message);
}

void TraceLog1If(std::string_view modul, std::string_view vorlage, std::string_view wert1, Integer n) {
    if (TraceLevelOn(n)) TraceLog1(modul, vorlage, wert1);
}

void TraceLog2If(std::string_view modul, std::string_view vorlage, std::string_view wert1,
                 std::string_view wert2, Integer n) {
    if (TraceLevelOn(n)) TraceLog2(modul, vorlage, wert1, wert2);
}

void TraceLog3If(std::string_view modul, std::string_view vorlage, std::string_view wert1,
                 const Variant& wert2, std::string_view wert3, Integer n) {
    if (TraceLevelOn(n)) TraceLog3(modul, vorlage, wert1, wert2, wert3);
}

bool traceSwitchOnForTest(const std::string& osPath, bool flag, Integer level) {
    TraceState& s = g_trace.get();
    // The old file is closed and the state reset before the open, so a failed open leaves tracing
    // off rather than in its earlier state.
    s.close();
    s.flag = false;
    s.level = 0;
    s.fd = ::open(osPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (s.fd < 0) return false;
    s.flag = flag;
    s.level = level;
    return true;
}

void traceSwitchOff() {
    TraceState& s = g_trace.get();
    // Does nothing when no file is open, so switching off twice is allowed.
    s.close();
    s.flag = false;
    s.level = 0;
}

}  // namespace bau
