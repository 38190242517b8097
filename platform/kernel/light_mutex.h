// A mutex for short critical sections that never wait inside (a table probe, a pixel loop):
// taking and leaving it uncontended is one atomic operation each. A thread that finds it
// taken spins a little, then sleeps on the lock word until the holder leaves.
#pragma once

#include <atomic>

namespace ce {

class LightMutex {
public:
    LightMutex() = default;
    LightMutex(const LightMutex&) = delete;
    LightMutex& operator=(const LightMutex&) = delete;

    void lock() {
        int expected = kFree;
        if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
    }
    bool try_lock() {
        int expected = kFree;
        return state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
    }
    // One decrement when nobody waits (held becomes free); from waited it leaves one held for
    // a moment, which a newcomer treats as taken, then frees the word and wakes a sleeper.
    void unlock() {
        if (state_.fetch_sub(1, std::memory_order_release) != kHeld) [[unlikely]]
            UnlockWaited();
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kHeld = 1;
    static constexpr int kWaited = 2;  // held, and a thread may be sleeping on it

    [[gnu::noinline, gnu::cold]] void UnlockWaited() {
        state_.store(kFree, std::memory_order_release);
        state_.notify_one();
    }
    [[gnu::noinline, gnu::cold]] void LockContended() {
        for (int spin = 0; spin < 100; ++spin) {
            int expected = kFree;
            if (state_.load(std::memory_order_relaxed) == kFree &&
                state_.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
                return;
        }
        // Whoever takes it from here marks it waited, so its unlock wakes the next sleeper.
        while (state_.exchange(kWaited, std::memory_order_acquire) != kFree)
            state_.wait(kWaited, std::memory_order_relaxed);
    }

    std::atomic<int> state_{kFree};
};

}  // namespace ce
