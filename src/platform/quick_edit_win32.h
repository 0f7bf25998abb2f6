#pragma once

// The console's QuickEdit mode. Win32 only.

namespace scancommit::win32 {

// QuickEdit lets a click in the console window start a selection, and while a selection is open
// the console holds every write, so one stray click would stop the committer at its next log
// entry until somebody presses a key. Switched off for the console the program runs in; every
// other input setting stays. The console keeps the setting after the program has ended (the
// program ends only from outside, with no chance to restore it). Nothing happens without a
// console.
void switchQuickEditOff();

}  // namespace scancommit::win32
