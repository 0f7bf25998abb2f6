#pragma once

// Whether the tests run under Wine, which leaves out or changes some of what Windows does. A test
// adapts to it only there, saying beside the condition what Wine does differently; on Windows
// itself, and on POSIX, it is false.

namespace scancommit::testing {

bool underWine();

}  // namespace scancommit::testing
