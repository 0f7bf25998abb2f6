#include "local_time_win32.h"

#include <cstdint>

#include "file_time_win32.h"

namespace scancommit::win32 {

platform::LocalTime localTimeAt(const FILETIME& instant) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
    return localTimeAt(instant, nullptr);
  return localTimeAt(instant, &zone);
}

platform::LocalTime localTimeAt(const FILETIME& instant,
                                const DYNAMIC_TIME_ZONE_INFORMATION* zone) {
  const std::uint64_t utcTicks = fileTimeTicks(instant);

  SYSTEMTIME utc{};
  if (!FileTimeToSystemTime(&instant, &utc))
    return platform::LocalTime{};

  // The zone's rules for the year of this instant give the offset in force at this instant,
  // daylight saving included. (SystemTimeToTzSpecificLocalTimeEx would do the same in one call,
  // but Wine lacks it.) With "adjust for daylight saving time automatically" switched off the
  // system keeps standard time all year, which the rules for the year would not know: the zone
  // is then its standard time alone. Without a zone the time stays UTC.
  SYSTEMTIME local = utc;
  TIME_ZONE_INFORMATION rules{};
  bool converted = false;
  if (zone != nullptr && zone->DynamicDaylightTimeDisabled) {
    // No change dates: the bias alone applies, as in the system's own reading of such a zone.
    rules.Bias = zone->Bias;
    converted = SystemTimeToTzSpecificLocalTime(&rules, &utc, &local);
  } else if (zone != nullptr) {
    DYNAMIC_TIME_ZONE_INFORMATION named = *zone;  // the call takes a pointer to non-const
    converted = GetTimeZoneInformationForYear(utc.wYear, &named, &rules) &&
                SystemTimeToTzSpecificLocalTime(&rules, &utc, &local);
  }
  if (!converted)
    local = utc;

  // The offset is the difference between the local and the universal reading of the same
  // instant. SYSTEMTIME holds milliseconds, so both sides are compared at that resolution; the
  // offset of any zone is a whole number of seconds.
  FILETIME localAsFileTime;
  std::int64_t offsetSeconds = 0;
  FILETIME utcAsFileTime;
  if (SystemTimeToFileTime(&local, &localAsFileTime) &&
      SystemTimeToFileTime(&utc, &utcAsFileTime)) {
    const std::int64_t difference = static_cast<std::int64_t>(fileTimeTicks(localAsFileTime)) -
                                    static_cast<std::int64_t>(fileTimeTicks(utcAsFileTime));
    offsetSeconds = difference / kFileTimeTicksPerSecond;
  } else {
    local = utc;
  }

  platform::LocalTime result;
  result.year = local.wYear;
  result.month = local.wMonth;
  result.day = local.wDay;
  result.hour = local.wHour;
  result.minute = local.wMinute;
  result.second = local.wSecond;
  // The fraction of the second is the same in every zone; cut it from the precise reading.
  result.microsecond = static_cast<int>((utcTicks % kFileTimeTicksPerSecond) / 10);
  result.utcOffsetSeconds = static_cast<int>(offsetSeconds);
  return result;
}

}  // namespace scancommit::win32
