// Service start and stop. Bluetooth, discovery and the driver link come with the link
// subsystem; until then service simply switches on and off.
#include "link/link.h"

#include "app/debug_log.h"
#include "link/cursor.h"

LONG watchdogExit = 0;
HWND startButton = NULL;
HWND stopButton = NULL;

int Start(PointerStateRecord* state) {
    DebugLog(TEXT("Start::cursor on"));
    SetServiceRunning(state, TRUE);
    DrawCursor(state);
    DebugLog(TEXT("set button states: %X %X"), (DWORD)startButton, (DWORD)stopButton);
    EnableWindow(startButton, FALSE);
    EnableWindow(stopButton, TRUE);
    return 1;
}

int Stop(PointerStateRecord* state) {
    DebugLog(TEXT("Stop::cursor off"));
    EnableWindow(startButton, TRUE);
    EnableWindow(stopButton, FALSE);
    SetServiceRunning(state, FALSE);
    return 1;
}

DWORD WINAPI CursorThread(LPVOID) {
    DebugLog(TEXT("CursorThread thread running."));
    if (InterlockedCompareExchange(&watchdogExit, 0, 0)) return 1;
    for (;;) {
        Sleep(2000);
        if (IsServiceRunning(&PointerState)) DrawCursor(&PointerState);
        if (InterlockedCompareExchange(&watchdogExit, 0, 0)) return 1;
    }
}
