#include "platform/kernel/scheduler.h"

#include <algorithm>

#include "platform/kernel/thread.h"

namespace ce {

bool Scheduler::WaitUntil(std::unique_lock<std::mutex>& lock, Thread& self,
                          const std::function<bool()>& ready, uint64_t deadline) {
    for (;;) {
        if (self.endRequested) throw ThreadUnwind{self.endCode};
        if (ready && ready()) return true;
        if (deadline != kForever && clock_.NowMs() >= deadline) return false;

        ReleaseGated(self);
        self.waiting = true;
        self.deadline = deadline;
        waiters_.push_back(&self);
        --running_;
        AdvanceIfIdle();
        while (self.waiting) {
            if (clock_.Mode() == ClockMode::Real && deadline != kForever) {
                if (self.wakeup.wait_until(lock, clock_.RealTimeOf(deadline)) == std::cv_status::timeout &&
                    self.waiting)
                    Wake(self);
            } else {
                self.wakeup.wait(lock);
            }
        }
    }
}

void Scheduler::WaitIdle(std::unique_lock<std::mutex>& lock, Thread& self) {
    if (clock_.Mode() != ClockMode::Virtual) return;
    ReleaseGated(self);
    // `self` is running, so the device is idle once it is the only one.
    while (running_ > 1) {
        if (self.endRequested) throw ThreadUnwind{self.endCode};
        self.waiting = true;
        self.deadline = clock_.NowMs();  // due at once: time cannot pass before it wakes
        waiters_.push_back(&self);
        --running_;
        AdvanceIfIdle();
        while (self.waiting) self.wakeup.wait(lock);
    }
}

void Scheduler::Wake(Thread& thread) {
    thread.waiting = false;
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), &thread), waiters_.end());
    ++running_;
    thread.wakeup.notify_one();
}

void Scheduler::WakeAll() {
    auto woken = std::move(waiters_);
    waiters_.clear();
    for (Thread* t : woken) {
        t->waiting = false;
        ++running_;
        t->wakeup.notify_one();
    }
}

void Scheduler::ReleaseGated(Thread& creator) {
    if (creator.gated.empty()) return;
    auto gated = std::move(creator.gated);
    creator.gated.clear();
    for (Thread* t : gated) {
        t->startAfter = nullptr;
        if (t->waiting) Wake(*t);
    }
}

void Scheduler::Interrupt(Thread& thread) {
    if (thread.waiting) Wake(thread);
}

void Scheduler::ThreadEnded() {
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
    std::vector<Thread*> due;
    for (Thread* t : waiters_)
        if (t->deadline <= earliest) due.push_back(t);
    for (Thread* t : due) Wake(*t);
}

}  // namespace ce
