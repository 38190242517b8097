// The diagnostic log "\tarnbit.txt", written only when "\wanderpad.dgb" exists at start-up.
#pragma once

#include <windows.h>

extern BYTE logEnabled;
extern DWORD firstAvailPhys;

void InitDebugLog();
void DebugLog(const WCHAR* format, ...);
