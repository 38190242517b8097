// The window manager's wide formatter, which comes with <windows.h>.
#pragma once

#include <stdarg.h>

#include "ce/base.h"

// The window manager's formatter writes at most 1024 WCHARs, terminator included, and
// returns the number of characters stored (never -1).
#define WSPRINTF_CAPACITY 1024
int wsprintfW(WCHAR* buffer, const WCHAR* format, ...);
int wvsprintfW(WCHAR* buffer, const WCHAR* format, va_list args);
#ifndef wsprintf
#define wsprintf wsprintfW
#endif
#ifndef wvsprintf
#define wvsprintf wvsprintfW
#endif
