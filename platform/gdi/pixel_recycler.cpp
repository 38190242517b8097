#include "platform/gdi/pixel_recycler.h"

#include <algorithm>
#include <mutex>

namespace ce {

std::vector<uint32_t> PixelRecycler::Take(size_t count) {
    std::vector<uint32_t> pixels;
    {
        std::lock_guard lock(mutex_);
        for (auto& kept : kept_) {
            if (!kept.empty() && kept.size() == count) {
                pixels.swap(kept);
                break;
            }
        }
    }
    if (pixels.empty()) return std::vector<uint32_t>(count, 0);
    std::fill(pixels.begin(), pixels.end(), 0u);
    return pixels;
}

void PixelRecycler::Give(std::vector<uint32_t> pixels) noexcept {
    if (pixels.empty() || pixels.size() > kLargestKept) return;
    std::lock_guard lock(mutex_);  // what it replaces goes with `pixels`, after the lock
    for (auto& kept : kept_) {
        if (kept.empty()) {
            kept.swap(pixels);
            return;
        }
    }
    kept_[evict_].swap(pixels);
    evict_ = (evict_ + 1) % kKept;
}

}  // namespace ce
