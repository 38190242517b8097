// The device's wide formatting and file functions (<stdio.h>, <wchar.h>) on WCHAR.
#pragma once

// Reached from the standard headers, beside the host's own declarations: this part needs only
// the device's 16-bit character, not the rest of the API. See platform/include/wchar.h.

#include <stdarg.h>
#include <stdio.h>

// The C++ library names the host's functions in std first (see platform/include/wchar.h).
#define CE_CRT_ORDER_ONLY
#include <cwchar>
#undef CE_CRT_ORDER_ONLY

typedef char16_t WCHAR;

// --- printf family ----------------------------------------------------------------------
//
// Conversions have the device's meaning: %s is a wide string (as are %ls and %ws), %S and
// %hs a narrow one (code page 1252); %c a WCHAR, %C and %hc a narrow char; l is 32 bits,
// ll and I64 64 bits, h 16 bits, I and z the host's size_t; %p prints at least 8 upper-case
// hex digits. A null string prints "(null)".
//
// count is the buffer's capacity in WCHARs, terminator included. The output is always
// terminated and cut to fit: count 10 holds at most 9 characters. These return the number
// of characters written (terminator excluded), or -1 when the text was cut (or count is 0,
// where nothing is written) — the device's _snwprintf convention. Unlike the device, text
// of exactly count characters is cut too, so the buffer is never left unterminated.

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);

// The device's older two-argument swprintf; the array's size is the capacity.
template <size_t N>
int swprintf(WCHAR (&buffer)[N], const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = _vsnwprintf(buffer, N, format, args);
    va_end(args);
    return written;
}

// --- C runtime stdio on device paths ------------------------------------------------------
//
// _wfopen opens a file of the object store as a host FILE*, so fclose, fflush, fread and
// fwrite are the host's. Modes "r", "w", "a", "r+", "w+", "a+", each with "t" (the default)
// or "b". Text mode writes LF as CR LF and reads CR LF as LF. Wide text travels to and from
// the file as UTF-8. These are overloads on WCHAR beside the host's wchar_t functions.
FILE* _wfopen(const WCHAR* fileName, const WCHAR* mode);
int fwprintf(FILE* stream, const WCHAR* format, ...);
int vfwprintf(FILE* stream, const WCHAR* format, va_list args);
// Non-negative on success, -1 (WEOF) on a write error.
int fputws(const WCHAR* text, FILE* stream);
// Reads up to count - 1 units or through the first LF (kept); null at the end of the file.
// A character that needs two units and finds room for one is left for the next call.
WCHAR* fgetws(WCHAR* buffer, int count, FILE* stream);
