// The main window's procedure; its record and handle are in ui/main_window_state.h.
#pragma once

#include <windows.h>

#include "ui/main_window_state.h"

// Remembers the record the window procedure works on.
void UseMyInterface(MyInterfaceRecord* record);
LRESULT CALLBACK Main(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
