// The pixel recycler: a deleted bitmap's buffer serves the next bitmap of its size, cleared,
// and bitmaps may outlive the recycler they took their pixels from.
#include "platform/gdi/pixel_recycler.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace {

using ce::Bitmap;
using ce::PixelRecycler;

TEST(PixelRecycler, ABufferComesBackClearedForTheNextBitmapOfItsSize) {
    auto recycler = std::make_shared<PixelRecycler>();
    const uint32_t* first = nullptr;
    {
        Bitmap a(10, 16, 16, recycler);
        a.Set(3, 4, 0x123456);
        first = a.Pixels().data();
    }
    Bitmap other(11, 16, 16, recycler);  // another size takes a buffer of its own
    EXPECT_NE(other.Pixels().data(), first);
    Bitmap b(10, 16, 16, recycler);
    EXPECT_EQ(b.Pixels().data(), first);
    EXPECT_EQ(b.At(3, 4), 0u);
}

// Bitmaps of a few sizes made and ended in any order, more at once than the shelf keeps:
// each gets a cleared buffer of its own size that no living bitmap holds.
TEST(PixelRecycler, EveryBitmapGetsAClearedBufferOfItsSizeThatNoOtherHolds) {
    auto recycler = std::make_shared<PixelRecycler>();
    const int sizes[][2] = {{4, 4}, {8, 2}, {5, 3}, {10, 16}};
    std::vector<std::unique_ptr<Bitmap>> live;
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        if (!live.empty() && (random() % 100 < (live.size() > 12 ? 70 : 40))) {
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(random() % live.size()));
            continue;
        }
        const int* size = sizes[random() % 4];
        auto bitmap = std::make_unique<Bitmap>(size[0], size[1], 16, recycler);
        ASSERT_EQ(bitmap->Pixels().size(), static_cast<size_t>(size[0] * size[1])) << "step " << step;
        for (uint32_t pixel : bitmap->Pixels()) ASSERT_EQ(pixel, 0u) << "step " << step;
        for (const auto& other : live) ASSERT_NE(other->Pixels().data(), bitmap->Pixels().data()) << "step " << step;
        for (int x = 0; x < size[0]; ++x) bitmap->Set(x, size[1] - 1, 0xABCDEF);
        live.push_back(std::move(bitmap));
    }
}

// Run under AddressSanitizer: a bitmap that ends after its recycler gives its buffer back
// to a shelf that is still there, and the last one back frees the shelf.
TEST(PixelRecycler, BitmapsOutliveTheirRecycler) {
    std::vector<std::unique_ptr<Bitmap>> kept;
    {
        auto recycler = std::make_shared<PixelRecycler>();
        for (int i = 0; i < 3; ++i) kept.push_back(std::make_unique<Bitmap>(4, 4, 24, recycler));
        Bitmap gone(4, 4, 24, recycler);  // its buffer waits on the shelf
    }
    kept[1]->Set(1, 1, 0xFFFFFF);
    EXPECT_EQ(kept[1]->At(1, 1), 0xFFFFFFu);
    kept.clear();
}

// Threads end bitmaps while the recycler goes (run under ThreadSanitizer).
TEST(PixelRecycler, ThreadsGiveBackWhileTheRecyclerGoes) {
    std::vector<std::vector<std::unique_ptr<Bitmap>>> held(4);
    {
        auto recycler = std::make_shared<PixelRecycler>();
        for (auto& list : held)
            for (int i = 0; i < 50; ++i) list.push_back(std::make_unique<Bitmap>(8, 8, 16, recycler));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 25; ++i) held[t][i].reset();
            });
        for (auto& thread : threads) thread.join();
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { held[t].clear(); });
    for (auto& thread : threads) thread.join();
    for (auto& list : held) EXPECT_TRUE(list.empty());
}

}  // namespace
