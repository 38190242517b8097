// The device's narrow code page (Windows-1252), as the runtime widens narrow text.
#pragma once

#include <string>
#include <string_view>

namespace ce {

// Widens one byte of code page 1252. Bytes the code page leaves undefined keep their value.
char16_t WidenAnsi(unsigned char byte);

std::u16string WidenAnsi(std::string_view text);

}  // namespace ce
