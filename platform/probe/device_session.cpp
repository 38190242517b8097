/*
 * Boots one device from the boot options, owns it for the session's lifetime and passes fault and
 * trace requests on to it. Settle waits in one of two ways: a device thread under the virtual
 * clock hands itself to the scheduler, and other callers poll the number of running threads.
 */
#include "platform/probe/device_session.h"

#include <thread>

#include "platform/kernel/device.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/thread.h"

namespace ce::probe {

DeviceSession::DeviceSession(const BootOptions& options) {
    DeviceConfig config;
    config.folder = options.folder;
    config.clock = options.virtualClock ? ClockMode::Virtual : ClockMode::Real;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.traceListener = options.traceListener;
    config.keepTrace = options.keepTrace;
    device_ = std::make_unique<Device>(config);
}

// Defined here, where Device is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete it.
DeviceSession::~DeviceSession() = default;

bool DeviceSession::Settle(std::chrono::milliseconds limit) {
    auto start = std::chrono::steady_clock::now();
    Thread* self = CurrentThread();
    Scheduler& sched = device_->Sched();
    // A caller that is a device thread holds the processor: it waits through the scheduler,
    // so the others run meanwhile.
    if (self && device_->Clock().Mode() == ClockMode::Virtual) {
        auto lock = sched.Lock();
        sched.WaitIdle(lock, *self);
        return true;
    }
    for (;;) {
        {
            auto lock = sched.Lock();
            // A calling device thread counts as running itself, so it is done at 1, a host thread
            // at 0.
            if (sched.Running() <= (self ? 1 : 0)) return true;
            if (self) sched.WaitUntil(lock, *self, nullptr, device_->Clock().NowMs() + 1, WaitKeys::TimeOnly());
        }
        if (std::chrono::steady_clock::now() - start > limit) return false;
        // The lock was released with the inner block, so device threads can take it during this
        // sleep.
        if (!self) std::this_thread::sleep_for(std::chrono::microseconds(50));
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
