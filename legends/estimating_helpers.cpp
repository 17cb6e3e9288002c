// The values beside the legend state and the small helpers of the
// estimating legends (estimating_legends.h).

#include "legends/estimating_legends.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "project/project_state.h"

#include <limits>

namespace bau {

namespace {

// Keeps one set of list values per apartment, handed out by reference so that writers and drawers
// in the same apartment see the same set. The helpers below it narrow computed positions, check an
// index or pass one caption to the page, and their failures all leave through fehler as an
// AutomationError with the runtime's number.
PerApartment<ListenLegendenWerte> g_werte;

[[noreturn]] void fehler(int32_t nummer) { throw AutomationError(nummer, "PPLegendenCls", errorText(nummer)); }

}  // namespace

ListenLegendenWerte& listenLegendenWerte() { return g_werte.get(); }

namespace legenden {

bool parFalsch(const Variant& wert) { return wert == Variant(false); }

// 32767 passes and 32768 throws; the argument is 64 bits wide so that the caller's sum arrives
// unwrapped.
int16_t integer(int64_t wert) {
    if (wert < std::numeric_limits<int16_t>::min() || wert > std::numeric_limits<int16_t>::max())
        fehler(err::kOverflow);
    return static_cast<int16_t>(wert);
}

int32_t lng(int64_t wert) {
    if (wert < std::numeric_limits<int32_t>::min() || wert > std::numeric_limits<int32_t>::max())
        fehler(err::kOverflow);
    return static_cast<int32_t>(wert);
}

void beschriften(Paginor_4& pp, int32_t x, const std::string& text, Align a, bool lineBreak) {
    pp.PrintText(x, text, a, lineBreak, int16_t(-1), 0, std::string());
}

void schritt(Paginor_4& pp, const LayoutStep& s) { drawLayout(pp, Layout{s}); }

// The bounds are tested while k is still signed, before the conversion to size_t would turn a
// negative value into a huge index. k is used as it stands, without a shift to a zero base.
const std::string& epText(int32_t k) {
    if (k < 1 || k > 4) indexFehler();
    return projektZustand().werte.EPText[std::size_t(k)];
}

void indexFehler() { fehler(err::kSubscript); }

}  // namespace legenden
}  // namespace bau
