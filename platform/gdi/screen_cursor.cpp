/*
 * Tracks the current cursor and its show count, and lays the wait cursor's image over a caller's
 * buffer of screen pixels. Compose takes the place from Where and paints only the part inside the
 * area it was given.
 */
#include "platform/gdi/screen_cursor.h"

#include <algorithm>

namespace ce {

uint32_t ScreenCursor::Set(uint32_t cursor) {
    uint32_t before = current_;
    current_ = cursor;
    return before;
}

int ScreenCursor::Show(bool show) {
    count_ += show ? 1 : -1;
    return count_;
}

void ScreenCursor::SetWaitCursor(uint32_t handle, std::shared_ptr<const Icon> image) {
    wait_ = handle;
    image_ = std::move(image);
}

RECT ScreenCursor::Where(int screenWidth, int screenHeight) const {
    // Drawn() also checks that image_ is set, so this must come before the image's size is read.
    if (!Drawn()) return RECT{};
    int left = (screenWidth - image_->Width()) / 2, top = (screenHeight - image_->Height()) / 2;
    return RECT{left, top, left + image_->Width(), top + image_->Height()};
}

void ScreenCursor::Compose(const RECT& area, int screenWidth, int screenHeight,
                           std::vector<uint32_t>& pixels) const {
    RECT at = Where(screenWidth, screenHeight);
    // While nothing is drawn `at` is all zero: top is then at least 0 and bottom at most 0, so the
    // loops touch no pixel.
    int top = std::max(at.top, area.top), bottom = std::min(at.bottom, area.bottom);
    int left = std::max(at.left, area.left), right = std::min(at.right, area.right);
    int stride = area.right - area.left;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint32_t p = image_->At(x - at.left, y - at.top);
            // Alpha is a switch here, not a blend: any non-zero value replaces the pixel whole.
            if (p >> 24)
                pixels[static_cast<size_t>(y - area.top) * stride + (x - area.left)] = p & 0x00FFFFFFu;
        }
}

}  // namespace ce
