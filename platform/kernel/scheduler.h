// Blocking, the processor and the virtual clock. Every device thread that waits goes through
// here; when the last running device thread starts to wait, virtual time jumps to the earliest
// deadline. As on the device's single processor, one device thread runs at a time: a thread
// keeps the processor until it waits, and then the ready thread of highest priority (the one
// that became ready first among equals) takes it, so what runs when never depends on how the
// host schedules its threads.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/kernel/clock.h"

namespace ce {

class Thread;

// Thrown inside a device thread to unwind it: TerminateThread, ExitThread, process end.
struct ThreadUnwind {
    uint32_t exitCode;
};

class Scheduler {
public:
    static constexpr uint64_t kForever = UINT64_MAX;

    explicit Scheduler(DeviceClock& clock) : clock_(clock) {}

    // The kernel lock: guards every kernel object's state and the scheduler itself.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

    // With the lock held: blocks `self` until ready() holds (true), or device time reaches
    // `deadline` (false). Throws ThreadUnwind when the thread has been asked to end.
    bool WaitUntil(std::unique_lock<std::mutex>& lock, Thread& self, const std::function<bool()>& ready,
                   uint64_t deadline);

    // With the lock held: on the virtual clock, blocks `self` until every other device thread
    // waits, without letting device time move on. What `self` then looks at no longer depends
    // on how the host runs the threads that were due at the same moment.
    void WaitIdle(std::unique_lock<std::mutex>& lock, Thread& self);

    // With the lock held: some kernel state changed; every waiter re-checks its condition.
    void WakeAll();
    // With the lock held: `self` gives the processor to the ready threads of its priority and
    // above, and runs again after them (Sleep(0)).
    void Yield(std::unique_lock<std::mutex>& lock, Thread& self);

    // With the lock held: a new device thread joins the ready threads (at its creation, so its
    // place does not depend on when its host thread starts).
    void MakeReady(Thread& thread);
    // With the lock held: blocks until `self` has the processor.
    void Acquire(std::unique_lock<std::mutex>& lock, Thread& self);
    // With the lock held: `self` gives the processor up (it waits or ends).
    void Release(Thread& self);
    // With the lock held: wakes one thread so it sees its end request.
    void Interrupt(Thread& thread);

    // With the lock held: the threads gated on `creator` may start now.
    void ReleaseGated(Thread& creator);

    // With the lock held: a device thread starts or stops counting as runnable.
    void ThreadStarted() { ++running_; }
    void ThreadEnded(Thread& thread);

    int Running() const { return running_; }
    DeviceClock& Clock() { return clock_; }

private:
    void Wake(Thread& thread);
    void AdvanceIfIdle();
    void Dispatch();

    DeviceClock& clock_;
    std::mutex mutex_;
    std::vector<Thread*> waiters_;
    // Woken or new threads waiting for the processor, in the order they became ready.
    std::vector<Thread*> ready_;
    Thread* cpu_ = nullptr;
    int running_ = 0;
};

}  // namespace ce
