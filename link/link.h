// Switching pointer service on and off, and the watchdog thread.
#pragma once

#include <windows.h>

#include "app/pointer_state.h"

extern LONG watchdogExit;
extern HWND startButton;
extern HWND stopButton;

int Start(PointerStateRecord* state);
int Stop(PointerStateRecord* state);
DWORD WINAPI CursorThread(LPVOID parameter);
// Teardown: sets watchdogExit, wakes the watchdog, waits a bounded time, terminates it if need be.
void EndCursorThread(HANDLE thread);
