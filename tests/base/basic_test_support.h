#pragma once
// Checks shared by the tests of the Basic runtime semantics.

#include "base/automation_error.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace bau::test {

// Runs f and returns the number of the AutomationError it raised (0: none).
template <class F>
int32_t basicErrorOf(F&& f) {
    try {
        f();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace bau::test
