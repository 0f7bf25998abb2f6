#include "task_log_bounds.h"

#include <algorithm>
#include <array>
#include <limits>

#include "text.h"

namespace scancommit {

namespace {

struct SizeUnit {
  std::string_view name;
  std::uint64_t bytes;
};

// Largest first, as logSizeText tries them.
constexpr std::array<SizeUnit, 4> kSizeUnits = {
    SizeUnit{"TiB", std::uint64_t{1} << 40}, SizeUnit{"GiB", std::uint64_t{1} << 30},
    SizeUnit{"MiB", std::uint64_t{1} << 20}, SizeUnit{"KiB", std::uint64_t{1} << 10}};

constexpr std::string_view kLogSuffix = ".log";

// The digits at the start of `text` as a number; nullopt for none or one above `largest`.
std::optional<std::uint64_t> leadingCount(std::string_view text, std::size_t& digits,
                                          std::uint64_t largest) {
  digits = 0;
  std::uint64_t value = 0;
  while (digits < text.size() && isAsciiDigit(text[digits])) {
    const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
    if (value > (largest - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
    ++digits;
  }
  if (digits == 0)
    return std::nullopt;
  return value;
}

}  // namespace

LogSizeRead readLogMaxSize(std::string_view text) {
  LogSizeRead read;
  const Failure unreadable{
      std::string(kLogMaxSizeOption) + " cannot be read: " + std::string(text) +
      "\r\nIt takes a count of bytes, or a count and KiB, MiB, GiB or TiB, as in 10MiB, from " +
      logSizeText(kSmallestLogMaxSize) + " to " + logSizeText(kLargestLogMaxSize) + "."};
  std::size_t digits = 0;
  const std::optional<std::uint64_t> count =
      leadingCount(text, digits, std::numeric_limits<std::uint64_t>::max());
  if (!count) {
    read.failure = unreadable;
    return read;
  }
  const std::string_view unit = text.substr(digits);
  std::uint64_t unitBytes = 1;
  if (!unit.empty()) {
    unitBytes = 0;
    for (const SizeUnit& known : kSizeUnits) {
      if (known.name == unit)
        unitBytes = known.bytes;
    }
  }
  if (unitBytes == 0 || *count > kLargestLogMaxSize / unitBytes ||
      *count * unitBytes < kSmallestLogMaxSize) {
    read.failure = unreadable;
    return read;
  }
  read.bytes = *count * unitBytes;
  return read;
}

LogFilesRead readLogMaxFiles(std::string_view text) {
  LogFilesRead read;
  std::size_t digits = 0;
  const std::optional<std::uint64_t> count = leadingCount(text, digits, kLargestLogOldFiles);
  if (!count || digits != text.size() || *count == 0) {
    read.failure =
        Failure{std::string(kLogMaxFilesOption) + " cannot be read: " + std::string(text) +
                "\r\nIt takes a count of older files from 1 to " +
                std::to_string(kLargestLogOldFiles) + "."};
    return read;
  }
  read.count = static_cast<std::uint32_t>(*count);
  return read;
}

std::string logSizeText(std::uint64_t bytes) {
  for (const SizeUnit& unit : kSizeUnits) {
    if (bytes != 0 && bytes % unit.bytes == 0)
      return std::to_string(bytes / unit.bytes) + std::string(unit.name);
  }
  return std::to_string(bytes);
}

std::string logBoundsText(const TaskLogBounds& bounds) {
  return "at most " + logSizeText(bounds.maxSize) + " a file, and " +
         std::to_string(bounds.oldFiles) + (bounds.oldFiles == 1 ? " older file" : " older files");
}

LogBoundsOptions takeLogBoundsOptions(const std::vector<std::string>& arguments) {
  LogBoundsOptions taken;
  bool sizeGiven = false;
  bool filesGiven = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    const bool isSize = argument.starts_with(kLogMaxSizeOption);
    const bool isFiles = argument.starts_with(kLogMaxFilesOption);
    const std::string_view name = isSize ? kLogMaxSizeOption : kLogMaxFilesOption;
    const std::string_view after =
        isSize || isFiles ? std::string_view(argument).substr(name.size()) : std::string_view();
    if ((!isSize && !isFiles) || (!after.empty() && after[0] != '=')) {
      taken.rest.push_back(argument);
      continue;
    }
    bool& given = isSize ? sizeGiven : filesGiven;
    if (given) {
      taken.failure = Failure{std::string(name) + " is given twice"};
      return taken;
    }
    given = true;
    std::string_view value = after;
    if (!value.empty()) {
      value.remove_prefix(1);
    } else if (index + 1 < arguments.size()) {
      value = arguments[++index];
    } else {
      taken.failure = Failure{std::string(name) + " needs a value"};
      return taken;
    }
    if (isSize) {
      LogSizeRead size = readLogMaxSize(value);
      taken.failure = std::move(size.failure);
      taken.bounds.maxSize = size.bytes;
    } else {
      LogFilesRead files = readLogMaxFiles(value);
      taken.failure = std::move(files.failure);
      taken.bounds.oldFiles = files.count;
    }
    if (taken.failure)
      return taken;
  }
  return taken;
}

std::vector<std::string> logBoundsArguments(const TaskLogBounds& bounds) {
  const TaskLogBounds defaults;
  std::vector<std::string> arguments;
  if (bounds.maxSize != defaults.maxSize) {
    arguments.emplace_back(kLogMaxSizeOption);
    arguments.push_back(logSizeText(bounds.maxSize));
  }
  if (bounds.oldFiles != defaults.oldFiles) {
    arguments.emplace_back(kLogMaxFilesOption);
    arguments.push_back(std::to_string(bounds.oldFiles));
  }
  return arguments;
}

std::string taskLogFile(std::string_view logFile, std::uint32_t age) {
  if (age == 0)
    return std::string(logFile);
  std::size_t stem = logFile.size();
  if (logFile.size() > kLogSuffix.size() &&
      equalsIgnoringAsciiCase(logFile.substr(logFile.size() - kLogSuffix.size()), kLogSuffix)) {
    stem -= kLogSuffix.size();
  }
  std::string file(logFile.substr(0, stem));
  file += '.';
  file += std::to_string(age);
  file.append(logFile.substr(stem));
  return file;
}

std::vector<std::string> newestTaskLogFiles(std::string_view logFile) {
  return {taskLogFile(logFile, 1), taskLogFile(logFile, 0)};
}

bool rollsBefore(std::uint64_t currentSize, std::uint64_t entrySize, std::uint64_t maxSize) {
  return currentSize > 0 && entrySize > maxSize - std::min(currentSize, maxSize);
}

std::vector<std::pair<std::string, std::string>> rollRenames(std::string_view logFile,
                                                             std::uint32_t oldFiles) {
  std::vector<std::pair<std::string, std::string>> renames;
  for (std::uint32_t age = oldFiles; age > 0; --age)
    renames.emplace_back(taskLogFile(logFile, age - 1), taskLogFile(logFile, age));
  return renames;
}

}  // namespace scancommit
