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
        Release(self);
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
        Acquire(lock, self);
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
        Release(self);
        AdvanceIfIdle();
        while (self.waiting) self.wakeup.wait(lock);
        Acquire(lock, self);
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
    ready_.erase(std::remove(ready_.begin(), ready_.end(), &self), ready_.end());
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
    cpu_->wakeup.notify_one();
}

void Scheduler::Wake(Thread& thread) {
    thread.waiting = false;
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), &thread), waiters_.end());
    ++running_;
    ready_.push_back(&thread);
    thread.wakeup.notify_one();
    Dispatch();
}

void Scheduler::WakeAll() {
    auto woken = std::move(waiters_);
    waiters_.clear();
    for (Thread* t : woken) {
        t->waiting = false;
        ++running_;
        ready_.push_back(t);
        t->wakeup.notify_one();
    }
    Dispatch();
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
    std::vector<Thread*> due;
    for (Thread* t : waiters_)
        if (t->deadline <= earliest) due.push_back(t);
    for (Thread* t : due) Wake(*t);
}

}  // namespace ce
