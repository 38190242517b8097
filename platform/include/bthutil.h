// The Bluetooth radio's mode calls.
#pragma once

#include "windows.h"

#include "ce/bthutil.h"
