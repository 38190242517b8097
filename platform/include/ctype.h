// <ctype.h> as on the device: the host's narrow classes, and the wide classes on WCHAR with the
// device's class bits (iswctype, _HEX, towlower, ...). See wchar.h for the design.
#pragma once

#include_next <ctype.h>

#ifdef __cplusplus
#include "ce/crt_ctype.h"
#endif
