/*
 * Builds fixed-layout time strings from the fields of a local time. The public formatters each
 * append to one string through shared helpers, which pad with zeros but never cut digits.
 */
#include "time_format.h"

#include <cstdlib>

namespace scancommit {

namespace {

void appendDigits(std::string& out, long long value, int width) {
  std::string digits = std::to_string(value);
  // Guards the subtraction below, which is unsigned and would wrap for a number longer than the
  // width.
  if (static_cast<int>(digits.size()) < width) {
    out.append(width - digits.size(), '0');
  }
  out += digits;
}

// `first` `separator` `second` `separator` `third`, each of two digits or more.
void appendTriple(std::string& out, int first, char separator, int second, int third) {
  appendDigits(out, first, 2);
  out += separator;
  appendDigits(out, second, 2);
  out += separator;
  appendDigits(out, third, 2);
}

// "YYYY-MM-DD".
void appendDate(std::string& out, const platform::LocalTime& time) {
  appendDigits(out, time.year, 4);
  out += '-';
  appendDigits(out, time.month, 2);
  out += '-';
  appendDigits(out, time.day, 2);
}

}  // namespace

std::string formatTimeOfDay(const platform::LocalTime& time) {
  std::string out;
  out.reserve(15);
  appendTriple(out, time.hour, ':', time.minute, time.second);
  out += '.';
  // The padding keeps the fraction's value: 4200 microseconds must read ".004200", not ".4200".
  appendDigits(out, time.microsecond, 6);
  return out;
}

std::string formatRfc3339(const platform::LocalTime& time) {
  std::string out;
  out.reserve(25);
  appendDate(out, time);
  out += 'T';
  appendTriple(out, time.hour, ':', time.minute, time.second);
  if (time.utcOffsetSeconds == 0) {
    out += 'Z';
    return out;
  }
  out += time.utcOffsetSeconds > 0 ? '+' : '-';
  // The sign is already written, so the magnitude alone is split: -12600 seconds gives 210
  // minutes, hence "-03:30". Seconds beyond a whole minute are dropped.
  const int offsetMinutes = std::abs(time.utcOffsetSeconds) / 60;
  appendDigits(out, offsetMinutes / 60, 2);
  out += ':';
  appendDigits(out, offsetMinutes % 60, 2);
  return out;
}

std::string formatDateAndMinute(const platform::LocalTime& time) {
  std::string out;
  out.reserve(16);
  appendDate(out, time);
  out += ' ';
  appendDigits(out, time.hour, 2);
  out += ':';
  appendDigits(out, time.minute, 2);
  return out;
}

}  // namespace scancommit
