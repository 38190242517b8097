// <stdlib.h> as on the device: the host's functions, the wide number conversions on WCHAR
// (wcstol, _wtoi, ...), and atexit with the device's meaning. See wchar.h for the design.
#pragma once

#include_next <stdlib.h>

#ifdef __cplusplus
#include <cstdlib>

#include "ce/crt_stdlib.h"

// A program's exit steps belong to its process, as with the device's C runtime: they run,
// most recent first, when the program returns from WinMain, and never when the process is
// ended from outside.
int CeAtExit(void (*step)());
#define atexit CeAtExit
#endif
