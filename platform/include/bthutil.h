// The Bluetooth radio's mode calls are declared with the rest of the API.
#pragma once
#include "windows.h"
