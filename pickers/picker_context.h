// The one record both pickers share while one of them is open.
#pragma once

#include <windows.h>

struct PickerContext {
    DWORD lastReturnTime;  // tick count of the tree's last Return, shared by both pickers
    BYTE acceptable;       // the current target may be returned by "OK"
    BYTE done;             // "OK" or "Cancel" ends the picker's loop
    HINSTANCE instance;
    HWND argumentsLine;
    HWND targetLine;
    HWND menuBar;
    HFONT treeFont;
    WCHAR argumentsText[MAX_PATH];
    WCHAR targetText[MAX_PATH];
    WCHAR filterText[256];  // the caller's filter, at most 255 characters
};

extern PickerContext pickerContext;
