// Calendar time: DateTime (2) and Time (3), through the platform's local-time conversion.
//
// Calendar times are seconds since 1970-01-01 00:00 UTC. They are handled in 64 bits, so dates
// after January 2038 convert and are returned exactly.
#pragma once

#include <cstdint>

#include "vm/value.h"

// DateTime([t]): a table of "year", "month", "day", "hour", "minute", "second", "wday" (1 Monday ..
// 7 Sunday) and "yday" (1-366), in that order, for t (truncated) or now. UNSET when the platform
// cannot convert t to local time.
Variable DateTime(int32_t argc, Variable* args);
// Time([year, month, day, hour, minute, second]): seconds since 1970 of that local time (fields
// out of range are normalised, missing trailing fields are 1, 1, 0, 0, 0), or now; -1 when the
// platform cannot convert it.
Variable Time(int32_t argc, Variable* args);
