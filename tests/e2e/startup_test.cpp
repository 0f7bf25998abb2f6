// Start-up and the scan loop: the settings and their defaults, the start-up report, the pass
// announcement's local time, the entry header, the pause, and ending from outside.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#endif

#include "e2e_fixture.h"
#include "interval_texts.h"
#include "startup_report.h"

namespace scancommit::testing {
namespace {

using namespace std::chrono_literals;
using Messages = std::vector<std::string>;

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, DefaultsWhenNeitherVariableIsSet) {
  auto environment = fakeEnvironment();
  environment.unset("ROOT");
  environment.unset("SCAN_INTERVAL");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForEntries("Nothing to commit")) << shown(program.log());
  auto finished = finish();

  auto all = messages(finished.log);
  const Session session = splitPasses(finished.log);
  const StartupReport report = startupReportOf(finished.log);
  EXPECT_EQ(report.parserEntries,
            (Messages{parsingEntry("1m"), parsedEntry("1m", "1", "m"), addingEntry(60000, 60000)}));
  EXPECT_EQ(report.settings, settingsEntries("/tmp", 60000));
  EXPECT_EQ(report.environment, Messages{});
  // Start-up, then the first pass alone.
  ASSERT_EQ(all.size(), session.startup.size() + 2) << shown(finished.log);
  EXPECT_TRUE(all[session.startup.size()].starts_with(kPassAnnouncement)) << shown(finished.log);
  EXPECT_EQ(all.back(), "Nothing to commit\n");
  auto recorded = invocations();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].cwd, std::filesystem::canonical("/tmp").string());
}

#ifndef _WIN32
TEST_F(StartupTest, VariableNamesMatchExactly) {
  auto environment = fakeEnvironment();
  environment.unset("ROOT");
  environment.unset("SCAN_INTERVAL");
  environment.set("root", work.string());
  environment.set("Root", work.string());
  environment.set("scan_interval", "0");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForEntries("Nothing to commit")) << shown(program.log());
  auto finished = finish();
  const StartupReport report = startupReportOf(finished.log);
  ASSERT_FALSE(report.parserEntries.empty()) << shown(finished.log);
  EXPECT_EQ(report.parserEntries[0], parsingEntry("1m"));
  EXPECT_EQ(report.settings, settingsEntries("/tmp", 60000));
}
#endif

struct IntervalCase {
  std::string name;
  std::string value;  // SCAN_INTERVAL, exactly
  Messages parserEntries;
  std::string reported;  // the value of the SCAN_INTERVAL report
};

// Shown by its name in test output.
void PrintTo(const IntervalCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<IntervalCase> kIntervalCases = {
    {"Empty", "", {parsingEntry(""), invalidPartEntry("")}, "0"},
    {"WhiteSpaceAroundIsLeftToTheParser",
     "\t1s_500ms \xc2\xa0",
     {parsingEntry("1s"), parsedEntry("1s", "1", "s"), addingEntry(1000, 1000),
      parsingEntry("500ms"), parsedEntry("500ms", "500", "ms"), addingEntry(500, 1500)},
     "1500"},
    {"PercentIsNoFormat",
     "5%m",
     {parsingEntry("5%m"), parsedEntry("5%m", "5", "m"), addingEntry(300000, 300000)},
     "300000"},
    {"UnknownUnit", "5min", {parsingEntry("5min"), invalidUnitEntry("min")}, "0"},
    {"TrailingUnderscore",
     "1m_",
     {parsingEntry("1m"), parsedEntry("1m", "1", "m"), addingEntry(60000, 60000), parsingEntry(""),
      invalidPartEntry("")},
     "60000"},
    {"LargestThatFits",
     "292y",
     {parsingEntry("292y"), parsedEntry("292y", "292", "y"),
      addingEntry(9208512000000, 9208512000000)},
     "9208512000000"},
    {"BeyondTheRangeSaturates",
     "293y",
     {parsingEntry("293y"), parsedEntry("293y", "293", "y"),
      addingEntry(9240048000000, 9240048000000)},
     "9223372036854"},
};

class IntervalReportTest : public ProgramTest,
                           public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalReportTest, ReportsTheParsedInterval) {
  const IntervalCase& c = GetParam();
  auto environment = fakeEnvironment();
  environment.set("SCAN_INTERVAL", c.value);
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForEntries("Nothing to commit")) << shown(program.log());
  if (c.reported != "0") {
    // A long interval really pauses. The look lasts a moment, long enough for a pass that comes
    // too early to show on a quiet machine; what shows is judged by the log's own times below,
    // so a busy machine can only shorten the look, never fail a correct program.
    program.waitForEntries(std::string(kPassAnnouncement), 2, 400ms);
  }
  auto finished = finish();
  const std::int64_t reportedMilliseconds = std::stoll(c.reported);
  for (const PassTiming& timing : passTimings(parseLog(finished.log))) {
    EXPECT_GE(timing.pause, leastShownGap(reportedMilliseconds * 1000))
        << "the next pass came before the interval was over";
  }

  const StartupReport report = startupReportOf(finished.log);
  EXPECT_EQ(report.parserEntries, c.parserEntries) << shown(finished.log);
  // Reported with "/" for every separator (on Windows the backslashes become slashes).
  EXPECT_EQ(report.settings, settingsEntries(work.generic_string(), reportedMilliseconds))
      << shown(finished.log);
  EXPECT_EQ(report.environment, Messages{}) << shown(finished.log);
}

