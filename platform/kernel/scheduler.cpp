#include "platform/kernel/scheduler.h"

#include <algorithm>

#include "platform/kernel/thread.h"

namespace ce {

bool Scheduler::Wait(std::unique_lock<std::mutex>& lock, Thread& self, bool (*ready)(void*), void* context,
                     uint64_t deadline, const WaitKeys& on) {
    for (;;) {
        if (self.endRequested) throw ThreadUnwind{self.endCode};
        if (ready && ready(context)) return true;
        if (deadline != kForever && clock_.NowMs() >= deadline) return false;

        ReleaseGated(self);
        self.waiting = true;
        self.deadline = deadline;
        self.waitingOn = on;
        waiters_.push_back(&self);
        --running_;
        Release(self);
        AdvanceIfIdle();
        // Woken, the thread waits on until it has the processor: Dispatch alone notifies it.
        while (self.waiting || cpu_ != &self) {
            if (self.waiting && clock_.Mode() == ClockMode::Real && deadline != kForever) {
                if (self.wakeup.wait_until(lock, clock_.RealTimeOf(deadline)) == std::cv_status::timeout &&
                    self.waiting)
                    WakeThread(self);
            } else if (!SpinForHandOver(lock, self)) {
                self.wakeup.wait(lock);
            }
        }
    }
}

// The processor usually comes back within microseconds (the other thread handles one message
// and waits); waking a sleeping host thread on another core costs far more than that, so a
// waiter first spins a moment with the lock released. A spin that ends empty-handed (a long
// job elsewhere, or a host that runs one thread at a time) lets the next waits sleep at once.
// True when the processor came meanwhile.
bool Scheduler::SpinForHandOver(std::unique_lock<std::mutex>& lock, Thread& self) {
    constexpr int kSpins = 1000;
    constexpr uint32_t kSkipsAfterMiss = 16;
    if (self.spinSkips > 0) {
        --self.spinSkips;
        return false;
    }
    const uint64_t seen = self.handedOver.load(std::memory_order_acquire);
    lock.unlock();
    bool handed = false;
    for (int i = 0; i < kSpins && !handed; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        handed = self.handedOver.load(std::memory_order_acquire) != seen;
    }
    lock.lock();
    if (!handed) self.spinSkips = kSkipsAfterMiss;
    // Handed over between the last look and the lock: the notification has gone already.
    return handed || self.handedOver.load(std::memory_order_acquire) != seen;
}

void Scheduler::WaitIdle(std::unique_lock<std::mutex>& lock, Thread& self) {
    if (clock_.Mode() != ClockMode::Virtual) return;
    ReleaseGated(self);
    // `self` is running, so the device is idle once it is the only one.
    while (running_ > 1) {
        if (self.endRequested) throw ThreadUnwind{self.endCode};
        self.waiting = true;
        self.deadline = clock_.NowMs();  // due at once: time cannot pass before it wakes
        self.waitingOn = WaitKeys::TimeOnly();
        waiters_.push_back(&self);
        --running_;
        Release(self);
        AdvanceIfIdle();
        while (self.waiting || cpu_ != &self) self.wakeup.wait(lock);
    }
}

void Scheduler::Yield(std::unique_lock<std::mutex>& lock, Thread& self) {
    if (cpu_ != &self) return;
    ReleaseGated(self);
    ready_.push_back(&self);
    cpu_ = nullptr;
    Dispatch();
    Acquire(lock, self);
}

void Scheduler::MakeReady(Thread& thread) {
    ready_.push_back(&thread);
    Dispatch();
}

void Scheduler::Acquire(std::unique_lock<std::mutex>& lock, Thread& self) {
    if (cpu_ == &self) return;
    if (std::find(ready_.begin(), ready_.end(), &self) == ready_.end()) ready_.push_back(&self);
    Dispatch();
    while (cpu_ != &self) self.wakeup.wait(lock);
}

void Scheduler::Release(Thread& self) {
    if (auto it = std::find(ready_.begin(), ready_.end(), &self); it != ready_.end()) ready_.erase(it);
    if (cpu_ != &self) return;
    cpu_ = nullptr;
    Dispatch();
}

// The processor goes to the ready thread of highest priority (lowest number), the earliest
// ready among equals.
void Scheduler::Dispatch() {
    if (cpu_ || ready_.empty()) return;
    auto best = ready_.begin();
    for (auto it = ready_.begin(); it != ready_.end(); ++it)
        if ((*it)->priority < (*best)->priority) best = it;
    cpu_ = *best;
    ready_.erase(best);
    cpu_->handedOver.fetch_add(1, std::memory_order_release);
    cpu_->wakeup.notify_one();
}

void Scheduler::Ready(Thread& thread, size_t index) {
    thread.waiting = false;
    waiters_.erase(waiters_.begin() + static_cast<std::ptrdiff_t>(index));
    ++running_;
    ready_.push_back(&thread);
}

void Scheduler::WakeThread(Thread& thread) {
    auto it = std::find(waiters_.begin(), waiters_.end(), &thread);
    if (it == waiters_.end()) return;
    Ready(thread, static_cast<size_t>(it - waiters_.begin()));
    Dispatch();
}

void Scheduler::WakeAll() {
    for (Thread* t : waiters_) {
        t->waiting = false;
        ++running_;
        ready_.push_back(t);
    }
    waiters_.clear();
    Dispatch();
}

void Scheduler::Wake(const void* key) {
    for (size_t i = 0; i < waiters_.size();) {
        Thread& t = *waiters_[i];
        if (t.waitingOn.Any() || t.waitingOn.Has(key))
            Ready(t, i);
        else
            ++i;
    }
    Dispatch();
}

void Scheduler::ReleaseGated(Thread& creator) {
    if (creator.gated.empty()) return;
    for (Thread* t : creator.gated) {
        t->startAfter = nullptr;
        if (t->waiting) WakeThread(*t);
    }
    creator.gated.clear();
}

void Scheduler::Interrupt(Thread& thread) {
    if (thread.waiting) WakeThread(thread);
}

void Scheduler::ThreadEnded(Thread& thread) {
    Release(thread);
    --running_;
    AdvanceIfIdle();
}

// When no device thread can run, nothing can happen before the earliest deadline, so
// virtual time moves there at once and the threads due then wake.
void Scheduler::AdvanceIfIdle() {
    if (clock_.Mode() != ClockMode::Virtual || running_ > 0 || waiters_.empty()) return;
    uint64_t earliest = kForever;
    for (Thread* t : waiters_) earliest = std::min(earliest, t->deadline);
    if (earliest == kForever) return;  // every thread waits for another: the device idles
    clock_.AdvanceTo(earliest);
    // The first due thread takes the processor as it wakes, whatever the priority of the others.
    for (size_t i = 0; i < waiters_.size();) {
        if (waiters_[i]->deadline <= earliest) {
            Ready(*waiters_[i], i);
            Dispatch();
        } else {
            ++i;
        }
    }
}

}  // namespace ce
