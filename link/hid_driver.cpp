#include "link/hid_driver.h"

static const WCHAR kDriverKey[] = TEXT("Software\\Microsoft\\Bluetooth\\Hid\\Instance");
// The driver keeps this pointer, so the text lives for the whole run.
static const WCHAR kDriverParameter[] = TEXT("Software\\Microsoft\\Bluetooth\\Hid\\Hid_Class");
static const DWORD kSetReportWindow = 15;

int LoadHidDriver(PairedDevice* device) {
    HANDLE instance = ActivateDeviceEx(kDriverKey, NULL, 0, (LPVOID)kDriverParameter);
    device->handle = (DWORD)instance;
    return instance ? 1 : -1;
}

BOOL SetReportWindow(HWND window) {
    HANDLE driver = CreateFileW(TEXT("BHI0:"), 0, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (driver == INVALID_HANDLE_VALUE) return FALSE;
    // The driver takes the window handle's value itself in place of an input buffer.
    DeviceIoControl(driver, kSetReportWindow, (LPVOID)(UINT_PTR)(DWORD)window, 4, NULL, 0, NULL, NULL);
    CloseHandle(driver);
    return TRUE;
}
