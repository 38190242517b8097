// Pixel buffers of deleted bitmaps, kept for the next bitmap of the same size: a program
// that makes and deletes a bitmap for every frame (a save-under) keeps reusing one buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kernel/light_mutex.h"

namespace ce {

class PixelRecycler {
public:
    static constexpr size_t kKept = 8;
    static constexpr size_t kLargestKept = 640 * 480;  // a screenful of the largest panel

    // The kept buffers: they stay until the recycler is gone and every buffer taken from
    // them has come back, counted under their own lock, so a bitmap holds a plain pointer.
    class Shelf {
    public:
        // `count` pixels, all 0; every Take is answered by one Give.
        std::vector<uint32_t> Take(size_t count);
        // Keeps `pixels` for a later Take; what it displaces (nothing, an older buffer, or
        // `pixels` itself when it is not kept) comes back in `pixels`, freed by the caller
        // outside the shelf's lock.
        void Give(std::vector<uint32_t>& pixels) noexcept;
        // The recycler is going: the shelf goes once the last buffer is back.
        void Abandon() noexcept;

    private:
        ~Shelf() = default;
        LightMutex mutex_;
        std::array<std::vector<uint32_t>, kKept> kept_;
        size_t evict_ = 0;  // the slot a new buffer replaces when all are taken
        size_t last_ = 0;   // the slot given back last
        size_t out_ = 0;    // buffers taken and not yet given back
        bool abandoned_ = false;
    };

    PixelRecycler() : shelf_(new Shelf) {}
    ~PixelRecycler() { shelf_->Abandon(); }
    PixelRecycler(const PixelRecycler&) = delete;
    PixelRecycler& operator=(const PixelRecycler&) = delete;

    Shelf* Kept() const { return shelf_; }

private:
    Shelf* shelf_;
};

}  // namespace ce
