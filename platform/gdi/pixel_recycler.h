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
    // `count` pixels, all 0.
    std::vector<uint32_t> Take(size_t count);
    void Give(std::vector<uint32_t> pixels) noexcept;

    static constexpr size_t kKept = 8;
    static constexpr size_t kLargestKept = 640 * 480;  // a screenful of the largest panel

private:
    LightMutex mutex_;
    std::array<std::vector<uint32_t>, kKept> kept_;
    size_t evict_ = 0;  // the slot a new buffer replaces when all are taken
};

}  // namespace ce
