// The Bluetooth radio's utility functions, which <bthutil.h> declares.
#pragma once

#include "ce/base.h"

// Radio modes of BthGetMode and BthSetMode.
#define BTH_POWER_OFF 0
#define BTH_CONNECTABLE 1
#define BTH_DISCOVERABLE 2

// Both return 0 on success and an error code otherwise.
int BthGetMode(DWORD* mode);
int BthSetMode(DWORD mode);
