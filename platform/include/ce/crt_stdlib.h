// The device's wide number conversions (<stdlib.h>, <wchar.h>) on WCHAR.
#pragma once

// Reached from the standard headers, beside the host's own declarations: this part needs only
// the device's 16-bit character, not the rest of the API. See platform/include/wchar.h.

// The C++ library names the host's functions in std first (see platform/include/wchar.h).
#define CE_CRT_ORDER_ONLY
#include <cwchar>
#undef CE_CRT_ORDER_ONLY

typedef char16_t WCHAR;

// The device's long is 32 bits: results are clamped to its range (errno = ERANGE
// on overflow). Base 0 reads a 0x prefix as hexadecimal and a leading 0 as octal; base 16
// accepts an optional 0x. end (may be null) receives the first unread unit, or s when no
// digit was read.
long wcstol(const WCHAR* s, WCHAR** end, int base);
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base);
int _wtoi(const WCHAR* s);
long _wtol(const WCHAR* s);
