/*
 * Turns a packed bitmap in memory into a Bitmap with its top row first. The header is checked,
 * then an offset moves past the header, masks and colour table once they are known to fit. Pixels
 * are decoded last, by palette index, by channel mask or as plain blue, green and red bytes.
 */
#include "platform/gdi/bitmap.h"

#include <cstring>

namespace ce {

namespace {

// Assembles little-endian bytes one at a time, so p needs no alignment. The top byte is widened
// first because shifting it as an int could reach the sign bit.
uint32_t Read32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// A channel picked out by a mask and spread to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask) {
    // A zero mask has no set bit for the loop below to find. With mask 0x7C00 and value 0x4000 the
    // shift is 10, the channel is 16 out of 31, and 16 * 255 / 31 gives 131.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint64_t max = mask >> shift;
    return static_cast<uint32_t>(((value & mask) >> shift) * uint64_t{255} / max);
}

}  // namespace

std::shared_ptr<Bitmap> DecodeBitmapResource(const uint8_t* data, size_t size, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return nullptr;
    };
    if (!data || size < 40) return fail("shorter than a bitmap header");
    uint32_t headerSize = Read32(data);
    int32_t width = static_cast<int32_t>(Read32(data + 4));
    int32_t height = static_cast<int32_t>(Read32(data + 8));
    uint16_t bits = Read16(data + 14);
    uint32_t compression = Read32(data + 16);
    uint32_t colorsUsed = Read32(data + 32);
    if (headerSize < 40 || headerSize > size) return fail("bad header size");
    // These bounds keep the size arithmetic below small and let a negative height be negated
    // without overflow.
    if (width <= 0 || height == 0 || width > 8192 || height > 8192 || height < -8192)
        return fail("bad dimensions");
    bool paletted = bits == 1 || bits == 4 || bits == 8;
    if (!paletted && bits != 16 && bits != 24 && bits != 32) return fail("unsupported bit depth");
    if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32)))
        return fail("compressed bitmaps are not supported");

    size_t offset = headerSize;
    // Channel masks: after a 40-byte header for BI_BITFIELDS, or inside a larger header.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16-bit BI_RGB is 5-5-5
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == kBiBitfields) {
        const uint8_t* m = data + 40;
        if (headerSize == 40) {
            if (size < 52) return fail("channel masks are cut short");
            offset += 12;
        } else if (headerSize < 52) {
            return fail("header too short to hold its channel masks");
        }
        masks[0] = Read32(m), masks[1] = Read32(m + 4), masks[2] = Read32(m + 8);
    }
    std::vector<uint32_t> palette;
    if (paletted) {
        size_t entries = colorsUsed ? colorsUsed : (size_t{1} << bits);
        if (entries > (size_t{1} << bits)) return fail("colour table larger than the depth allows");
        // The offset is at most size by now, so the subtraction cannot wrap.
        if (size - offset < entries * 4) return fail("colour table is cut short");
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t* q = data + offset + i * 4;
            palette.push_back(static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0]);
        }
        offset += entries * 4;
    }

    bool bottomUp = height > 0;
    int rows = bottomUp ? height : -height;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits make 120 bits, which round up to
    // 16 bytes.
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (size - offset < stride * static_cast<size_t>(rows)) return fail("pixel data is cut short");
    auto bitmap = std::make_shared<Bitmap>(width, rows, bits == 1 ? 1 : bits);
    const uint8_t* pixels = data + offset;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = pixels + stride * static_cast<size_t>(bottomUp ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = 0;
            if (paletted) {
                size_t bit = static_cast<size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts
                // at bit 12, so row[1] is shifted by 0 and its low four bits are the index.
                unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // The table may hold fewer colours than the depth can name, so the index needs its
                // own check.
                if (index >= palette.size()) {
                    if (error) *error = "pixel names a colour the table does not have";
                    return nullptr;
                }
                rgb = palette[index];
            } else if (bits == 16 || (bits == 32 && compression == kBiBitfields)) {
                uint32_t v = bits == 16 ? Read16(row + x * 2) : Read32(row + x * 4);
                rgb = Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 | Channel(v, masks[2]);
            } else {
                const uint8_t* px = row + static_cast<size_t>(x) * (bits / 8);
                rgb = static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
            }
            bitmap->Set(x, y, rgb);
        }
    }
    return bitmap;
}

}  // namespace ce
