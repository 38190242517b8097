// Bluetooth on the device: the radio's utility functions and the device manager calls
// that load and unload stream drivers such as the Bluetooth HID driver.
#pragma once

#include "ce/base.h"

// Radio modes of BthGetMode and BthSetMode.
#define BTH_POWER_OFF 0
#define BTH_CONNECTABLE 1
#define BTH_DISCOVERABLE 2

// Both return 0 on success and an error code otherwise.
int BthGetMode(DWORD* mode);
int BthSetMode(DWORD mode);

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