INSTANTIATE_TEST_SUITE_P(Values, IntervalReportTest, ::testing::ValuesIn(kIntervalCases),
                         [](const auto& info) { return info.param.name; });

// Back to back: nothing but the loop itself between the end of one pass and the start of the
// next. Judged by the log's own times, each against the other, so that how busy the machine is
// cancels out: the quickest step from a pass to the next announcement must be quicker than the
// quickest pass, which starts a Git child and waits for it. A pause of any real length between
// passes makes every step longer than that.
TEST_F(StartupTest, ZeroIntervalRunsPassesBackToBack) {
  constexpr std::size_t kPasses = 20;
  auto environment = fakeEnvironment();
  environment.set("SCAN_INTERVAL", "");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(kPasses)) << shown(program.log());
  auto finished = finish();

  const std::vector<PassTiming> timings = passTimings(parseLog(finished.log));
  ASSERT_GE(timings.size(), kPasses - 1) << shown(finished.log);
  auto byPause = [](const PassTiming& a, const PassTiming& b) { return a.pause < b.pause; };
  auto byPass = [](const PassTiming& a, const PassTiming& b) { return a.pass < b.pass; };
  const std::int64_t quickestStep =
      std::min_element(timings.begin(), timings.end(), byPause)->pause;
  const std::int64_t quickestPass = std::min_element(timings.begin(), timings.end(), byPass)->pass;
  EXPECT_LT(quickestStep, quickestPass)
      << "every next pass came later than a whole pass takes (microseconds)\n"
      << shown(finished.log);
}

// The pause begins when a pass ends and lasts the interval: measured from each pass's last entry
// to the next announcement, in the log's own times.
TEST_F(StartupTest, EachPassIsFollowedByAPauseOfTheInterval) {
  constexpr std::int64_t kIntervalMicroseconds = 300'000;
  auto environment = fakeEnvironment();
  environment.set("SCAN_INTERVAL", "300ms");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(3)) << shown(program.log());
  auto finished = finish();

  const std::vector<PassTiming> timings = passTimings(parseLog(finished.log));
  ASSERT_GE(timings.size(), 2u) << shown(finished.log);
  for (std::size_t i = 0; i < timings.size(); ++i) {
    EXPECT_GE(timings[i].pause, leastShownGap(kIntervalMicroseconds)) << "after pass " << i + 1;
  }
}

struct RootCase {
  std::string name;
  std::string value;      // ROOT, {w} standing for the directory `work`
  std::string reported;   // the ROOT report, {w} as above
  std::string directory;  // where the client runs, relative to `work` ("" for `work` itself)
};

