#pragma once
// The record of calls that a printing stand-in keeps: one line per call, the
// member's name and its arguments as the caller passed them, for example
// PrintText(0, "Summe", 1, True, -1, 0, ""). Numbers are written plainly
// with "." as decimal point, texts in double quotes, an omitted optional
// argument as "-". The log can also make the n-th call from now fail with an
// automation error, as a broken printer or preview component would.

#include "core/automation_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bau {

std::string callArg(int32_t v);
std::string callArg(int64_t v);
std::string callArg(int16_t v);
std::string callArg(double v);
std::string callArg(bool v);
std::string callArg(const std::string& v);
std::string callArg(const char* v);
template <class T>
std::string callArg(const std::optional<T>& v) {
    return v ? callArg(*v) : std::string("-");
}

class CallLog {
public:
    explicit CallLog(std::string source) : source_(std::move(source)) {}

    // Records the call, then raises the planned failure when it is this call.
    template <class... A>
    void enter(const char* name, const A&... args) {
        std::string line = name;
        line += '(';
        bool first = true;
        ((line += (first ? "" : ", ") + callArg(args), first = false), ...);
        line += ')';
        push(std::move(line), name);
    }

    // The n-th call from now (1 = the next one) raises `number`; 0 cancels.
    void failAtCall(std::size_t n, int32_t number, std::string description);
    // Every call raises `number` until cleared with 0 (no printer at all).
    void failAlways(int32_t number, std::string description);

    const std::vector<std::string>& lines() const { return lines_; }
    // The calls of one member, in order.
    std::vector<std::string> calls(const std::string& name) const;
    void clear() { lines_.clear(); }

private:
    void push(std::string line, const char* name);

    std::string source_;
    std::vector<std::string> lines_;
    std::size_t failAt_ = 0;
    bool failAlways_ = false;
    int32_t failNumber_ = 0;
    std::string failDescription_;
};

}  // namespace bau
