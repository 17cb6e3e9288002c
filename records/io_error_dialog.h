#pragma once
// The input/output error dialog `Error01Frm` as the trapped file routines use
// it: each routine sets the error context when it starts, and on a failed
// step asks the user through the dialog whether to give up, repeat the step
// or go on without it. The dialog is a headless form answered by the
// apartment's dialog host; closing it without a button counts as Abbrechen,
// and so does a dialog that cannot be shown at all.

#include "base/error_trap.h"
#include "core/status.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bau {

// `FehlerKontext`: the error-context text of the apartment.
std::string& FehlerKontext();

// `ErrAntw` values.
namespace antwort {
inline constexpr int16_t kAbbrechen = 0;
inline constexpr int16_t kWiederholen = 1;
inline constexpr int16_t kIgnorieren = 2;
}  // namespace antwort

// Shows the dialog for a run-time error with `ErrInProc` = FehlerKontext and
// the given `Buttons` ("1101" open, sort, copy; "1111" chains, field writes)
// and returns `ErrAntw`.
int16_t askAfterIoError(const Status& error, const std::string& buttons);
// The trap's question as the dialog asks it, with the given buttons: an
// answer whose button was not offered counts as Abbrechen.
Asker dialogAsker(std::string buttons);
// The number of the last failure the apartment's user answered with
// Abbrechen through `dialogAsker` (0: none since it was set to 0). A call
// that opens many files ends once the user gave one up for another user's
// hold, rather than wait and ask again at the next.
int32_t& abgebrochenBeiFehler();

// The same for an internal error (`IntErrNr`, `IntErrMld`).
int16_t askAfterInternalError(int16_t intErrNr, const std::string& intErrMld, const std::string& buttons);

// The event log as the dialog writes to it (number, text, source, flag):
// `LogEvent` of the runtime base, unless a test has set a hook of its own
// for the apartment. A failing event log is passed over.
using LogEventHook = std::function<void(int32_t nr, const std::string& text, const std::string& quelle, int16_t flag)>;
LogEventHook& logEventHook();
void logEvent(int32_t nr, const std::string& text, const std::string& quelle, int16_t flag);

}  // namespace bau
