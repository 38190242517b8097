// The main window's handle: the owner of the link's message boxes and the driver's report window.
#pragma once

#include <windows.h>

extern HWND mainWindow;
