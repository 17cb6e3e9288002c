#pragma once
// The error trap of the file routines: a step that fails is offered to the
// user, who retries it, skips it (the original's Resume Next) or abandons
// the routine. The question goes through an Asker, so that the input/output
// error dialog answers it in real use and a script answers it in tests.
//
// Use, for each step of a trapped routine:
//
//     TrapOutcome r = runTrapped([&] { return file.write(pos, bytes); }, ask);
//     if (r.result == TrapResult::Aborted) return r.status;   // give up
//     // Done or Skipped: go on with the next step
//
// A step returns a Status (or nothing); an AutomationError thrown by it
// counts as a failure with that error's number, as the original's trap
// caught run-time errors too. Each Retry runs the step again from its start;
// how often the user may retry is the asker's decision. Without an asker the
// first failure aborts.

#include "core/automation_error.h"
#include "core/status.h"

#include <functional>
#include <new>
#include <type_traits>

namespace bau {

enum class TrapAnswer { Retry, Ignore, Abort };
enum class TrapResult { Done, Skipped, Aborted };

// Asked with the failure of a step.
using Asker = std::function<TrapAnswer(const Status&)>;

struct TrapOutcome {
    TrapResult result = TrapResult::Done;
    Status status;  // the last failure (ok when Done)
};

namespace detail {
template <class F>
Status runStep(F& step) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            step();
            return Status::Ok();
        } else {
            return step();
        }
    } catch (const AutomationError& e) {
        return Status::Error(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        return Status::Error(err::kOutOfMemory, errorText(err::kOutOfMemory));
    }
}
}  // namespace detail

template <class F>
TrapOutcome runTrapped(F&& step, const Asker& ask) {
    for (;;) {
        Status s = detail::runStep(step);
        if (s.ok()) return {TrapResult::Done, Status::Ok()};
        const TrapAnswer answer = ask ? ask(s) : TrapAnswer::Abort;
        if (answer == TrapAnswer::Retry) continue;
        return {answer == TrapAnswer::Ignore ? TrapResult::Skipped : TrapResult::Aborted, std::move(s)};
    }
}

}  // namespace bau
