// A device booted by a test or the runner, with what they need of it from outside: waiting
// until it is idle, its faults, its trace. The device shuts down when the session ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/probe/trace.h"

namespace ce {
class Device;
}

namespace ce::probe {

struct BootOptions {
    std::filesystem::path folder;  // the device's folder on the host
    int screenWidth = 240;
    int screenHeight = 320;
    bool virtualClock = true;
    // Each trace event as it is recorded; with keepTrace off the trace holds none.
    std::function<void(const TraceEvent&)> traceListener;
    bool keepTrace = true;
};

class DeviceSession {
public:
    // Boots the device; the calling host thread becomes a device thread.
    explicit DeviceSession(const BootOptions& options);
    ~DeviceSession();  // shuts the device down: every process ends
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Every device thread but the caller has come to a wait, so what the last step set off
    // has run as far as it can without device time passing; false when that does not happen
    // within `limit` of real time. Virtual time does not move meanwhile.
    bool Settle(std::chrono::milliseconds limit);

    // The next `count` calls of a platform facility fail (negative: all until cleared).
    void FailNext(std::string_view fault, int count);
    void ClearFault(std::string_view fault);

    const Trace& TraceLog() const;

private:
    std::unique_ptr<Device> device_;
};

}  // namespace ce::probe
