// What the device says about itself: OEM name, memory figures, wall-clock time at boot.
// The probe sets them; the system calls read them.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

namespace ce {

struct MemoryFigures {
    uint32_t totalPhys = 64u << 20;
    uint32_t availPhys = 38u << 20;
    uint32_t totalVirtual = 32u << 20;
    uint32_t availVirtual = 29u << 20;
};

struct WallTime {
    int year, month, day, hour, minute, second, millisecond, dayOfWeek;
};

class SystemInfo {
public:
    SystemInfo();

    std::u16string OemName() const;
    void SetOemName(std::u16string name);
    MemoryFigures Memory() const;
    void SetMemory(const MemoryFigures& figures);
    // The wall clock reads the boot time plus the device time since boot.
    void SetBootTime(std::time_t localTime);
    WallTime LocalTimeAt(uint64_t msSinceBoot) const;

private:
    mutable std::mutex mutex_;
    std::u16string oemName_ = u"Simulated Pocket PC 2003";
    MemoryFigures memory_;
    std::time_t bootTime_;
};

}  // namespace ce
