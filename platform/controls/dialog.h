// What the shell's dialog helpers ask of the dialog manager.
#pragma once

#include <windows.h>

namespace ce {

// Marks a dialog as filling the screen below the title bar: after every change of the screen
// (SETTINGCHANGE_RESET) it is fitted to the new one. False for a window that is no dialog.
bool KeepDialogFullScreen(HWND dialog);
// The screen below the title bar, in screen coordinates.
RECT FullScreenDialogRect();

}  // namespace ce
