// The wide formatter behind the printf family, with the device's meaning of the
// conversions: %s takes a wide string, %S and %hs a narrow one, l is 32 bits.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ce {

// Formats without any length limit.
std::u16string FormatWide(const char16_t* format, va_list args);

// Hands the output to `sink` in chunks as it is made; returns the number of characters.
size_t FormatWideTo(const std::function<void(std::u16string_view)>& sink, const char16_t* format,
                    va_list args);

// Formats into out[0..capacity) as far as it goes, terminated when capacity > 0, and stops
// there. Returns the number of characters stored (terminator excluded).
size_t FormatWideCut(char16_t* out, size_t capacity, const char16_t* format, va_list args);

// Formats into out[0..capacity), always terminated when capacity > 0. Returns the number
// of characters written (terminator excluded), or -1 when the text was cut.
int FormatWideInto(char16_t* out, size_t capacity, const char16_t* format, va_list args);

}  // namespace ce
