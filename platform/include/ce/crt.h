// The device's whole wide C runtime on WCHAR (16-bit code units) and the window manager's
// formatter, for the platform's own sources. Device programs reach each part from the header
// that declares it on the device (<string.h>, <stdio.h>, <stdlib.h>, <ctype.h>, <wchar.h>,
// wsprintf with <windows.h>); see platform/include/wchar.h.
#pragma once

#include "ce/crt_ctype.h"
#include "ce/crt_stdio.h"
#include "ce/crt_stdlib.h"
#include "ce/crt_string.h"
#include "ce/wsprintf.h"
