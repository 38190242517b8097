// Tool-help snapshots of the running processes, which <tlhelp32.h> declares.
#pragma once

#include <stddef.h>

#include "ce/base.h"

// Lists the running processes: take a snapshot with TH32CS_SNAPPROCESS, read the first entry, then
// the next ones until a call returns FALSE, and close the snapshot.
#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008
#define TH32CS_SNAPNOHEAPS 0x40000000

typedef struct tagPROCESSENTRY32 {
    // The caller sets this to sizeof(PROCESSENTRY32) before Process32First.
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
    DWORD th32MemoryBase;
    DWORD th32AccessKey;
} PROCESSENTRY32, *PPROCESSENTRY32, *LPPROCESSENTRY32;
// Nine 4-byte fields (36), 260 two-byte characters (520) and two DWORDs (8) make 564.
static_assert(sizeof(PROCESSENTRY32) == 564, "PROCESSENTRY32 keeps the device's layout");

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);
BOOL CloseToolhelp32Snapshot(HANDLE snapshot);
