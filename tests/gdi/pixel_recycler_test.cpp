// The pixel recycler: a deleted bitmap's buffer serves the next bitmap of its size, cleared,
// and bitmaps may outlive the recycler they took their pixels from.
#include "platform/gdi/pixel_recycler.h"

#include <gtest/gtest.h>

#include <memory>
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
