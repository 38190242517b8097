// Colours: programs name them as COLORREF (0x00BBGGRR); surfaces keep pixels as 0x00RRGGBB.
#pragma once

#include <cstdint>

namespace ce {

inline constexpr uint32_t ToPixel(uint32_t colorref) {
    return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}
inline constexpr uint32_t ToColorRef(uint32_t pixel) {
    return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
}

}  // namespace ce
