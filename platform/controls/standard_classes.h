// The classes of the standard controls, registered by the window system for every process.
#pragma once

#include <windows.h>

namespace ce {

class WindowSystem;

void RegisterStandardControls(WindowSystem& ws);

// What each control class registers (one per file).
WNDCLASSW ButtonClass();
WNDCLASSW StaticClass();
WNDCLASSW EditClass();
WNDCLASSW ComboBoxClass();
WNDCLASSW ComboListClass();
WNDCLASSW PopupMenuClass();
WNDCLASSW MenuBarClass();
WNDCLASSW DialogClass();
WNDCLASSW TreeViewClass();

// A control's own record, kept in its first extra window slot.
template <class State>
State* ControlState(HWND hwnd) {
    return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
}

// WM_COMMAND to the control's parent with the notification code in the high word.
void NotifyParent(HWND control, int code);

// Lets taps on the window pass to whatever lies beneath it.
void SetTapThrough(HWND hwnd, bool through);

}  // namespace ce
