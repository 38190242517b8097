// An image list: images of one size, each with its mask, kept in the device's handle table as
// an HIMAGELIST owned by the process that made it (so it goes when that process exits).
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/kernel/handle_table.h"

namespace ce {

namespace fault {
inline constexpr std::string_view kImageListCreate = "imagelist.create";  // ImageList_Create
}

class ImageList : public KernelObject {
public:
    // One image: 0x00RRGGBB pixels, top row first, and whether each pixel is transparent.
    struct Image {
        std::vector<uint32_t> pixels;
        std::vector<uint8_t> clear;
    };

    ImageList(int cx, int cy, bool masked, int initial, int grow)
        : cx_(cx), cy_(cy), masked_(masked), capacity_(initial), grow_(grow) {}
    const char* Kind() const override { return "image list"; }

    int Width() const { return cx_; }
    int Height() const { return cy_; }
    bool Masked() const { return masked_; }

    int Count() const;
    int Capacity() const;
    // Appends images; the index of the first.
    int Append(std::vector<Image> images);
    bool Remove(int index);  // -1: every image
    bool Copy(int index, Image* out) const;
    uint32_t Background() const;  // COLORREF, CLR_NONE when drawn through the mask
    uint32_t SetBackground(uint32_t colour);

private:
    const int cx_, cy_;
    const bool masked_;
    mutable std::mutex mutex_;  // a tree may paint from another thread than the one adding
    std::vector<Image> images_;
    int capacity_;
    int grow_;
    uint32_t background_ = 0xFFFFFFFFu;
};

// The list behind a handle, or null (ERROR_INVALID_HANDLE set).
std::shared_ptr<ImageList> FindImageList(uint32_t handle);

}  // namespace ce
