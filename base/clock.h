#pragma once
// The machine's clock as the runtime base reads it: the local date and time
// as a date value (days since 30 December 1899, the time as the fraction).

namespace bau {

// The current local date and time, to the second (Basic's Now).
double Now();

}  // namespace bau
