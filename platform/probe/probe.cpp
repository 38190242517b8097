/*
 * Drives the current device from one of its own threads and reads its state. Waiting goes through
 * the scheduler: RunFor lets device time pass and then waits for idle, and RunUntil repeats that
 * between looks at a condition. The functions that wait use the calling thread's own Thread
 * object, so a further host thread must first join through DeviceThreadScope. Counts come from the
 * handle table, filtered by owning process and kind name.
 */
#include "platform/probe/probe.h"

#include "ce/kernel.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/sync_objects.h"

namespace ce::probe {

void RunFor(uint64_t ms) {
    Device& d = Device::Current();
    Thread& self = Self();
    uint64_t deadline = d.Clock().NowMs() + ms;
    auto lock = d.Sched().Lock();
    d.Sched().WaitUntil(lock, self, nullptr, deadline, WaitKeys::TimeOnly());
    // Other threads may have become ready by the same deadline; this lets them finish their work
    // before the caller looks at the device.
    d.Sched().WaitIdle(lock, self);
}

bool RunUntil(const std::function<bool()>& done, uint64_t limitMs, uint64_t stepMs) {
    RunFor(0);  // the first look, too, is at an idle device
    // Taken after the first RunFor, so time spent getting idle is not charged to the limit.
    uint64_t end = Now() + limitMs;
    // The condition runs without the scheduler lock, which RunFor gives up on return, so it may
    // call probe functions that take it.
    while (!done()) {
        if (Now() >= end) return false;
        // The last step is cut to the time left: limit 25 with step 10 runs 10, 10 and 5, and the
        // condition is tested once more after it.
        RunFor(std::min(stepMs, end - Now()));
    }
    return true;
}

uint64_t Now() {
    return Device::Current().Clock().NowMs();
}

size_t HandleCount(uint32_t processId, std::string_view kind) {
    return Device::Current().Handles().CountOwnedBy(processId, {kind});
}

size_t GdiObjectCount(uint32_t processId) {
    return Device::Current().Handles().CountOwnedBy(processId, {"dc", "bitmap", "brush", "pen", "font"});
}

uint32_t StartProgram(const std::u16string& devicePath, const std::u16string& commandLine, uint32_t* error) {
    uint32_t e = 0;
    auto p = Device::Current().Processes().StartProgram(devicePath, commandLine, &e);
    // Written on success as well, so a caller's old error value does not survive.
    if (error) *error = e;
    return p ? p->Id() : 0;
}

int64_t WaitForExit(uint32_t processId, uint64_t limitMs) {
    Device& d = Device::Current();
    auto p = d.Processes().FindProcess(processId);
    // An unknown process id gives the same -1 as a timeout.
    if (!p) return -1;
    Thread& self = Self();
    uint64_t deadline = d.Clock().NowMs() + limitMs;
    auto lock = d.Sched().Lock();
    if (!d.Sched().WaitUntil(
            lock, self, [&] { return p->exited; }, deadline))
        return -1;
    // Read while the lock is still held from the wait that saw the process exit.
    return p->exitCode;
}

bool IsRunning(uint32_t processId) {
    Device& d = Device::Current();
    auto p = d.Processes().FindProcess(processId);
    if (!p) return false;
    auto lock = d.Sched().Lock();
    return !p->exited;
}

// Each figure is a separate count with no lock held across them, so they describe one moment only
// if the process is quiet meanwhile.
LiveObjects LiveObjectsOf(uint32_t processId) {
    const HandleTable& handles = Device::Current().Handles();
    LiveObjects live;
    live.windows = handles.CountOwnedBy(processId, {"window"});
    live.gdiObjects = GdiObjectCount(processId);
    live.icons = handles.CountOwnedBy(processId, {"icon"});
    live.menus = handles.CountOwnedBy(processId, {"menu"});
    live.imageLists = handles.CountOwnedBy(processId, {"image list"});
    live.searches = handles.CountOwnedBy(processId, {"find"});
    live.modules = handles.CountOwnedBy(processId, {"module"});
    return live;
}

void SetOemName(const std::u16string& name) {
    Device::Current().Info().SetOemName(name);
}
void SetMemory(const MemoryFigures& figures) {
    Device::Current().Info().SetMemory(figures);
}
void SetBootTime(std::time_t localTime) {
    Device::Current().Info().SetBootTime(localTime);
}

// Attaches the calling thread, and the destructor detaches whichever thread runs it, so a scope
// must end on the thread that created it.
DeviceThreadScope::DeviceThreadScope() {
    Device::Current().Processes().AttachCurrentThread();
}
DeviceThreadScope::~DeviceThreadScope() {
    Device::Current().Processes().DetachCurrentThread();
}

}  // namespace ce::probe
