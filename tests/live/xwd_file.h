// Pictures the live tests read back: an X window dump as xwd writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace live_test {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// An X window dump (xwd's format: a big-endian header, the colour map, then the pixels) of a
// true-colour window; nothing with `why` set for anything else.
std::optional<Picture> ReadXwd(const std::string& bytes, std::string* why);

}  // namespace live_test
