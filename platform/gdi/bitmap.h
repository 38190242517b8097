// Bitmaps: pixel images in the device's handle table (HBITMAP). Pixels are kept as
// 0x00RRGGBB, top row first, whatever depth the bitmap was made with; a monochrome (1-bit)
// bitmap keeps only black and white. The screen's framebuffer is a bitmap too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/pixel_recycler.h"

namespace ce {

class Bitmap : public GdiObject {
public:
    Bitmap(int width, int height, int bitsPerPixel)
        : width_(width),
          height_(height),
          bitsPerPixel_(bitsPerPixel),
          pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}
    // Pixels from the recycler, and back to it when the bitmap goes.
    Bitmap(int width, int height, int bitsPerPixel, const std::shared_ptr<PixelRecycler>& recycler)
        : width_(width),
          height_(height),
          bitsPerPixel_(bitsPerPixel),
          pixels_(recycler->Kept()->Take(static_cast<size_t>(width) * static_cast<size_t>(height))),
          shelf_(recycler->Kept()) {}
    ~Bitmap() override {
        if (shelf_) shelf_->Give(pixels_);  // pixels_ then frees whatever the shelf hands back
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    const char* Kind() const override { return "bitmap"; }
    static constexpr HandleKind kHandleKind = HandleKind::Bitmap;
    using HandleKindOwner = Bitmap;
    HandleKind Tag() const override { return kHandleKind; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void Set(int x, int y, uint32_t rgb) { pixels_[static_cast<size_t>(y) * width_ + x] = Fit(rgb); }
    // What the bitmap can hold of a colour: itself, or black or white on a monochrome bitmap.
    uint32_t Fit(uint32_t rgb) const {
        rgb &= 0xFFFFFF;
        if (bitsPerPixel_ != 1) return rgb;
        unsigned luma = ((rgb >> 16 & 0xFF) * 30 + (rgb >> 8 & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100;
        return luma >= 128 ? 0xFFFFFF : 0;
    }
    bool Monochrome() const { return bitsPerPixel_ == 1; }
    // The framebuffer follows the display when it turns; what both sizes share is kept.
    void Resize(int width, int height) {
        std::vector<uint32_t> next(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int y = 0; y < height && y < height_; ++y)
            for (int x = 0; x < width && x < width_; ++x)
                next[static_cast<size_t>(y) * width + x] = pixels_[static_cast<size_t>(y) * width_ + x];
        pixels_.swap(next);
        width_ = width;
        height_ = height;
    }
    std::vector<uint32_t>& Pixels() { return pixels_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    int bitsPerPixel_;
    std::vector<uint32_t> pixels_;
    PixelRecycler::Shelf* shelf_ = nullptr;  // stays until every bitmap taken from it is gone
};

// Decodes an RT_BITMAP resource: a BITMAPINFOHEADER (no file header), then the colour table
// of a 1-, 4- or 8-bit image, then uncompressed rows (bottom-up for a positive height) of
// 1, 4, 8, 16 (5-5-5, or BI_BITFIELDS masks), 24 or 32 bits. Null with the reason in
// `error` for anything else (compressed data, cut-short rows, absurd sizes).
std::shared_ptr<Bitmap> DecodeBitmapResource(const uint8_t* data, size_t size, std::string* error);

}  // namespace ce
