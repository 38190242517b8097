// The link to the Bluetooth HID driver: load an instance, name the report window.
#pragma once

#include <windows.h>

#include "link/discovery.h"

int LoadHidDriver(PairedDevice* device);
BOOL SetReportWindow(HWND window);
