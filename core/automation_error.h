#pragma once
// The run-time error that the original let escape to its client: a number,
// a source ("Class:Operation" or the module) and a description. The
// automation layer turns it into an error result; C++ callers catch it.

#include <cstdint>
#include <exception>
#include <string>

namespace bau {

class AutomationError : public std::exception {
public:
    AutomationError(int32_t number, std::string source, std::string description)
        : number_(number), source_(std::move(source)), description_(std::move(description)) {
        what_ = std::to_string(number_) + " " + source_ + ": " + description_;
    }

    int32_t number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int32_t number_;
    std::string source_;
    std::string description_;
    std::string what_;
};

}  // namespace bau
