// Waits, events, mutexes, critical sections, Sleep and the tick count.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "ce/kernel.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/object_names.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/sync_objects.h"

namespace ce {

// The scheduler can only park a Thread, so a host thread without one has no way to wait and the
// process stops here.
Thread& Self() {
    Thread* t = CurrentThread();
    if (!t) {
        std::fputs("device: a host thread that is not a device thread made a blocking call\n", stderr);
        std::abort();
    }
    return *t;
}

// Tests without changing anything, so a wait on several objects can look at all of them before it
// takes any. A mutex counts as signaled for its owner, which lets the owner wait on it again
// without blocking itself. The kernel lock must be held.
bool IsSignaled(const KernelObject& object, const Thread& waiter) {
    if (auto e = dynamic_cast<const Event*>(&object)) return e->signaled;
    if (auto m = dynamic_cast<const Mutex*>(&object)) return m->owner == 0 || m->owner == waiter.Id();
    if (auto t = dynamic_cast<const Thread*>(&object)) return t->finished;
    if (auto p = dynamic_cast<const Process*>(&object)) return p->exited;
    return false;
}

// Applies the effect of a successful wait. It must run under the same hold of the kernel lock as
// the IsSignaled test, or another thread could take the object in between.
void Acquire(KernelObject& object, const Thread& waiter) {
    if (auto e = dynamic_cast<Event*>(&object)) {
        // An auto-reset event lets one wait through and closes again; a manual-reset one stays
        // signaled until ResetEvent.
        if (!e->manualReset) e->signaled = false;
    } else if (auto m = dynamic_cast<Mutex*>(&object)) {
        // Two waits by the owner leave count at 2, so two ReleaseMutex calls are needed to free
        // it.
        m->owner = waiter.Id();
        ++m->count;
    }
}

namespace {

uint64_t DeadlineAfter(DWORD ms) {
    // Has to be caught before the addition, which would turn it into a finite wait of about 49.7
    // days. A wait of 0 ms gets the present time as its deadline, so the condition is tested once
    // and the call returns.
    if (ms == INFINITE) return Scheduler::kForever;
    return Device::Current().Clock().NowMs() + ms;
}

std::shared_ptr<KernelObject> Waitable(HANDLE h) {
    Device& d = Device::Current();
    // This value stands for the calling thread itself and is not looked up in the handle table.
    if (h.value == 0xFFFFFFFEu) return d.Processes().FindThread(GetCurrentThreadId());
    auto object = d.Handles().Lookup(h.value);
    if (!object) return nullptr;
    // The same four kinds that IsSignaled knows. Any other kind would never become signaled, so it
    // is refused here instead of blocking its waiter.
    if (dynamic_cast<Event*>(object.get()) || dynamic_cast<Mutex*>(object.get()) ||
        dynamic_cast<Thread*>(object.get()) || dynamic_cast<Process*>(object.get()))
        return object;
    return nullptr;
}

template <class T>
std::shared_ptr<T> Object(HANDLE h) {
    return Device::Current().Handles().Get<T>(h.value);
}

}  // namespace
}  // namespace ce

