#pragma once
// The input/output error dialog `Error01Frm` as the trapped file routines use
// it: each routine sets the error context when it starts, and on a failed
// step asks the user through the dialog whether to give up, repeat the step
// or go on without it. The dialog is a headless form answered by the
// apartment's dialog host; closing it without a button counts as Abbrechen,
// and so does a dialog that cannot be shown at all.

#include "base/error_trap.h"
#include "core/status.h"
#include "records/channels.h"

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

// The file the trapped step under way works on, set with the error context:
// by name where the routine opens, copies or sorts one, by its channel where
// it works on an open one. A call that ends at a give-up names this file.
void setStepFile(const std::string& name);
void setStepFile(const Kanal& kanal);

// A call that opens many files and ends once its user gives one up for
// another user's hold (the project open): while one is alive, the first
// Abbrechen at such a refusal (70) is kept with the step's file, and every
// later question of the call, of any kind, is answered Abbrechen unseen and
// gives no new wait. So the user is asked once; the call looks at
// `aufgegeben()` after each of its steps and ends there. An Abbrechen at
// any other failure (a folder in a file's place) is not kept: the call goes
// on without that file. What was given up is known only to the call it
// happened in, never to a later one. Calls nested in one share it.
class GiveUpEndsCall {
public:
    GiveUpEndsCall();
    ~GiveUpEndsCall();
    GiveUpEndsCall(const GiveUpEndsCall&) = delete;
    GiveUpEndsCall& operator=(const GiveUpEndsCall&) = delete;
    bool aufgegeben() const;
    // The file given up (its error context where the step named none).
    std::string datei() const;
};

// The same for an internal error (`IntErrNr`, `IntErrMld`).
int16_t askAfterInternalError(int16_t intErrNr, const std::string& intErrMld, const std::string& buttons);

// The event log as the dialog writes to it (number, text, source, flag):
// `LogEvent` of the runtime base, unless a test has set a hook of its own
// for the apartment. A failing event log is passed over.
using LogEventHook = std::function<void(int32_t nr, const std::string& text, const std::string& quelle, int16_t flag)>;
LogEventHook& logEventHook();
void logEvent(int32_t nr, const std::string& text, const std::string& quelle, int16_t flag);

}  // namespace bau
