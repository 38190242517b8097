// The public printf family of the device, on top of the wide formatter.
#include "ce/crt.h"
#include "ce/wsprintf.h"
#include "platform/crt/wformat.h"

// `count` includes the terminator: with count 4, "abc" fits and returns 3, while "abcd" is stored
// as "abc" and returns -1, not the size needed.
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    return ce::FormatWideInto(buffer, count, format, args);
}

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = ce::FormatWideInto(buffer, count, format, args);
    va_end(args);
    return written;
}

int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    return ce::FormatWideInto(buffer, count, format, args);
}

int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = ce::FormatWideInto(buffer, count, format, args);
    va_end(args);
    return written;
}

// The caller gives no size, so WSPRINTF_CAPACITY is the sole bound, terminator included; the
// buffer must have room for whatever the format yields up to it.
int wvsprintfW(WCHAR* buffer, const WCHAR* format, va_list args) {
    if (!buffer) return 0;
    // A cut still reports how many characters were stored.
    return static_cast<int>(ce::FormatWideCut(buffer, WSPRINTF_CAPACITY, format, args));
}

int wsprintfW(WCHAR* buffer, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    // Going through wvsprintfW shares its null check: a null buffer returns 0.
    const int stored = wvsprintfW(buffer, format, args);
    va_end(args);
    return stored;
}
