// What the platform asks of the runtime base: for its search for shipped
// files (platform/system/data_files.h) the calling apartment's program
// folder, and the error log (platform/system/told_once.h). Filled when the
// base is loaded, before any client call.

#include "base/error_log.h"
#include "base/settings.h"
#include "platform/system/data_files.h"
#include "platform/system/told_once.h"

namespace bau {

namespace {

[[maybe_unused]] const bool gFilled = [] {
    setShippedFileHooks({[] { return einstellungen().glExePf; }});
    setErrorLogHook([](int32_t number, const std::string& source, const std::string& text) {
        appendToErrorLog(number, source, text);
    });
    return true;
}();

}  // namespace

}  // namespace bau
