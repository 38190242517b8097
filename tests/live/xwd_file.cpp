/*
 * Decodes an xwd dump held in memory into a Picture. The layout and the sizes are checked against
 * the data before the first pixel is read, so the copying loop needs no checks of its own. `why`
 * is written only on failure and must not be null.
 */
#include "tests/live/xwd_file.h"

namespace live_test {

std::optional<Picture> ReadXwd(const std::string& bytes, std::string* why) {
    // Assembles the big-endian word byte by byte, whatever the host's order. The highest index
    // used, 19, ends at byte 80, within the 100 checked below.
    const auto word = [&](size_t i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    };
    if (bytes.size() < 100) {
        *why = "shorter than an xwd header";
        return std::nullopt;
    }
    const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5);
    const uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12);
    const uint32_t redMask = word(14), greenMask = word(15), blueMask = word(16), colours = word(19);
    if (format != 2 || bitsPerPixel != 32 || redMask != 0xFF0000 || greenMask != 0xFF00 || blueMask != 0xFF) {
        *why = "not a 32-bit true-colour pixmap";
        return std::nullopt;
    }
    // Each colour map entry takes 12 bytes: a 100-byte header and 256 colours put the pixels at
    // 3172.
    const uint64_t start = uint64_t{headerSize} + uint64_t{colours} * 12;
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || bytesPerLine < width * 4 ||
        start + uint64_t{bytesPerLine} * height > bytes.size()) {
        *why = "the pixels do not fit the file";
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.rgb.reserve(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start +
                            static_cast<uint64_t>(y) * bytesPerLine + x * 4;
            // Order 0 is least significant byte first: 56 34 12 00 gives 0x123456.
            const uint32_t v = byteOrder == 0 ? (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                                              : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
            picture.rgb.push_back(v & 0xFFFFFF);
        }
    return picture;
}

}  // namespace live_test
