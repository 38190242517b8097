/*
 * Copies the kernel's process list into plain snapshots that hold no link to the live processes.
 */
#include "platform/probe/process_probe.h"

#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace ce::probe {

std::vector<ProcessSnapshot> Processes() {
    Device& d = Device::Current();
    std::vector<ProcessSnapshot> out;
    for (auto& p : d.Processes().LiveProcesses()) {
        ProcessSnapshot s{p->Id(), p->ExeName(), false};
        // Taken anew for each process, so the running flags are not all read at one instant.
        auto lock = d.Sched().Lock();
        s.running = !p->exited;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace ce::probe
