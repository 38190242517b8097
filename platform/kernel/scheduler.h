// Blocking, the processor and the virtual clock. Every device thread that waits goes through
// here; when the last running device thread starts to wait, virtual time jumps to the earliest
// deadline. As on the device's single processor, one device thread runs at a time: a thread
// keeps the processor until it waits, and then the ready thread of highest priority (the one
// that became ready first among equals) takes it, so what runs when never depends on how the
// host schedules its threads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/kernel/clock.h"

namespace ce {

class Thread;

// What a wait depends on: the addresses of the objects (an event, a critical section, a
// message queue) whose change can end it. Copies only the pointers it is given.
class WaitKeys {
public:
    static constexpr size_t kMax = 66;  // MAXIMUM_WAIT_OBJECTS, and two for a sent message

    WaitKeys() = default;
    WaitKeys(const WaitKeys& other) { *this = other; }
    WaitKeys& operator=(const WaitKeys& other) {
        for (size_t i = 0; i < other.count_; ++i) keys_[i] = other.keys_[i];
        count_ = other.count_;
        timeOnly_ = other.timeOnly_;
        return *this;
    }
    WaitKeys(std::initializer_list<const void*> keys) {
        for (const void* k : keys) Add(k);
    }
    static WaitKeys TimeOnly() {
        WaitKeys k;
        k.timeOnly_ = true;
        return k;
    }
    void Add(const void* key) {
        if (count_ < kMax) keys_[count_++] = key;
    }
    bool Any() const { return count_ == 0 && !timeOnly_; }  // woken by every wake
    bool Has(const void* key) const {
        for (size_t i = 0; i < count_; ++i)
            if (keys_[i] == key) return true;
        return false;
    }

private:
    const void* keys_[kMax];  // the first count_ are set
    size_t count_ = 0;
    bool timeOnly_ = false;
};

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
    // `on` names what the condition depends on: the thread looks again only when one of them
    // is woken (Wake), at its deadline, at WakeAll or when asked to end. Without `on` it looks
    // again at every wake; WaitKeys::TimeOnly() waits for the deadline alone.
    template <class Ready>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, Thread& self, Ready&& ready, uint64_t deadline,
                   WaitKeys on = {}) {
        if constexpr (std::is_same_v<std::decay_t<Ready>, std::nullptr_t>) {
            return Wait(lock, self, nullptr, nullptr, deadline, on);
        } else {
            auto call = [](void* f) { return static_cast<bool>((*static_cast<std::remove_reference_t<Ready>*>(f))()); };
            return Wait(lock, self, call, const_cast<void*>(static_cast<const void*>(&ready)), deadline, on);
        }
    }

    // With the lock held: on the virtual clock, blocks `self` until every other device thread
    // waits, without letting device time move on. What `self` then looks at no longer depends
    // on how the host runs the threads that were due at the same moment.
    void WaitIdle(std::unique_lock<std::mutex>& lock, Thread& self);

    // With the lock held: some kernel state changed; every waiter re-checks its condition.
    void WakeAll();
    // With the lock held: the object at `key` changed; the threads waiting on it (and those
    // that wait without naming what on) re-check their conditions. Nobody waits: nothing happens.
    void Wake(const void* key);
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
    bool Wait(std::unique_lock<std::mutex>& lock, Thread& self, bool (*ready)(void*), void* context,
              uint64_t deadline, const WaitKeys& on);
    // Takes `thread` out of the waiters (at `index`) and makes it ready.
    void Ready(Thread& thread, size_t index);
    void WakeThread(Thread& thread);
    bool SpinForHandOver(std::unique_lock<std::mutex>& lock, Thread& self);
    void AdvanceIfIdle();
    void Dispatch();

    DeviceClock& clock_;
    std::mutex mutex_;
    // In the order they began to wait.
    std::vector<Thread*> waiters_;
    // Woken or new threads waiting for the processor, in the order they became ready.
    std::vector<Thread*> ready_;
    Thread* cpu_ = nullptr;
    int running_ = 0;
};

}  // namespace ce
