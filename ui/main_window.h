// The main window: its record and its window procedure.
#pragma once

#include <windows.h>

#include "ui/main_window_handle.h"

struct MenuBarRecord {
    HINSTANCE instance;
    HWND window;
};

struct MyInterfaceRecord {
    HICON icon;
    MenuBarRecord menuBar;
    HINSTANCE instance;
    HWND window;
    HWND menuBarWindow;
};

extern MyInterfaceRecord MyInterface;

// Remembers the record the window procedure works on.
void UseMyInterface(MyInterfaceRecord* record);
LRESULT CALLBACK Main(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
