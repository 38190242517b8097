// The main window: its record and its window procedure.
#pragma once

#include <windows.h>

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
extern HWND mainWindow;

// Remembers the record the window procedure works on.
void UseMyInterface(MyInterfaceRecord* record);
LRESULT CALLBACK Main(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
