/*
 * Turns call arguments into text and keeps the lines of the record. Planned failures are decided
 * in push, by the number of lines recorded so far.
 */
#include "platform/printer/call_log.h"

#include <charconv>
#include <cmath>

namespace bau {

std::string callArg(int32_t v) { return std::to_string(v); }
std::string callArg(int64_t v) { return std::to_string(v); }
std::string callArg(int16_t v) { return std::to_string(v); }

std::string callArg(double v) {
    // Whole numbers print without a fraction or exponent, 3.0 as 3; the bound keeps the cast in
    // range. 2.5, huge values and NaN take the shortest form from to_chars.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string callArg(bool v) { return v ? "True" : "False"; }
std::string callArg(const std::string& v) { return "\"" + v + "\""; }
// Without this overload a string literal would convert to bool and be logged as True.
std::string callArg(const char* v) { return callArg(std::string(v)); }

void CallLog::failAtCall(std::size_t n, int32_t number, std::string description) {
    // Stored as a total line count: with 3 lines recorded, n = 1 gives 4, which push meets right
    // after appending.
    failAt_ = n == 0 ? 0 : lines_.size() + n;
    failNumber_ = number;
    failDescription_ = std::move(description);
}

void CallLog::failAlways(int32_t number, std::string description) {
    failAlways_ = number != 0;
    failNumber_ = number;
    failDescription_ = std::move(description);
}

void CallLog::push(std::string line, const char* name) {
    // Recorded before the throw, so a failing call is in the record too.
    lines_.push_back(std::move(line));
    if (failAlways_ || (failAt_ != 0 && lines_.size() == failAt_))
        throw AutomationError(failNumber_, source_ + ":" + name, failDescription_);
}

std::vector<std::string> CallLog::calls(const std::string& name) const {
    std::vector<std::string> out;
    // The bracket must follow the name directly, so asking for "NewPage" does not return calls of
    // a longer name that starts with it.
    for (const auto& l : lines_)
        if (l.size() > name.size() && l.compare(0, name.size(), name) == 0 && l[name.size()] == '(') out.push_back(l);
    return out;
}

}  // namespace bau