// Shown by its name in test output.
void PrintTo(const RootCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<RootCase> kRootCases = {
    {"AsGiven", "{w}", "{w}", ""},
    {"WhiteSpaceTrimmed", " \t{w}/a\r\n ", "{w}/a", "a"},
    {"UnicodeWhiteSpaceTrimmed", "\xc2\xa0\xe3\x80\x80{w}/a\xe3\x80\x80\xc2\xa0", "{w}/a", "a"},
    {"BlanksInsideKept", " {w}/with blank ", "{w}/with blank", "with blank"},
    {"Cleaned", "{w}//a/./b/../b/", "{w}/a/b", "a/b"},
    {"Empty", "", ".", ""},
    {"OnlyWhiteSpace", " \t ", ".", ""},
    {"Relative", "a/../a/b/.", "a/b", "a/b"},
    {"NonAsciiLetters", "{w}/na\xc3\xafve \xe6\x97\xa5", "{w}/na\xc3\xafve \xe6\x97\xa5",
     "na\xc3\xafve \xe6\x97\xa5"},
#ifndef _WIN32
    // "/.." before a drive letter is no path on Windows.
    {"DotDotAtTheRootDropped", "/..{w}/a", "{w}/a", "a"},
    {"BackslashIsAnOrdinaryCharacter", "{w}/back\\slash", "{w}/back\\slash", "back\\slash"},
#else
    // {w} holds backslashes on Windows: every one becomes "/", trailing ones vanish.
    {"BackslashesBecomeSlashes", "{w}\\a\\b\\", "{w}/a/b", "a/b"},
#endif
};

class RootTest : public ProgramTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(RootTest, NormalisedRootIsWhereTheClientRuns) {
  const RootCase& c = GetParam();
  // The value holds `work` as the system writes it; the report has "/" for every separator.
  auto expandWith = [&](std::string text, const std::string& workText) {
    for (auto at = text.find("{w}"); at != std::string::npos; at = text.find("{w}", at)) {
      text.replace(at, 3, workText);
    }
    return text;
  };
  auto expand = [&](std::string text) { return expandWith(std::move(text), work.string()); };
  auto directory = c.directory.empty() ? work : work / pathFromUtf8(c.directory);
  std::filesystem::create_directories(directory);
  auto environment = fakeEnvironment();
  environment.set("ROOT", expand(c.value));
  auto& program = start(environment, work);  // relative roots are relative to `work`
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto finished = finish();

  auto all = messages(finished.log);
  const std::string reported = expandWith(c.reported, work.generic_string());
  EXPECT_NE(std::find(all.begin(), all.end(), rootEntry(reported)), all.end())
      << shown(finished.log);
  auto recorded = invocations();
  ASSERT_FALSE(recorded.empty()) << shown(finished.log);
  EXPECT_EQ(pathFromUtf8(recorded[0].cwd).lexically_normal(), directory.lexically_normal());
}

INSTANTIATE_TEST_SUITE_P(Values, RootTest, ::testing::ValuesIn(kRootCases),
                         [](const auto& info) { return info.param.name; });

#ifndef _WIN32
// TZ chooses the zone on POSIX only: Windows programs take the zone the machine is set to (and
// under Wine the zone of the Wine session). The Win32 backend's own tests cover zones there.

struct ZoneCase {
  std::string name;
  std::string tz;
  std::string suffix;
  int offsetSeconds;
};

// Shown by its name in test output.
void PrintTo(const ZoneCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<ZoneCase> kZoneCases = {
    {"Utc", "UTC", "Z", 0},
    {"PosixZeroOffset", "GMT0", "Z", 0},
    {"PosixHalfHourEast", "XST-05:30", "+05:30", 19800},
    {"PosixWest", "EST5", "-05:00", -18000},
    {"NamedZone", "Asia/Kolkata", "+05:30", 19800},
    {"FarEast", "Pacific/Kiritimati", "+14:00", 50400},
    // Offsets with seconds are cut to whole minutes, never rounded, and keep their side of UTC.
    {"PosixSecondsEast", "ABC-00:30:30", "+00:30", 1830},
    {"PosixSecondsWest", "ABC+00:30:30", "-00:30", -1830},
    {"PosixUnderAMinuteEast", "ABC-00:00:59", "+00:00", 59},
    {"PosixUnderAMinuteWest", "ABC+00:00:59", "-00:00", -59},
};

class PassTimeTest : public ProgramTest, public ::testing::WithParamInterface<ZoneCase> {};

// The announced time "YYYY-MM-DDTHH:MM:SS" and its suffix; nullopt when the form is wrong.
std::optional<std::chrono::sys_seconds> parseAnnouncedTime(const std::string& text,
                                                           const std::string& suffix) {
  if (text.size() != 19 + suffix.size() || !text.ends_with(suffix))
    return std::nullopt;
  const std::string form = "dddd-dd-ddTdd:dd:dd";
  for (std::size_t i = 0; i < form.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (form[i] == 'd' ? !digit : text[i] != form[i])
      return std::nullopt;
  }
  auto number = [&](std::size_t at, std::size_t length) {
    return std::stoi(text.substr(at, length));
  };
  std::chrono::year_month_day date{std::chrono::year(number(0, 4)),
                                   std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                   std::chrono::day(static_cast<unsigned>(number(8, 2)))};
  if (!date.ok())
    return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::hours(number(11, 2)) +
         std::chrono::minutes(number(14, 2)) + std::chrono::seconds(number(17, 2));
}

TEST_P(PassTimeTest, AnnouncesLocalTimeInRfc3339AndHeadersInLocalTime) {
  const ZoneCase& c = GetParam();
  auto environment = fakeEnvironment();
  environment.set("TZ", c.tz);
  environment.set("SCAN_INTERVAL", "100ms");
  // Every time the run shows was read between these two moments, on the same clock.
  const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();
  const auto after = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

  auto localSecondOfDay = [&](std::chrono::sys_seconds instant) {
    const auto local = instant + std::chrono::seconds(c.offsetSeconds);
    return (local - std::chrono::floor<std::chrono::days>(local)).count();
  };
  // Whether a second of the day lies between the local `before` and `after` (across midnight too).
  auto duringTheRun = [&](std::int64_t second) {
    constexpr std::int64_t kDay = 86400;
    const std::int64_t from = localSecondOfDay(before);
    return ((second - from) % kDay + kDay) % kDay <=
           ((localSecondOfDay(after) - from) % kDay + kDay) % kDay;
  };

  auto parsed = parseLog(finished.log);
  std::size_t announcements = 0;
  for (const auto& entry : parsed.entries) {
    EXPECT_TRUE(duringTheRun(headerMicroseconds(entry.header) / 1000000))
        << "header " << entry.header << " is not the local time of day";
    if (!entry.message.starts_with(kPassAnnouncement))
      continue;
    ++announcements;
    std::string text = entry.message.substr(kPassAnnouncement.size());
    ASSERT_TRUE(text.ends_with("\n"));
    text.pop_back();
    auto announced = parseAnnouncedTime(text, c.suffix);
    ASSERT_TRUE(announced.has_value()) << "not an RFC 3339 time with " << c.suffix << ": " << text;
    auto asUtc = *announced - std::chrono::seconds(c.offsetSeconds);
    EXPECT_GE(asUtc, before) << text;
    EXPECT_LE(asUtc, after) << text;
  }
  EXPECT_GE(announcements, 2u);
}

INSTANTIATE_TEST_SUITE_P(Zones, PassTimeTest, ::testing::ValuesIn(kZoneCases),
                         [](const auto& info) { return info.param.name; });

#endif  // !_WIN32

TEST_F(StartupTest, EntryLinesCarryTheHeaderAndNothingElse) {
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", "o: M a\\n");
  environment.set("FAKE_GIT_COMMIT", "o:line 1\\nline 2\\n");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto finished = finish();

  // Every line that does not continue captured output starts with the header; the header is
  // "HH:MM:SS.uuuuuu " and the message follows at once.
  auto parsed = parseLog(finished.log);
  ASSERT_FALSE(parsed.entries.empty());
  std::int64_t previous = -1;
  bool finerThanMilliseconds = false;
  for (const auto& entry : parsed.entries) {
    EXPECT_TRUE(startsWithHeader(entry.header));
    EXPECT_NE(entry.message.front(), ' ') << entry.header << entry.message;
    auto at = headerMicroseconds(entry.header);
    if (previous >= 0 && at < previous) {
      EXPECT_GT(previous - at, 86000000000LL) << "the time went back: " << entry.header;
    }
    previous = at;
    finerThanMilliseconds = finerThanMilliseconds || at % 1000 != 0;
  }
  EXPECT_TRUE(finerThanMilliseconds) << "no header shows microseconds:\n" << shown(finished.log);
  // The captured lines follow without a header, and an empty line closes the entry.
  EXPECT_NE(finished.log.find(" Changes committed: line 1\nline 2\n\n"), std::string::npos)
      << shown(finished.log);
}

#ifndef _WIN32

struct SignalCase {
  std::string name;
  int signal;
  std::string statusScript;  // what the client does meanwhile
};

// Shown by its name in test output.
void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class EndedFromOutsideTest : public ProgramTest,
                             public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndedFromOutsideTest, SignalEndsTheProgramByItsDefaultAction) {
  const SignalCase& c = GetParam();
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", c.statusScript);
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForEntries(std::string(kPassAnnouncement))) << shown(program.log());
  ASSERT_TRUE(program.sendSignal(c.signal));
  auto status = program.waitForEnd();
  ASSERT_TRUE(status.has_value()) << "still running after the signal";
  EXPECT_FALSE(status->exited) << status->describe();
  EXPECT_EQ(status->signal, c.signal);
  auto finished = program.stop();
  EXPECT_EQ(finished.output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndedFromOutsideTest,
    ::testing::Values(SignalCase{"Interrupt", SIGINT, ""}, SignalCase{"Terminate", SIGTERM, ""},
                      SignalCase{"HangUp", SIGHUP, ""},
                      SignalCase{"TerminateWhileAChildRuns", SIGTERM, "s:20000"}),
    [](const auto& info) { return info.param.name; });

#endif  // !_WIN32

}  // namespace
}  // namespace scancommit::testing
