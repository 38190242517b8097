// <string.h> as on the device: the host's memory and narrow string functions, and the wide
// string functions on WCHAR (wcslen, wcscpy, _wcsicmp, ...). See wchar.h for the design.
#pragma once

#include_next <string.h>

#ifdef __cplusplus
#include "ce/crt_string.h"
#endif
