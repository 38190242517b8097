// SHFullScreen's record: which parts of the shell a top-level window wants hidden while it is
// the foreground window (the taskbar, the Start icon on it, the input panel's button).
#pragma once

#include <windows.h>

namespace ce {

// The SHFS_HIDE* bits `window` asked for; 0 for none or no such window.
DWORD ShellPartsHiddenBy(HWND window);
// The same for the foreground window.
DWORD ShellPartsHiddenByForeground();

}  // namespace ce
