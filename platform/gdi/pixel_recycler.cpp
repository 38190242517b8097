/*
 * Lends out zeroed pixel buffers and shelves them on return, matching by exact pixel count. Take
 * and Give share a count of buffers still out; whichever of Give and Abandon finds the shelf
 * abandoned with none out deletes it.
 */
#include "platform/gdi/pixel_recycler.h"

#include <algorithm>
#include <mutex>

namespace ce {

std::vector<uint32_t> PixelRecycler::Shelf::Take(size_t count) {
    std::vector<uint32_t> pixels;
    {
        std::lock_guard lock(mutex_);
        ++out_;
        // The buffer given back last first: a bitmap made and deleted per frame finds it at once.
        if (kept_[last_].size() == count && count) {
            // The swap empties the slot, so the next Give can refill it.
            pixels.swap(kept_[last_]);
        } else {
            for (auto& kept : kept_) {
                if (!kept.empty() && kept.size() == count) {
                    pixels.swap(kept);
                    break;
                }
            }
        }
    }
    if (pixels.empty()) {
        try {
            return std::vector<uint32_t>(count, 0);
        } catch (...) {
            std::vector<uint32_t> none;
            // Undoes the count made above; an empty buffer is never shelved.
            Give(none);  // the buffer never went out
            throw;
        }
    }
    // A reused buffer still holds the old bitmap's pixels.
    std::fill(pixels.begin(), pixels.end(), 0u);
    return pixels;
}

void PixelRecycler::Shelf::Give(std::vector<uint32_t>& pixels) noexcept {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        --out_;
        last = abandoned_ && out_ == 0;
        if (!last && !pixels.empty() && pixels.size() <= kLargestKept) {
            size_t at = kKept;
            if (kept_[last_].empty()) {
                at = last_;
            } else {
                for (size_t i = 0; i < kKept && at == kKept; ++i)
                    if (kept_[i].empty()) at = i;
            }
            if (at == kKept) {
                // With all slots full they are replaced in turn: after slot 7 comes slot 0.
                at = evict_;
                evict_ = (evict_ + 1) % kKept;
            }
            kept_[at].swap(pixels);
            last_ = at;
        }
    }
    // Outside the block, because the lock must release the mutex before its owner is destroyed.
    if (last) delete this;
}

void PixelRecycler::Shelf::Abandon() noexcept {
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        last = out_ == 0;
    }
    if (last) delete this;
}

}  // namespace ce
