#pragma once

// The wall-clock reading of an instant in a time zone, as the time of the log's entries and of the
// pass announcement needs it. Win32 only.

#include <windows.h>

#include "platform.h"

namespace scancommit::win32 {

// The wall-clock reading of the UTC instant `instant` in the configured time zone, with the offset
// in force at that instant (daylight saving included, unless the user switched its automatic
// adjustment off); UTC when no zone can be determined.
platform::LocalTime localTimeAt(const FILETIME& instant);

// The same in the zone `zone` describes; UTC when `zone` is null.
platform::LocalTime localTimeAt(const FILETIME& instant, const DYNAMIC_TIME_ZONE_INFORMATION* zone);

}  // namespace scancommit::win32
