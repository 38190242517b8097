#include "app/debug_log.h"

#include <stdarg.h>
#include <stdio.h>

BYTE logEnabled = 0;
DWORD firstAvailPhys = 0;

static const int kLogMessageChars = 10240;
static WCHAR logMessage[kLogMessageChars];
// Both threads log; one line is formatted and written whole before the next begins.
static CRITICAL_SECTION logLock;

void InitDebugLog() {
    InitializeCriticalSection(&logLock);
}

void DebugLog(const WCHAR* format, ...) {
    if (!logEnabled) return;

    EnterCriticalSection(&logLock);
    va_list args;
    va_start(args, format);
    _vsnwprintf(logMessage, kLogMessageChars, format, args);
    va_end(args);
    logMessage[kLogMessageChars - 1] = 0;

    SYSTEMTIME now;
    GetLocalTime(&now);

    MEMORYSTATUS memory;
    if (firstAvailPhys == 0) {
        memory.dwLength = sizeof(memory);
        GlobalMemoryStatus(&memory);
        firstAvailPhys = memory.dwAvailPhys;
    }

    FILE* log = _wfopen(TEXT("\\tarnbit.txt"), TEXT("at"));
    if (log) {
        memory.dwLength = sizeof(memory);
        GlobalMemoryStatus(&memory);
        double freeMB = memory.dwAvailPhys / 1048576.0;
        // More memory free than at the first line shows as a negative figure.
        double usedMB = ((double)firstAvailPhys - (double)memory.dwAvailPhys) / 1048576.0;
        fwprintf(log, TEXT("\n[%2d:%2d:%2d] [mem: free=%3.3fMB, used=%3.3fMB] >>>\n%s\n"), now.wHour,
                 now.wMinute, now.wSecond, freeMB, usedMB, logMessage);
        fclose(log);
    }
    LeaveCriticalSection(&logLock);
}
