#include "platform/system/told_once.h"

#include "core/apartment.h"

#include <set>

namespace bau {

namespace {

// Loaded once before any apartment asks; see the header.
ErrorLogHook& hookDefault() {
    static ErrorLogHook hook;
    return hook;
}

struct Told {
    std::set<std::string> told;
};
PerApartment<Told> gTold;

}  // namespace

void setErrorLogHook(ErrorLogHook log) { hookDefault() = std::move(log); }

void tellErrorLogOnce(const std::string& what, int32_t number, const std::string& source, const std::string& text) {
    const ErrorLogHook& log = hookDefault();
    if (log && gTold->told.insert(what).second) log(number, source, text);
}

}  // namespace bau
