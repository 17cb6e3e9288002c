#pragma once
// The error object `Fehler` and the report routine `FehlerMelden`.
//
// The operations of the server report an expected failure and return
// normally; the client learns of it through the event `ErrNr` of the error
// object it created last.
//
// Invariants
// - `AktFehlerObjekt` is the newest Fehler of the apartment. Creating one
//   makes it the receiver of every later report; the reference keeps it
//   alive until the apartment's state is dropped.
// - A report always writes its log line (also while no Fehler exists) and
//   then raises ErrNr synchronously, to each subscribed handler in the order
//   of subscription, before FehlerMelden returns. Changes a handler makes to
//   its by-reference arguments are not read back.
// - Reporting never throws: a handler's exception is swallowed, as the
//   client's failing event handler never reached the operation.

#include "base/basic_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bau {

class Fehler {
public:
    using ErrNrHandler = std::function<void(Long& ErrNr, std::string& Modul, std::string& Description)>;
    using Subscription = uint64_t;

    // Creates a Fehler and makes it the apartment's `AktFehlerObjekt`.
    static std::shared_ptr<Fehler> create();

    Fehler(const Fehler&) = delete;
    Fehler& operator=(const Fehler&) = delete;

    // Appends one line to the error log and does nothing else. Each argument
    // may be missing (nullptr): a missing number counts as 0, a missing text
    // as empty.
    void AddToErrorLog(const Long* ErrorNumber = nullptr, const std::string* Modul = nullptr,
                       const std::string* Description = nullptr);
    // The whole error log; "" when there is none. A log that cannot be read
    // raises an AutomationError.
    std::string GetErrorLog();

    // The event `ErrNr`: a handler receives every report made while this
    // object is `AktFehlerObjekt`, until it unsubscribes.
    Subscription subscribe(ErrNrHandler handler);
    void unsubscribe(Subscription subscription);

    // Raises ErrNr with copies of the arguments.
    void raiseErrNr(Long nr, const std::string& modul, const std::string& description);

private:
    Fehler() = default;

    std::vector<std::pair<Subscription, ErrNrHandler>> handlers_;
    Subscription next_ = 1;
};

// The apartment's newest Fehler; empty until the client created one.
std::shared_ptr<Fehler> AktFehlerObjekt();

// The description of a number in the message table; "" for other numbers.
std::string fehlerTabellenText(Long nr);

// Reports a failure: an empty description becomes the message table's text
// of the number (also in the caller's variable), the log line is written,
// and ErrNr is raised on `AktFehlerObjekt` when there is one.
void FehlerMelden(Long& nr, std::string& source, std::string& description);
// The same for callers that keep no variables.
void FehlerMelden(Long nr, const std::string& source, const std::string& description = {});

// The text of the server's error boxes: text 17205, ":", two line breaks,
// the description, two line breaks, text 17200, ": ", the number, a line
// break, text 16775, ": " and the module (texts of the text service).
std::string fehlerBoxText(Long nr, const std::string& description, const std::string& module);

// Writes the trace line (trace level 1 or more), then shows the error box
// with style 16 and the title "Error".
void GlobalErrorMessage(Long nr, const std::string& description, const std::string& module);

}  // namespace bau
