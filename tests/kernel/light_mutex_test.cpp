// The short lock of tables and pools: however many threads crowd it, one holds it at a time,
// and each one sleeping on it is woken in turn, so every taker gets it in the end.
#include "platform/kernel/light_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Four threads take it back to back, far more often than a spin can absorb, so takers go to
// sleep on it and are woken. Whatever the order, nobody finds another inside, and no
// increment is lost (a sanitizer run also sees the plain counter raced if it ever overlaps).
TEST(LightMutex, CrowdedTakersNeverOverlapAndAllGetThrough) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    ce::LightMutex mutex;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard lock(mutex);
                if (inside.fetch_add(1, std::memory_order_relaxed) != 0) overlaps.fetch_add(1);
                ++counter;
                inside.fetch_sub(1, std::memory_order_relaxed);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, long{kThreads} * kRounds);
    EXPECT_TRUE(mutex.try_lock()) << "left free at the end";
    mutex.unlock();
}

TEST(LightMutex, TryLockFailsWhileHeldAndSucceedsOnceFree) {
    ce::LightMutex mutex;
    mutex.lock();
    bool taken = true;
    std::thread other([&] { taken = mutex.try_lock(); });
    other.join();
    EXPECT_FALSE(taken);
    mutex.unlock();
    std::thread again([&] {
        taken = mutex.try_lock();
        if (taken) mutex.unlock();
    });
    again.join();
    EXPECT_TRUE(taken);
}

}  // namespace
