#include "platform/probe/device_session.h"

#include <thread>

#include "platform/kernel/device.h"
#include "platform/kernel/scheduler.h"

namespace ce::probe {

DeviceSession::DeviceSession(const BootOptions& options) {
    DeviceConfig config;
    config.folder = options.folder;
    config.clock = options.virtualClock ? ClockMode::Virtual : ClockMode::Real;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    device_ = std::make_unique<Device>(config);
}

DeviceSession::~DeviceSession() = default;

bool DeviceSession::Settle(std::chrono::milliseconds limit) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        {
            auto lock = device_->Sched().Lock();
            if (device_->Sched().Running() <= 1) return true;
        }
        if (std::chrono::steady_clock::now() - start > limit) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void DeviceSession::FailNext(std::string_view fault, int count) {
    device_->Faults().FailNext(fault, count);
}

void DeviceSession::ClearFault(std::string_view fault) {
    device_->Faults().Clear(fault);
}

const Trace& DeviceSession::TraceLog() const {
    return device_->TraceLog();
}

}  // namespace ce::probe
