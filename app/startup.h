// Start-up, the message pump, resolution factors and the program's folder.
#pragma once

#include <windows.h>

#include "ui/main_window.h"

extern HINSTANCE appInstance;
extern UINT ReportMessage;
extern HANDLE cursorThreadHandle;
extern WCHAR AppDirectory[MAX_PATH];

int CreateMainWindow(MyInterfaceRecord* record, HINSTANCE instance);
int RunMessagePump();

void UpdateScaleFactors(int width, int height);
int DRAX(int value);
int DRAY(int value);

void ComputeAppDirectory();
// Returns the shared buffer holding directory + folder + "\" + file; the next call overwrites it.
WCHAR* JoinAppPath(const WCHAR* directory, const WCHAR* folder, const WCHAR* file);
