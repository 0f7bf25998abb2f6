#pragma once

// How the system reports a fault of this program and of its children. Win32 only.

namespace scancommit::win32 {

// No system dialog may wait for a click that never comes in a program that runs unattended: for a
// missing drive or disk or a file that cannot be opened, the call fails instead; children inherit
// that. A crash is left to Windows Error Reporting, which keeps its report and dump, with its
// dialog switched off for this process (that setting is not inherited).
void setUnattendedErrorMode();

}  // namespace scancommit::win32
