/*
 * Checks how runTrapped turns a failing step and the user's answers into a result. A step is a
 * callable that returns a Status or throws; its failure goes to the asker, whose answer repeats,
 * skips or aborts it. ScriptedAsker supplies the answers in order and keeps the error codes it was
 * asked about.
 */
#include "base/error_trap.h"
#include "core/automation_error.h"
#include "tests/support/test_support.h"

#include <vector>

namespace bau {
namespace {

class ErrorTrap : public test::ApartmentTest {};

// An asker that plays the given answers and records the failures it saw.
struct ScriptedAsker {
    std::vector<TrapAnswer> answers;
    std::vector<int32_t> seen;
    Asker asker() {
        // The lambda holds this, so the ScriptedAsker has to outlive the Asker it hands out.
        return [this](const Status& s) {
            seen.push_back(s.code);
            // The code is stored first, so size() - 1 is the index of this question's answer; at()
            // throws if the step fails more often than the script has answers.
            const TrapAnswer a = answers.at(seen.size() - 1);
            return a;
        };
    }
};

TEST_F(ErrorTrap, RetryRunsTheStepAgainUntilItSucceeds) {
    ScriptedAsker user{{TrapAnswer::Retry, TrapAnswer::Retry}, {}};
    int calls = 0;
    const TrapOutcome r = runTrapped(
        [&] { return ++calls < 3 ? Status::Error(err::kPermissionDenied) : Status::Ok(); }, user.asker());
    EXPECT_EQ(r.result, TrapResult::Done);
    EXPECT_TRUE(r.status.ok());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(user.seen, (std::vector<int32_t>{70, 70}));
}

TEST_F(ErrorTrap, IgnoreSkipsAndAbortStopsWithTheFailure) {
    ScriptedAsker skip{{TrapAnswer::Ignore}, {}};
    const TrapOutcome skipped = runTrapped([] { return Status::Error(err::kDiskFull, "voll"); }, skip.asker());
    EXPECT_EQ(skipped.result, TrapResult::Skipped);
    // Ignore does not clear the failure: the outcome still carries its code.
    EXPECT_EQ(skipped.status.code, 61);

    ScriptedAsker stop{{TrapAnswer::Abort}, {}};
    const TrapOutcome aborted = runTrapped([] { return Status::Error(err::kPathNotFound); }, stop.asker());
    EXPECT_EQ(aborted.result, TrapResult::Aborted);
    EXPECT_EQ(aborted.status.code, 76);
}

TEST_F(ErrorTrap, RunTimeErrorsOfTheStepAreTrappedToo) {
    ScriptedAsker user{{TrapAnswer::Retry}, {}};
    int calls = 0;
    const TrapOutcome r = runTrapped(
        [&] {
            // Throws on the first call only; code 9 must reach the asker as a returned Status
            // would.
            if (++calls == 1) throw AutomationError(err::kSubscript, "Record", "Index");
        },
        user.asker());
    EXPECT_EQ(r.result, TrapResult::Done);
    EXPECT_EQ(user.seen, (std::vector<int32_t>{9}));
}

TEST_F(ErrorTrap, WithoutAnAskerTheFirstFailureAborts) {
    int calls = 0;
    const TrapOutcome r = runTrapped([&] { ++calls; return Status::Error(err::kDeviceIo); }, Asker{});
    EXPECT_EQ(r.result, TrapResult::Aborted);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace bau
