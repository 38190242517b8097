// The main window: its record and its window procedure.
#pragma once

#include <windows.h>
#include <aygshell.h>

#include "ui/menu_bar.h"

struct MyInterfaceRecord {
    HICON icon;
    MenuBar menuBar;
    HINSTANCE instance;
    HWND window;
    HWND menuBarWindow;
};

extern MyInterfaceRecord MyInterface;
extern HWND mainWindow;
extern SHACTIVATEINFO shellActivateInfo;

// Remembers the record the window procedure works on.
void UseMyInterface(MyInterfaceRecord* record);
LRESULT CALLBACK Main(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
