// The device manager calls that load and unload stream drivers such as the Bluetooth HID
// driver. The radio's mode calls are in <bthutil.h>.
#pragma once

#include "ce/base.h"

// One registry value that ActivateDeviceEx writes into the new instance's active key.
typedef struct _REGINI {
    LPCWSTR lpszVal;
    LPBYTE pData;
    DWORD dwLen;
    DWORD dwType;
} REGINI, *LPREGINI;
typedef const REGINI* LPCREGINI;

// Loads the driver named by the key under HKEY_LOCAL_MACHINE; the instance handle, or NULL
// with the reason in GetLastError.
HANDLE ActivateDeviceEx(LPCWSTR deviceKey, LPCREGINI regEntries, DWORD entryCount, LPVOID driverParam);
HANDLE ActivateDevice(LPCWSTR deviceKey, DWORD clientInfo);
BOOL DeactivateDevice(HANDLE instance);
