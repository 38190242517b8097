#include "platform/gdi/bitmap.h"

#include <cstring>

namespace ce {

namespace {

uint32_t Read32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

std::shared_ptr<Bitmap> DecodeBitmapResource(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size < 40) {
        if (error) *error = "shorter than a bitmap header";
        return nullptr;
    }
    uint32_t headerSize = Read32(data);
    int32_t width = static_cast<int32_t>(Read32(data + 4));
    int32_t height = static_cast<int32_t>(Read32(data + 8));
    uint16_t bits = Read16(data + 14);
    uint32_t compression = Read32(data + 16);
    if (headerSize < 40 || headerSize > size) {
        if (error) *error = "bad header size";
        return nullptr;
    }
    if (width <= 0 || height == 0 || width > 8192 || height > 8192 || height < -8192) {
        if (error) *error = "bad dimensions";
        return nullptr;
    }
    if ((bits != 24 && bits != 32) || compression != 0 /* BI_RGB */) {
        if (error) *error = "only uncompressed 24- and 32-bit bitmaps are supported";
        return nullptr;
    }
    bool bottomUp = height > 0;
    int rows = bottomUp ? height : -height;
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (size - headerSize < stride * static_cast<size_t>(rows)) {
        if (error) *error = "pixel data is cut short";
        return nullptr;
    }
    auto bitmap = std::make_shared<Bitmap>(width, rows, bits);
    const uint8_t* pixels = data + headerSize;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = pixels + stride * static_cast<size_t>(bottomUp ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* px = row + static_cast<size_t>(x) * (bits / 8);
            bitmap->Set(x, y, static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0]);
        }
    }
    return bitmap;
}

}  // namespace ce
