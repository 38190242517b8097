// The main window's process-wide state: its handle (the owner of the link's message boxes and
// the driver's report window), its record and the shell's activation record.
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
