// A device thread: a host thread that runs device code on behalf of one process.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/scheduler.h"

namespace ce {

class Process;

inline constexpr uint32_t kStillActive = 259;

class Thread : public KernelObject {
public:
    Thread(uint32_t id, Process* process) : id_(id), process_(process) {}
    const char* Kind() const override { return "thread"; }

    uint32_t Id() const { return id_; }
    Process& Owner() const { return *process_; }

    // Guarded by the kernel lock.
    int priority = 3;  // THREAD_PRIORITY_NORMAL
    uint32_t exitCode = kStillActive;
    bool finished = false;
    bool suspended = false;
    // Written under the kernel lock, possibly by a host thread; read without it on a fast path.
    std::atomic<bool> endRequested = false;
    uint32_t endCode = 0;
    bool waiting = false;
    // A thread created by one of equal or higher priority starts only once its creator
    // waits, as on the device's single processor; these name the creator and the gated.
    Thread* startAfter = nullptr;
    std::vector<Thread*> gated;
    uint64_t deadline = 0;
    WaitKeys waitingOn;  // what the current wait depends on
    std::condition_variable wakeup;
    // Counts the times the processor was handed to this thread, for a wait that spins a moment
    // before it sleeps.
    std::atomic<uint64_t> handedOver{0};
    uint32_t spinSkips = 0;  // waits left that sleep at once: spinning did not pay lately

    // Only the thread itself touches this.
    uint32_t lastError = 0;

    std::thread host;  // empty for a host thread attached to the device

private:
    uint32_t id_;
    Process* process_;
};

// The platform library is loaded with the program, never opened later, so its thread slot
// sits in the startup block and is read inline, without a call.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit Thread* tCurrentThread;

// The device thread running on this host thread, or null.
inline Thread* CurrentThread() {
    return tCurrentThread;
}
void SetCurrentThread(Thread* thread);

}  // namespace ce
