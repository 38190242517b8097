// Start-up state that the rest of the program reads: the instance and the watchdog thread.
#pragma once

#include <windows.h>

extern HINSTANCE appInstance;
extern HANDLE cursorThreadHandle;