using namespace ce;

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
    // The upper limit also keeps `list` inside the fixed array below.
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !objects) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These references keep the objects alive through the wait, even if another thread closes the
    // handles; `on` holds bare addresses.
    std::array<std::shared_ptr<KernelObject>, MAXIMUM_WAIT_OBJECTS> held;
    const std::span<std::shared_ptr<KernelObject>> list(held.data(), count);
    WaitKeys on;
    for (DWORD i = 0; i < count; ++i) {
        list[i] = Waitable(objects[i]);
        if (!list[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        on.Add(list[i].get());
    }
    Thread& self = Self();
    Device& d = Device::Current();
    uint64_t deadline = DeadlineAfter(milliseconds);
    auto lock = d.Sched().Lock();
    DWORD which = 0;
    // The lambda runs with the kernel lock held, and the lock is still held on return, so what it
    // saw remains true for the Acquire calls below.
    bool ready = d.Sched().WaitUntil(
        lock, self,
        [&] {
            if (waitAll)
                return std::all_of(list.begin(), list.end(), [&](auto& o) { return IsSignaled(*o, self); });
            // The lowest signaled index wins: with objects 1 and 3 signaled the result is
            // WAIT_OBJECT_0 + 1, and object 3 is left untouched.
            for (DWORD i = 0; i < count; ++i)
                if (IsSignaled(*list[i], self)) {
                    which = i;
                    return true;
                }
            return false;
        },
        deadline, on);
    if (!ready) return WAIT_TIMEOUT;
    if (waitAll) {
        // Nothing is taken until every object is signaled at once, so a thread does not hold some
        // of them while it waits for the rest.
        for (auto& o : list) Acquire(*o, self);
        return WAIT_OBJECT_0;
    }
    Acquire(*list[which], self);
    return WAIT_OBJECT_0 + which;
}

void Sleep(DWORD milliseconds) {
    // Zero only offers the processor to other ready threads; no deadline is set. A host thread
    // that is not a device thread returns at once here, where a longer sleep would abort in Self.
    if (milliseconds == 0) {
        if (Thread* t = CurrentThread()) {
            Device& d = Device::Current();
            auto lock = d.Sched().Lock();
            d.Sched().Yield(lock, *t);
        }
        return;
    }
    Thread& self = Self();
    Device& d = Device::Current();
    uint64_t deadline = DeadlineAfter(milliseconds);
    auto lock = d.Sched().Lock();
    // With no condition to meet, it returns when the deadline passes; TimeOnly keeps Wake calls
    // for other objects from rousing it.
    d.Sched().WaitUntil(lock, self, nullptr, deadline, WaitKeys::TimeOnly());
}

DWORD GetTickCount() {
    Device* d = Device::CurrentOrNull();
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Without a
    // device it is 0.
    return d ? static_cast<DWORD>(d->Clock().NowMs()) : 0;
}

// A name is shared by every process of the device: a second creation opens the same object
// (ERROR_ALREADY_EXISTS, its own arguments ignored); a name held by another kind of object
// gives no handle (ERROR_INVALID_HANDLE).
template <class T, class Make>
static HANDLE CreateNamed(LPCWSTR name, Make made) {
    Device& d = Device::Current();
    std::shared_ptr<KernelObject> object;
    bool existed = false;
    // A null or empty name makes an unnamed object, which no later creation can open by name.
    if (name && *name)
        object = d.Names().FindOrAdd(std::u16string(name), made, &existed);
    else
        object = made();
    if (!std::dynamic_pointer_cast<T>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE h(d.Handles().Insert(object, ce::CurrentProcessId()));
    // Set on success too, so the caller can tell a new object from one that was already there.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : 0);
    return h;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    return CreateNamed<Event>(name, [&] { return std::make_shared<Event>(manualReset != FALSE, initialState != FALSE); });
}

static BOOL SetEventState(HANDLE h, int op) {
    auto e = Object<Event>(h);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    // A reset wakes nobody, since it cannot make a waiting thread's condition true.
    if (op == 0) {
        e->signaled = false;
        return TRUE;
    }
    e->signaled = true;
    // Every thread waiting on the event becomes ready, but each tests it again once it has the
    // processor. With an auto-reset event the first to run clears it and the others go back to
    // waiting. The caller keeps the processor meanwhile.
    d.Sched().Wake(e.get());
    return TRUE;
}

BOOL SetEvent(HANDLE event) {
    return SetEventState(event, 1);
}
BOOL ResetEvent(HANDLE event) {
    return SetEventState(event, 0);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    // Read up front for `owner`. The new mutex starts with count 1, as if its creator had already
    // waited on it once.
    DWORD self = GetCurrentThreadId();
    return CreateNamed<Mutex>(name, [&] {
        auto m = std::make_shared<Mutex>();
        if (initialOwner) {
            m->owner = self;
            m->count = 1;
        }
        return m;
    });
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto m = Object<Mutex>(mutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    if (m->owner != GetCurrentThreadId()) {
        SetLastError(ERROR_NOT_OWNER_MUTEX);
        return FALSE;
    }
    // Only the outermost release frees the mutex: with count 2 the first call leaves 1 and wakes
    // nobody.
    if (--m->count == 0) {
        m->owner = 0;
        d.Sched().Wake(m.get());
    }
    return TRUE;
}

// Critical sections keep their owner and recursion count in the caller's record. One device
// thread runs at a time and the processor changes hands under the kernel lock, so the thread
// that runs may take a free section, recurse into its own or leave it without the lock;
// `needtrap` counts the threads blocked on the section (kept under the kernel lock), and only
// then does a leave need the lock to wake them.
void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    *section = CRITICAL_SECTION{};
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    // The reset also clears `needtrap`, which changes only under this lock.
    auto lock = Device::Current().Sched().Lock();
    *section = CRITICAL_SECTION{};
}

namespace {

// Out of line, so the uncontended enter and leave stay a handful of instructions.
[[gnu::noinline]] void EnterWaiting(LPCRITICAL_SECTION section, Thread& self) {
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    // Counted before the wait gives up the processor, so the owner's leave finds it nonzero and
    // wakes this thread.
    ++section->needtrap;
    struct Waiting {
        LPCRITICAL_SECTION section;
        ~Waiting() {  // also when the wait unwinds the thread
            // Declared after `lock`, so it is destroyed first and the count changes with the lock
            // still held. The test keeps it from dropping below zero when the section was reset
            // during the wait.
            if (section->needtrap) --section->needtrap;
        }
    } waiting{section};
    // The section's address is the key that WakeWaiters uses. Being woken does not grant the
    // section: if another thread took it first, the condition fails and the wait goes on.
    d.Sched().WaitUntil(
        lock, self,
        [&] { return section->OwnerThread.value == 0 || section->OwnerThread.value == self.Id(); },
        Scheduler::kForever, {section});
    section->OwnerThread = HANDLE(self.Id());
    ++section->LockCount;
}

[[gnu::noinline]] void WakeWaiters(LPCRITICAL_SECTION section) {
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    d.Sched().Wake(section);
}

}  // namespace

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    Thread* running = CurrentThread();
    Thread& self = running ? *running : Self();  // Self stops a host thread that is no device thread
    const uint32_t owner = section->OwnerThread.value;
    // A thread asked to end takes the waiting path, which unwinds it.
    if ((owner == 0 || owner == self.Id()) && !self.endRequested) {
        section->OwnerThread = HANDLE(self.Id());
        ++section->LockCount;
        return;
    }
    EnterWaiting(section, self);
}

// Never waits: a section held by another thread gives FALSE at once. Success by the owner adds a
// level that needs its own leave.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    Thread& self = Self();
    if (section->OwnerThread.value != 0 && section->OwnerThread.value != self.Id()) return FALSE;
    section->OwnerThread = HANDLE(self.Id());
    ++section->LockCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    Thread* running = CurrentThread();
    Thread& self = running ? *running : Self();
    // A leave by a thread that does not own the section changes nothing.
    if (section->OwnerThread.value != self.Id() || section->LockCount == 0) return;
    // After two enters LockCount is 2: the first leave stops here with 1, the second goes on to
    // free the section.
    if (--section->LockCount != 0) return;
    // The owner is cleared before the wake, so the woken threads find the section free when they
    // test it.
    section->OwnerThread = nullptr;
    if (section->needtrap != 0) WakeWaiters(section);
}
