// Fuzz target for the normalisation of ROOT: trimming, the separator, lexical cleaning, and on
// Windows the volume kept apart from cleaning.
//
// Properties: the result equals a separate reading of the rules; cleaning it again changes
// nothing; it is never empty, never ends in "/" unless it is "/", holds no empty or "." element
// (unless it is "."), and no ".." after any other element nor in a rooted path. By the Windows
// rules the same holds for what follows the volume, and the volume is the input's own: a path
// without a volume gets none, a drive-like first element staying relative behind "./".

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

// By the Windows rules: the input's volume comes first, unchanged, and what follows it is clean.
void checkWithVolume(const std::string& root, const std::string& slashed, std::string_view input) {
  ref::check(root == ref::cleanWithVolume(slashed),
             "normalised with its volume as a separate reading of the rules predicts", input);
  const std::string_view volume = ref::windowsVolume(slashed);
  ref::check(cleanVolumePath(root) == root, "cleaning with volumes is idempotent", input);
  ref::check(root.find('\\') == std::string::npos, "no backslash left", input);
  ref::check(root.starts_with(volume), "the volume is kept", input);
  ref::check(ref::windowsVolume(root) == volume, "no other volume is made", input);
  if (volume.empty()) {
    // A drive-like first element brought to the front by cleaning stays behind "./"; the rest is
    // clean.
    const bool markedRelative = root.starts_with("./");
    const std::string relative = markedRelative ? root.substr(2) : root;
    ref::check(!markedRelative || !ref::windowsVolume(relative).empty(),
               "\"./\" only before an element that reads as a drive", input);
    checkClean(relative, input);
    return;
  }
  const std::string rest = root.substr(volume.size());
  if (!rest.empty()) {
    checkClean(rest, input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const std::string posixRoot = normaliseRoot(value, posixPathRules());
  checkClean(posixRoot, value);
  ref::check(posixRoot == ref::clean(ref::trim(value)),
             "normalised as a separate reading of the rules predicts", value);

  const std::string slashed = replaced(ref::trim(value), '\\');
  checkWithVolume(normaliseRoot(value, windowsPathRules()), slashed, value);

  // Cleaning alone, on the raw bytes.
  const std::string cleaned = cleanPath(value);
  checkClean(cleaned, value);
  ref::check(cleaned == ref::clean(value), "cleaned as a separate reading predicts", value);
  return 0;
}
