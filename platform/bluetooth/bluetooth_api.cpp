// BthGetMode, BthSetMode and the device manager's ActivateDeviceEx / DeactivateDevice.
#include "ce/bluetooth.h"
#include "platform/bluetooth/bluetooth.h"
#include "platform/bluetooth/device_manager.h"
#include "platform/bluetooth/radio.h"
#include "platform/kernel/device.h"

using ce::Device;

int BthGetMode(DWORD* mode) {
    return Device::Current().Bluetooth().Radio().GetMode(mode);
}

int BthSetMode(DWORD mode) {
    return Device::Current().Bluetooth().Radio().SetMode(mode);
}

HANDLE ActivateDeviceEx(LPCWSTR deviceKey, LPCREGINI regEntries, DWORD entryCount, LPVOID driverParam) {
    DWORD error = ERROR_SUCCESS;
    // Activate's error goes into the last error on success too, so a successful load leaves
    // ERROR_SUCCESS there and not a leftover code.
    const uint32_t handle = Device::Current().Bluetooth().Drivers().Activate(deviceKey, regEntries,
                                                                             entryCount, driverParam, &error);
    SetLastError(error);
    return HANDLE(handle);
}

HANDLE ActivateDevice(LPCWSTR deviceKey, DWORD) {
    // The second argument is ignored, and without extra entries the active key receives just
    // "Key", "Name" and "Hnd".
    return ActivateDeviceEx(deviceKey, nullptr, 0, nullptr);
}

BOOL DeactivateDevice(HANDLE instance) {
    // Deactivate returns the error code itself, 0 for success, so the body runs on failure; a
    // success leaves the last error as it was.
    if (DWORD error = Device::Current().Bluetooth().Drivers().Deactivate(instance.value)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
