// Threads and processes as programs see them, and the last-error value.
#include <thread>

#include "ce/kernel.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/sync_objects.h"

using namespace ce;

namespace {

// These fixed values stand for the caller itself. ThreadOf and ProcessOf test for them before they
// consult the handle table, so they need no entry in it.
constexpr uint32_t kPseudoThread = 0xFFFFFFFEu;
constexpr uint32_t kPseudoProcess = 0xFFFFFFFFu;

// GetLastError and SetLastError must pick the same storage: the device thread's own field when
// there is one, otherwise this slot, which each host thread has to itself.
thread_local DWORD tHostLastError = 0;  // for host threads outside the device

// The pseudo handle is resolved at each use, so it means whichever thread passes it, not the one
// that first obtained it. The shared pointer keeps the thread object alive while the caller works
// on it. Callers report a null result as ERROR_INVALID_HANDLE.
std::shared_ptr<Thread> ThreadOf(HANDLE h) {
    Device& d = Device::Current();
    if (h.value == kPseudoThread) return d.Processes().FindThread(GetCurrentThreadId());
    return d.Handles().Get<Thread>(h.value);
}

std::shared_ptr<Process> ProcessOf(HANDLE h) {
    Device& d = Device::Current();
    if (h.value == kPseudoProcess) return d.Processes().FindProcess(GetCurrentProcessId());
    return d.Handles().Get<Process>(h.value);
}

}  // namespace

DWORD GetLastError() {
    Thread* t = CurrentThread();
    return t ? t->lastError : tHostLastError;
}

void SetLastError(DWORD error) {
    if (Thread* t = CurrentThread())
        t->lastError = error;
    else
        tHostLastError = error;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId) {
    Thread* caller = CurrentThread();
    Device& d = Device::Current();
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A host thread outside the device has no process of its own, so threads it creates belong to
    // the kernel process.
    Process& owner = caller ? caller->Owner() : d.Processes().KernelProcess();
    uint32_t error = 0;
    // start and parameter are captured by value because the new thread may use them after this
    // call has returned. The start routine's result becomes the thread's exit code type, uint32_t.
    auto thread = d.Processes().CreateThread(
        owner, [start, parameter] { return static_cast<uint32_t>(start(parameter)); },
        (flags & CREATE_SUSPENDED) != 0, &error);
    if (!thread) {
        SetLastError(error);
        return nullptr;
    }
    if (threadId) *threadId = thread->Id();
    // The handle is registered under the id of the process that owns the thread.
    return HANDLE(d.Handles().Insert(thread, owner.Id()));
}

DWORD ResumeThread(HANDLE h) {
    auto t = ThreadOf(h);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFFu;
    }
    // Suspension is a flag, not a counter, so the previous count is 0 or 1 and cannot be confused
    // with the failure value 0xFFFFFFFF. The lock covers just this read and is released before the
    // process table resumes the thread.
    DWORD previous;
    {
        auto lock = Device::Current().Sched().Lock();
        previous = t->suspended ? 1 : 0;
    }
    Device::Current().Processes().ResumeThread(*t);
    return previous;
}

BOOL SetThreadPriority(HANDLE h, int priority) {
    auto t = ThreadOf(h);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Smaller numbers are more urgent: the range runs from time-critical up to idle, with normal
    // at 3. Both ends are accepted.
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto lock = Device::Current().Sched().Lock();
    t->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE h) {
    auto t = ThreadOf(h);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    auto lock = Device::Current().Sched().Lock();
    return t->priority;
}

BOOL TerminateThread(HANDLE h, DWORD exitCode) {
    auto t = ThreadOf(h);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A thread that ends itself unwinds from here and never sees a return value. For another
    // thread the end is just requested, so TRUE does not mean that it has already finished.
    if (t.get() == CurrentThread()) throw ThreadUnwind{exitCode};
    Device::Current().Processes().RequestEnd(*t, exitCode);
    return TRUE;
}

// The exception carries the exit code up the thread's stack, running destructors on the way.
// Device code that catches everything without rethrowing would stop the exit.
void ExitThread(DWORD exitCode) {
    throw ThreadUnwind{exitCode};
}

// Until an exit code is stored the result is kStillActive, 259, so a thread that exits with 259
// looks as if it were still running. A null exitCode is reported as an invalid handle too.
BOOL GetExitCodeThread(HANDLE h, LPDWORD exitCode) {
    auto t = ThreadOf(h);
    if (!t || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto lock = Device::Current().Sched().Lock();
    *exitCode = t->exitCode;
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE h, LPDWORD exitCode) {
    auto p = ProcessOf(h);
    if (!p || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto lock = Device::Current().Sched().Lock();
    *exitCode = p->exitCode;
    return TRUE;
}

HANDLE GetCurrentThread() {
    return HANDLE(kPseudoThread);
}
HANDLE GetCurrentProcess() {
    return HANDLE(kPseudoProcess);
}

// Returns 0 on a host thread that is not a device thread.
DWORD GetCurrentThreadId() {
    Thread* t = CurrentThread();
    return t ? t->Id() : 0;
}

DWORD GetCurrentProcessId() {
    return ce::CurrentProcessId();
}

// The access and inherit arguments are ignored. The new handle belongs to the calling process, not
// to the one being opened.
HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    Device& d = Device::Current();
    auto p = d.Processes().FindProcess(processId);
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return HANDLE(d.Handles().Insert(p, ce::CurrentProcessId()));
}

// A process is ended through its main thread. Called on that thread, this throws and does not
// return; called on another thread of the same process, it requests the end and returns TRUE.
BOOL TerminateProcess(HANDLE h, DWORD exitCode) {
    auto p = ProcessOf(h);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Thread* main;
    {
        auto lock = Device::Current().Sched().Lock();
        main = p->mainThread;
        // A process that has exited or has no main thread counts as success, and the given
        // exitCode is dropped.
        if (p->exited || !main) return TRUE;
    }
    if (main == CurrentThread()) throw ThreadUnwind{exitCode};
    Device::Current().Processes().RequestEnd(*main, exitCode);
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    Device& d = Device::Current();
    // Pseudo handles have no table entry to close, so closing one succeeds and changes nothing.
    if (object.value == kPseudoThread || object.value == kPseudoProcess) return TRUE;
    if (!d.Handles().Close(object.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Steps are appended to the calling thread's process in call order, under the kernel lock. A null
// step, or a caller that is not a device thread, gets -1.
int CeAtExit(void (*step)()) {
    Thread* t = CurrentThread();
    if (!t || !step) return -1;
    auto lock = Device::Current().Sched().Lock();
    t->Owner().exitSteps.push_back(step);
    return 0;
}
