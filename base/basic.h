#pragma once
// The Basic runtime semantics of the server in one include: value types,
// number conversions, string functions, Format, date values, Variant, and
// the retry/skip/abort error trap.

#include "base/basic_types.h"
#include "base/date_value.h"
#include "base/error_trap.h"
#include "base/format.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "base/variant.h"
#include "platform/locale/locale.h"
