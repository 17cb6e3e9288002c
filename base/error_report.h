#pragma once
// The report of an expected failure to the error object (`FehlerMelden`).
//
// The operations of the public classes report a failure with its number,
// the source "Class:Operation" and a description, and then return normally.
// The error object registers itself as the sink of its apartment; until it
// does, a report goes nowhere. The sink receives the arguments as given: the
// description from the message table is the error object's business.

#include "base/basic_types.h"

#include <functional>
#include <string>

namespace bau {

using FehlerSink = std::function<void(Long nr, const std::string& source, const std::string& description)>;

// Passes the report to the sink of the calling apartment, if there is one.
void fehlerMelden(Long nr, const std::string& source, const std::string& description);

// Installs the sink of the calling apartment; an empty function removes it.
void setFehlerSink(FehlerSink sink);

}  // namespace bau
