// The wide formatter behind the printf family, with the device's meaning of the
// conversions: %s takes a wide string, %S and %hs a narrow one, l is 32 bits.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace ce {

// Formats without any length limit.
std::u16string FormatWide(const char16_t* format, va_list args);

// Formats into out[0..capacity), always terminated when capacity > 0. Returns the number
// of characters written (terminator excluded), or -1 when the text was cut.
int FormatWideInto(char16_t* out, size_t capacity, const char16_t* format, va_list args);

}  // namespace ce
