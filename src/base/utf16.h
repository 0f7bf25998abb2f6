#pragma once

// UTF-8 to UTF-16, for the system interfaces that take UTF-16 (the Windows console). Plain text,
// so it is the same on every host.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace scancommit {

// The UTF-16 form of `utf8`. Every ill-formed part becomes one U+FFFD per maximal subpart (the
// longest start of a well-formed sequence, or else a single byte), as Unicode recommends; so does
// an encoded surrogate, an overlong form or a value above U+10FFFF. Characters above U+FFFF become
// surrogate pairs. A NUL stays a NUL.
std::u16string utf16FromUtf8(std::string_view utf8);

// The largest length up to `limit` at which `text` can be cut without separating the halves of a
// surrogate pair. At least 1 when `limit` and `text` are not empty, so that a writer always makes
// progress.
std::size_t utf16CutLength(std::u16string_view text, std::size_t limit);

// Hands `text` to `write` in pieces of at most `limit` code units, none ending between the halves
// of a surrogate pair. `write` returns how many units of its piece it took, 0 for a failure; after
// a partial write the rest follows. False when a write failed.
bool writeUtf16InPieces(std::u16string_view text, std::size_t limit,
                        const std::function<std::size_t(std::u16string_view)>& write);

}  // namespace scancommit
