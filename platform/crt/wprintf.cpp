// The public printf family of the device, on top of the wide formatter.
#include <algorithm>

#include "ce/crt.h"
#include "ce/wsprintf.h"
#include "platform/crt/wformat.h"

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

int wvsprintfW(WCHAR* buffer, const WCHAR* format, va_list args) {
    if (!buffer) return 0;
    // Formatted in full first, so a cut still reports how many characters were stored.
    const std::u16string text = ce::FormatWide(format, args);
    const size_t stored = std::min<size_t>(text.size(), WSPRINTF_CAPACITY - 1);
    std::copy_n(text.data(), stored, buffer);
    buffer[stored] = 0;
    return static_cast<int>(stored);
}

int wsprintfW(WCHAR* buffer, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int stored = wvsprintfW(buffer, format, args);
    va_end(args);
    return stored;
}
