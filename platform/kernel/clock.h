// The device clock: milliseconds since boot. Virtual in tests and scenario runs (the
// scheduler moves it to the next deadline when every device thread waits), real time when
// a person watches.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ce {

enum class ClockMode { Virtual, Real };

class DeviceClock {
public:
    explicit DeviceClock(ClockMode mode) : mode_(mode), realStart_(std::chrono::steady_clock::now()) {}

    ClockMode Mode() const { return mode_; }
    uint64_t NowMs() const {
        if (mode_ == ClockMode::Virtual) return virtualNow_.load(std::memory_order_acquire);
        auto elapsed = std::chrono::steady_clock::now() - realStart_;
        return offset_.load(std::memory_order_acquire) +
               static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    std::chrono::steady_clock::time_point RealTimeOf(uint64_t deviceMs) const {
        return realStart_ + std::chrono::milliseconds(deviceMs - offset_.load());
    }
    // Only the scheduler moves virtual time, and only forwards.
    void AdvanceTo(uint64_t ms) {
        if (ms > virtualNow_.load()) virtualNow_.store(ms, std::memory_order_release);
    }

private:
    ClockMode mode_;
    std::chrono::steady_clock::time_point realStart_;
    std::atomic<uint64_t> virtualNow_{0};
    std::atomic<uint64_t> offset_{0};
};

}  // namespace ce
