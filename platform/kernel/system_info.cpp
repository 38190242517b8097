#include "platform/kernel/system_info.h"

namespace ce {

SystemInfo::SystemInfo() {
    // A fixed boot time keeps virtual runs reproducible: 15 June 2004, 09:00:00.
    std::tm tm{};
    tm.tm_year = 104;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 9;
    bootTime_ = timegm(&tm);
}

std::u16string SystemInfo::OemName() const {
    std::lock_guard lock(mutex_);
    return oemName_;
}

void SystemInfo::SetOemName(std::u16string name) {
    std::lock_guard lock(mutex_);
    oemName_ = std::move(name);
}

MemoryFigures SystemInfo::Memory() const {
    std::lock_guard lock(mutex_);
    return memory_;
}

void SystemInfo::SetMemory(const MemoryFigures& figures) {
    std::lock_guard lock(mutex_);
    memory_ = figures;
}

void SystemInfo::SetBootTime(std::time_t localTime) {
    std::lock_guard lock(mutex_);
    bootTime_ = localTime;
}

WallTime SystemInfo::LocalTimeAt(uint64_t msSinceBoot) const {
    std::time_t boot;
    {
        std::lock_guard lock(mutex_);
        boot = bootTime_;
    }
    // Boot time is kept as a local calendar time encoded like UTC, so no host zone applies.
    std::time_t now = boot + static_cast<std::time_t>(msSinceBoot / 1000);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return WallTime{tm.tm_year + 1900,
                    tm.tm_mon + 1,
                    tm.tm_mday,
                    tm.tm_hour,
                    tm.tm_min,
                    tm.tm_sec,
                    static_cast<int>(msSinceBoot % 1000),
                    tm.tm_wday};
}

}  // namespace ce
