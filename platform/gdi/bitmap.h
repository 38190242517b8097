// Bitmaps: pixel images in the device's handle table (HBITMAP). Pixels are kept as
// 0x00RRGGBB, top row first, whatever depth the bitmap was made with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"

namespace ce {

class Bitmap : public KernelObject {
public:
    Bitmap(int width, int height, int bitsPerPixel)
        : width_(width),
          height_(height),
          bitsPerPixel_(bitsPerPixel),
          pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}
    const char* Kind() const override { return "bitmap"; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void Set(int x, int y, uint32_t rgb) { pixels_[static_cast<size_t>(y) * width_ + x] = rgb & 0xFFFFFF; }
    std::vector<uint32_t>& Pixels() { return pixels_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    int bitsPerPixel_;
    std::vector<uint32_t> pixels_;
};

// Decodes an RT_BITMAP resource: a BITMAPINFOHEADER (no file header) with 24- or 32-bit
// rows, bottom-up for a positive height. Null with the reason in `error` for anything else.
std::shared_ptr<Bitmap> DecodeBitmapResource(const uint8_t* data, size_t size, std::string* error);

}  // namespace ce
