// Fuzz target for the normalisation of ROOT: trimming, the separator, lexical cleaning.
//
// Properties: the result equals a separate reading of the rules; cleaning it again changes
// nothing; it is never empty, never ends in "/" unless it is "/", holds no empty or "." element
// (unless it is "."), and no ".." after any other element nor in a rooted path.

#include <cstdint>
#include <string>

#include "clean_path.h"
#include "reference.h"
#include "settings.h"

namespace {

using namespace scancommit;
namespace ref = scancommit::reference;

void checkClean(const std::string& cleaned, std::string_view input) {
  ref::check(!cleaned.empty(), "never empty", input);
  ref::check(cleanPath(cleaned) == cleaned, "cleaning is idempotent", input);
  ref::check(cleaned == "/" || !cleaned.ends_with('/'), "no trailing slash but the root", input);
  if (cleaned == "." || cleaned == "/") {
    return;
  }
  const bool rooted = cleaned.starts_with('/');
  bool otherSeen = false;
  for (std::string_view element :
       ref::split(std::string_view(cleaned).substr(rooted ? 1 : 0), '/')) {
    ref::check(!element.empty(), "no empty element", input);
    ref::check(element != ".", "no \".\" element", input);
    if (element == "..") {
      ref::check(!rooted, "no \"..\" in a rooted path", input);
      ref::check(!otherSeen, "no \"..\" after another element", input);
    } else {
      otherSeen = true;
    }
  }
}

std::string replaced(std::string_view text, char from) {
  std::string out(text);
  for (char& c : out) {
    if (c == from) {
      c = '/';
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  for (const char separator : {'/', '\\'}) {
    const std::string root = normaliseRoot(value, separator);
    checkClean(root, value);
    ref::check(root == ref::clean(replaced(ref::trim(value), separator)),
               "normalised as a separate reading of the rules predicts", value);
    if (separator == '\\') {
      ref::check(root.find('\\') == std::string::npos, "no backslash left", value);
    }
  }
  // Cleaning alone, on the raw bytes.
  const std::string cleaned = cleanPath(value);
  checkClean(cleaned, value);
  ref::check(cleaned == ref::clean(value), "cleaned as a separate reading predicts", value);
  return 0;
}
