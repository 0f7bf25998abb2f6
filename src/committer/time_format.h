#pragma once

#include <string>

#include "platform.h"

namespace scancommit {

// "HH:MM:SS.uuuuuu": the time of day with microseconds, for the entry header.
std::string formatTimeOfDay(const platform::LocalTime& time);

// "YYYY-MM-DDTHH:MM:SS" and "Z" for a zero offset, otherwise "+HH:MM" or "-HH:MM".
std::string formatRfc3339(const platform::LocalTime& time);

// "YYYY-MM-DD HH:MM", for people: the time of a pass or a commit in a health report.
std::string formatDateAndMinute(const platform::LocalTime& time);

}  // namespace scancommit
