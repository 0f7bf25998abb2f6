// The interval parser's value and unit patterns: the first maximal run of ASCII digits, and of
// ASCII letters.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "interval.h"

namespace scancommit {
namespace {

struct RunCase {
  const CharacterRun& pattern;
  std::string_view name;
  std::string text;
  std::string run;
};

TEST(ValueAndUnitRegex, FindTheFirstMaximalRun) {
  const std::vector<RunCase> cases = {
      {valueRegex, "value", "ab12cd345", "12"},
      {valueRegex, "value", "abc", ""},
      {valueRegex, "value", "", ""},
      {valueRegex, "value", "0042", "0042"},
      {valueRegex, "value", "10h", "10"},
      // The neighbours of the class in ASCII, and a digit outside ASCII (U+0663), are not in it.
      {valueRegex, "value", "/:\xD9\xA3", ""},
      {valueRegex, "value", "/0123456789:", "0123456789"},
      {unitRegex, "unit", "12abC3d", "abC"},
      {unitRegex, "unit", "12\xC3\xA9x", "x"},
      {unitRegex, "unit", "", ""},
      {unitRegex, "unit", "1", ""},
      {unitRegex, "unit", "@[`{AZaz", "AZaz"},
      {unitRegex, "unit", "ms", "ms"},
      {unitRegex, "unit", "5 m s", "m"},
  };
  for (const RunCase& c : cases) {
    EXPECT_EQ(c.pattern.find(c.text), c.run) << c.name << " in \"" << c.text << '"';
  }
}

TEST(ValueAndUnitRegex, ARunOfMillionsOfCharactersIsFoundWhole) {
  // A backtracking or recursive matcher would take quadratic time or overflow the stack here.
  const std::string digits(5'000'000, '7');
  const std::string text = "x" + digits + "h";
  EXPECT_EQ(valueRegex.find(text).size(), digits.size());
  EXPECT_EQ(unitRegex.find(text), "x");
  EXPECT_EQ(unitRegex.find(digits + "h"), "h");
}

}  // namespace
}  // namespace scancommit
