// <stdio.h> as on the device: the host's FILE functions, and the wide formatting and file
// functions on WCHAR (_snwprintf, swprintf, _wfopen, fwprintf, ...). See wchar.h for the design.
#pragma once

#include_next <stdio.h>

#ifdef __cplusplus
#include "ce/crt_stdio.h"
#endif
