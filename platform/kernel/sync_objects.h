// Waitable kernel objects: events and mutexes. Their state is guarded by the kernel lock.
#pragma once

#include "platform/kernel/handle_table.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread.h"

namespace ce {

class Event : public KernelObject {
public:
    Event(bool manualReset, bool signaled) : manualReset(manualReset), signaled(signaled) {}
    const char* Kind() const override { return "event"; }
    bool manualReset;
    bool signaled;
};

class Mutex : public KernelObject {
public:
    const char* Kind() const override { return "mutex"; }
    uint32_t owner = 0;
    uint32_t count = 0;
};

// With the kernel lock held: whether `waiter` could take the object now, and taking it.
bool IsSignaled(const KernelObject& object, const Thread& waiter);
void Acquire(KernelObject& object, const Thread& waiter);

// The calling device thread; aborts with a message on a host thread that is not one.
Thread& Self();

}  // namespace ce
