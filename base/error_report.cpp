#include "base/error_report.h"

#include "base/apartment.h"

namespace bau {

namespace {
struct ErrorReportState {
    FehlerSink sink;
};
PerApartment<ErrorReportState> g_errorReport;
}  // namespace

void fehlerMelden(Long nr, const std::string& source, const std::string& description) {
    // Copy first: a sink may replace itself while it runs.
    FehlerSink sink = g_errorReport->sink;
    if (sink) sink(nr, source, description);
}

void setFehlerSink(FehlerSink sink) { g_errorReport->sink = std::move(sink); }

}  // namespace bau
