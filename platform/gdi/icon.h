// Icons: an image with transparency, made from an icon resource or by the system, kept in
// the device's handle table as an HICON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"

namespace ce {

class Icon : public KernelObject {
public:
    // Pixels are 0xAARRGGBB, top row first; alpha 0 is transparent, 255 opaque.
    Icon(int width, int height, std::vector<uint32_t> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}
    const char* Kind() const override { return "icon"; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

// Decodes the DIB of one RT_ICON image: a BITMAPINFOHEADER stating twice the icon's height,
// 24- or 32-bit colour rows bottom-up, then the 1-bit AND mask (set = transparent). A 32-bit
// image with any alpha uses its alpha. Null with the reason in `error` for anything else.
std::shared_ptr<Icon> DecodeIconImage(const uint8_t* data, size_t size, std::string* error);

// One entry of an RT_GROUP_ICON directory.
struct IconGroupEntry {
    int width = 0;  // 256 for a stored 0
    int height = 0;
    int bitCount = 0;
    uint32_t bytes = 0;
    uint16_t id = 0;  // the RT_ICON resource with the image
};
// Parses an RT_GROUP_ICON resource; false when it is malformed.
bool ParseIconGroup(const uint8_t* data, size_t size, std::vector<IconGroupEntry>* entries);
// The entry whose size is nearest to `want` (ties go to the larger, then the deeper colour).
const IconGroupEntry* PickIcon(const std::vector<IconGroupEntry>& entries, int want);

// The icon size of the device's screen: 64 on a 480×640 (VGA) screen, 32 on smaller ones.
int DeviceIconSize();

// The system's icon IDI_APPLICATION (and its siblings) at `size` pixels; null for an unknown id.
std::shared_ptr<Icon> MakeSystemIcon(uint16_t id, int size);

}  // namespace ce
