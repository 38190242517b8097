/*
 * Runs device processes and threads on host threads, one std::thread for each created thread.
 * Starting a program registers a process, creates its main thread, runs the built-in or the
 * module's WinMain there, and ends the process on that same thread. Ending is cooperative: a
 * thread gets endRequested and an interrupt, a ThreadUnwind exception carries it out of its wait,
 * and the wrapper records the result. The process and thread lists and the threads' state flags
 * are shared under the scheduler's lock, which is let go before program code, frees or joins.
 */
#include "platform/kernel/kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ce/base.h"
#include "platform/crt/fold_case.h"
#include "platform/kernel/device.h"

namespace ce {

namespace {

constexpr uint32_t kErrorNotEnoughMemory = 8;

}  // namespace

Kernel::Kernel(Device& device) : device_(device), loader_(device) {
    // Ids step by 0x10000, so only the upper half changes: the kernel process takes 0x4D0002 and
    // the next process 0x4E0002. Parent 0 means no process started it.
    kernelProcess_ = std::make_shared<Process>(nextProcessId_, u"\\Windows\\nk.exe", u"", 0);
    nextProcessId_ += 0x10000;
    processes_.push_back(kernelProcess_);
}

Kernel::~Kernel() {
    // Joining waits for each body to return, so programs must already have been told to end. The
    // leftover blocks are freed afterwards, when none of these threads can still use them.
    for (auto& t : threads_)
        if (t->host.joinable()) t->host.join();
    for (void* block : localBlocks_.All()) std::free(block);
}

void* Kernel::AllocateLocal(uint32_t process, size_t bytes, bool zero) {
    // A request for 0 bytes allocates 1, so a null result means failure and even an empty block
    // has an address to record and free.
    void* block = zero ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (!block) return nullptr;
    auto lock = device_.Sched().Lock();
    localBlocks_.Add(block, process);
    return block;
}

bool Kernel::FreeLocal(void* block) {
    {
        auto lock = device_.Sched().Lock();
        // Only a recorded block is freed. Taking the record out under the lock decides the winner
        // when two threads pass the same pointer: the second finds no record and gets false.
        if (!localBlocks_.Remove(block)) return false;
    }
    std::free(block);
    return true;
}

void Kernel::FreeLocalsOf(uint32_t process) {
    std::vector<void*> blocks;
    {
        auto lock = device_.Sched().Lock();
        // The records go first, so no FreeLocal can claim one of these blocks while they are freed
        // outside the lock.
        blocks = localBlocks_.RemoveOwnedBy(process);
    }
    for (void* b : blocks) std::free(b);
}

void Kernel::AttachCurrentThread() {
    auto lock = device_.Sched().Lock();
    // The new Thread has no std::thread in `host`, since the caller owns its host thread. It goes
    // into attached_, not threads_, so it is never joined here.
    auto thread = std::make_shared<Thread>(nextThreadId_, kernelProcess_.get());
    nextThreadId_ += 0x10000;
    kernelProcess_->threads.push_back(thread);
    if (!kernelProcess_->mainThread) kernelProcess_->mainThread = thread.get();
    attached_.push_back(thread);
    device_.Sched().ThreadStarted();
    SetCurrentThread(thread.get());
    device_.Sched().Acquire(lock, *thread);
}

void Kernel::DetachCurrentThread() {
    Thread* self = CurrentThread();
    if (!self) return;
    auto lock = device_.Sched().Lock();
    // Set before WakeAll, so a waiter that tests `finished` sees it when it looks again.
    // ReleaseGated lets go the threads held back until this one waits.
    self->finished = true;
    self->exitCode = 0;
    device_.Sched().ReleaseGated(*self);
    device_.Sched().WakeAll();
    device_.Sched().ThreadEnded(*self);
    SetCurrentThread(nullptr);
}

// Returns before `body` has run. The first thread created in a process becomes its main thread.
// `error` is written only on failure.
std::shared_ptr<Thread> Kernel::CreateThread(Process& process, std::function<uint32_t()> body, bool suspended,
                                             uint32_t* error) {
    if (device_.Faults().Hit(fault::kThreadCreate)) {
        if (error) *error = kErrorNotEnoughMemory;
        return nullptr;
    }
    // Called before the lock below is taken, because it takes that lock itself. Doing it on each
    // creation keeps threads_ from growing with every thread that ever ran.
    JoinFinishedThreads();
    auto lock = device_.Sched().Lock();
    auto thread = std::make_shared<Thread>(nextThreadId_, &process);
    nextThreadId_ += 0x10000;
    thread->suspended = suspended;
    process.threads.push_back(thread);
    if (!process.mainThread) process.mainThread = thread.get();
    threads_.push_back(thread);
    device_.Sched().ThreadStarted();
    Thread* raw = thread.get();
    device_.Sched().MakeReady(*raw);
    // A new thread has normal priority; a creator of that priority or above keeps the
    // processor until it waits, so the new thread starts then.
    Thread* creator = CurrentThread();
    // A smaller number is a higher priority: a creator at 2 holds back a new thread at 3, while a
    // creator at 4 does not. A host thread off the device has no Thread and holds back nothing.
    if (creator && !creator->finished && creator->priority <= thread->priority) {
        thread->startAfter = creator;
        creator->gated.push_back(raw);
    }
    bool isMain = process.mainThread == raw;
    Scheduler& sched = device_.Sched();
    // The creator still holds the lock here, so the new thread stops at its first Lock() until
    // `host` is assigned and this call returns. `raw` stays valid because threads_ and the process
    // both share ownership.
    thread->host = std::thread([raw, isMain, &sched, body = std::move(body)] {
        SetCurrentThread(raw);
        uint32_t code = 0;
        try {
            auto l = sched.Lock();
            sched.Acquire(l, *raw);
            sched.WaitUntil(
                l, *raw, [raw] { return raw->startAfter == nullptr; }, Scheduler::kForever);
        } catch (const ThreadUnwind&) {
            // Ended before it ran: a program's main thread still runs, to end its process.
            if (!isMain) {
                // Unwinding has already destroyed the `l` of the try block, so the lock can be
                // taken again.
                auto l = sched.Lock();
                raw->exitCode = raw->endCode;
                raw->finished = true;
                sched.ReleaseGated(*raw);
                sched.WakeAll();
                sched.ThreadEnded(*raw);
                SetCurrentThread(nullptr);
                return;
            }
        }
        try {
            // Only a suspended thread waits before it starts; any other thread runs its body
            // even when asked to end meanwhile, so a program's main thread always ends its process.
            {
                // The inner block gives the lock back before body() runs; holding it would shut
                // every other thread out of the kernel.
                auto l = sched.Lock();
                if (raw->suspended)
                    sched.WaitUntil(
                        l, *raw, [raw] { return !raw->suspended; }, Scheduler::kForever);
            }
            code = body();
        } catch (const ThreadUnwind& unwind) {
            // A request to end that arrives while the body waits surfaces here, and its code
            // replaces the body's result.
            code = unwind.exitCode;
        }
        auto l = sched.Lock();
        raw->exitCode = code;
        raw->finished = true;
        sched.ReleaseGated(*raw);
        sched.WakeAll();
        sched.ThreadEnded(*raw);
        SetCurrentThread(nullptr);
    });
    return thread;
}

void Kernel::ResumeThread(Thread& thread) {
    auto lock = device_.Sched().Lock();
    // A flag, not a count: one resume is enough. A thread still held back by its creator goes on
    // waiting for that first.
    thread.suspended = false;
    device_.Sched().WakeAll();
}

void Kernel::JoinFinishedThreads() {
    std::vector<std::shared_ptr<Thread>> done;
    {
        auto lock = device_.Sched().Lock();
        for (auto it = threads_.begin(); it != threads_.end();) {
            // A finished thread may still be leaving its wrapper; only its own kernel
            // lock release remains, so joining it is short.
            if ((*it)->finished) {
                // `done` shares ownership, so the Thread outlives its removal from the list until
                // it is joined below.
                done.push_back(*it);
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A thread cannot join itself, so its own entry is detached instead. Destroying a std::thread
    // that is still joinable would terminate the whole program.
    for (auto& t : done)
        if (t->host.joinable() && t->host.get_id() != std::this_thread::get_id())
            t->host.join();
        else if (t->host.joinable())
            t->host.detach();
}

void Kernel::RegisterBuiltin(const std::u16string& devicePath, BuiltinProgram program) {
    // The path is folded here and in each lookup, so case does not matter. Registering a path
    // again replaces its program.
    builtins_[FoldCase(devicePath)] = std::move(program);
}

bool Kernel::IsBuiltin(const std::u16string& devicePath) const {
    return builtins_.count(FoldCase(devicePath)) > 0;
}

std::shared_ptr<Process> Kernel::StartProgram(const std::u16string& devicePath,
                                              const std::u16string& commandLine, uint32_t* error) {
    std::u16string path = devicePath;
    if (path.empty() || (path[0] != u'\\' && path[0] != u'/')) path = ResolveModulePath(path);
    // Points into builtins_, and the new thread uses it later. A std::map keeps its nodes in
    // place, so further registrations do not move it. A built-in wins over a file of the same
    // path.
    const BuiltinProgram* builtin = nullptr;
    if (auto it = builtins_.find(FoldCase(path)); it != builtins_.end()) builtin = &it->second;
    if (!builtin) {
        if (!loader_.Exists(path, error)) return nullptr;
        path = loader_.CanonicalPath(path);
    }

    std::shared_ptr<Process> process;
    {
        // The process is listed before its thread exists, so lookups by id work from the thread's
        // first step. The block ends before CreateThread, which takes the lock itself.
        auto lock = device_.Sched().Lock();
        uint32_t parent = CurrentProcessId();
        process = std::make_shared<Process>(nextProcessId_, path, commandLine, parent);
        nextProcessId_ += 0x10000;
        processes_.push_back(process);
    }
    device_.TraceLog().Record(
        "process",
        {{"op", "start"}, {"pid", process->Id()}, {"name", process->ExeName()}, {"params", commandLine}});
    Process* raw = process.get();
    auto thread = CreateThread(
        *process,
        [this, raw, builtin] {
            RunProgram(*raw, builtin);
            // EndProcess has stored the exit code by now, so the main thread and its process
            // report the same one.
            return raw->exitCode;
        },
        false, error);
    if (!thread) {
        auto lock = device_.Sched().Lock();
        // No thread will ever end this process, so it is marked exited here; otherwise
        // EndAllProcesses would wait for it forever.
        process->exited = true;
        process->exitCode = 0;
        return nullptr;
    }
    return process;
}

// Success, a failed load, a missing entry and an unwind all lead to EndProcess. A load failure
// uses the loader's error as the exit code.
void Kernel::RunProgram(Process& process, const BuiltinProgram* builtin) {
    uint32_t code = 0;
    bool normal = true;
    try {
        if (builtin) {
            code = static_cast<uint32_t>((*builtin)(process.CommandLine()));
        } else {
            uint32_t error = 0;
            auto module = loader_.Map(process, process.ExePath(), true, &error);
            if (!module) {
                std::fprintf(stderr, "device: cannot start %s (error %u)\n",
                             Utf16ToUtf8(process.ExePath()).c_str(), error);
                code = error;
            } else {
                process.mainModule = module->handle;
                using Entry = int (*)(HINSTANCE, HINSTANCE, LPWSTR, int);
                auto entry = reinterpret_cast<Entry>(module->Symbol("WinMain"));
                if (!entry) {
                    code = 193;  // ERROR_BAD_EXE_FORMAT: a program image without its entry
                } else {
                    // The program gets a writable copy, so changes it makes to its command line do
                    // not reach the process's own.
                    std::u16string cmd = process.CommandLine();
                    cmd.push_back(u'\0');
                    code = static_cast<uint32_t>(entry(HINSTANCE(module->handle), nullptr, cmd.data(), 5));
                }
            }
        }
    } catch (const ThreadUnwind& unwind) {
        code = unwind.exitCode;
        normal = false;
        auto lock = device_.Sched().Lock();
        // Left set, the flag would unwind the first wait inside EndProcess.
        process.mainThread->endRequested = false;  // this thread now ends its process in order
    }
    EndProcess(process, normal, code);
}

// Runs `step` on the ending process's main thread; a process already ending ignores further
// requests to end it, and a step cut short by one leaves the rest of the ending to run.
template <class Step>
static bool RunWhileEnding(Scheduler& sched, Thread* self, Step&& step) {
    try {
        step();
        return true;
    } catch (const ThreadUnwind&) {
        auto lock = sched.Lock();
        self->endRequested = false;
        return false;
    }
}

void Kernel::EndProcess(Process& process, bool normal, uint32_t exitCode) {
    Thread* self = CurrentThread();
    Scheduler& sched = device_.Sched();
    bool othersGone = false;
    // A request to end can cut the wait short, so it is repeated until it completes. Asking the
    // same threads again is harmless, and finished ones are skipped. The others must be gone
    // before their modules are unloaded.
    while (!othersGone) {
        othersGone = RunWhileEnding(sched, self, [&] {
            auto lock = sched.Lock();
            for (auto& t : process.threads) {
                if (t.get() == self || t->finished) continue;
                t->endRequested = true;
                t->endCode = exitCode;
                sched.Interrupt(*t);
            }
            sched.WaitUntil(
                lock, *self,
                [&] {
                    return std::all_of(process.threads.begin(), process.threads.end(),
                                       [&](const auto& t) { return t.get() == self || t->finished; });
                },
                Scheduler::kForever);
        });
    }
    if (normal) {
        std::vector<void (*)()> steps;
        {
            auto lock = sched.Lock();
            steps.swap(process.exitSteps);
        }
        RunWhileEnding(sched, self, [&] {
            // Last registered runs first: A, B, C run as C, B, A. They share one guarded call, so
            // an unwind in B skips A, while each hook below has its own call and cannot stop the
            // next.
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
        });
    }
    for (auto& hook : exitHooks_) RunWhileEnding(sched, self, [&] { hook(process); });
    RunWhileEnding(sched, self, [&] { loader_.UnloadAll(process, normal); });
    // Handles and local memory go last, so exit steps, hooks and module unloading can still use
    // them.
    device_.Handles().CloseOwnedBy(process.Id());
    FreeLocalsOf(process.Id());
    {
        auto lock = sched.Lock();
        // The code is stored before `exited`, under one lock, so whoever sees the process gone can
        // read its final code.
        process.exitCode = exitCode;
        process.exited = true;
        sched.WakeAll();
    }
    device_.TraceLog().Record("process", {{"op", "exit"},
                                          {"pid", process.Id()},
                                          {"name", process.ExeName()},
                                          {"code", exitCode},
                                          {"normal", normal}});
}

void Kernel::RequestEnd(Thread& thread, uint32_t exitCode) {
    auto lock = device_.Sched().Lock();
    // A finished thread keeps its recorded exit code. For a running one, a later request
    // overwrites the code of an earlier one.
    if (thread.finished) return;
    thread.endRequested = true;
    thread.endCode = exitCode;
    device_.Sched().Interrupt(thread);
}

void Kernel::EndAllProcesses() {
    Thread* self = CurrentThread();
    auto lock = device_.Sched().Lock();
    // A snapshot: a process started after this point is neither asked to end nor waited for. Only
    // main threads are asked, as each ends the other threads of its process in EndProcess.
    std::vector<std::shared_ptr<Process>> victims;
    for (auto& p : processes_)
        if (p != kernelProcess_ && !p->exited) victims.push_back(p);
    for (auto& p : victims) {
        if (p->mainThread && !p->mainThread->finished) {
            p->mainThread->endRequested = true;
            p->mainThread->endCode = 0;
            device_.Sched().Interrupt(*p->mainThread);
        }
    }
    // A caller off the device has no Thread to wait with, so it returns once the requests are
    // made.
    if (!self) return;
    device_.Sched().WaitUntil(
        lock, *self,
        [&] { return std::all_of(victims.begin(), victims.end(), [](const auto& p) { return p->exited; }); },
        Scheduler::kForever);
}

std::vector<std::shared_ptr<Process>> Kernel::LiveProcesses() {
    auto lock = device_.Sched().Lock();
    std::vector<std::shared_ptr<Process>> out;
    for (auto& p : processes_)
        if (!p->exited) out.push_back(p);
    return out;
}

std::shared_ptr<Process> Kernel::FindProcess(uint32_t id) {
    auto lock = device_.Sched().Lock();
    // Exited processes stay in the list, so their ids are still found; LiveProcesses leaves them
    // out.
    for (auto& p : processes_)
        if (p->Id() == id) return p;
    return nullptr;
}

std::shared_ptr<Thread> Kernel::FindThread(uint32_t id) {
    auto lock = device_.Sched().Lock();
    for (auto& p : processes_)
        for (auto& t : p->threads)
            if (t->Id() == id) return t;
    return nullptr;
}

void Kernel::AddProcessExitHook(std::function<void(Process&)> hook) {
    // Hooks run in the order added. The list is read without the lock, so add them before any
    // process can be ending.
    exitHooks_.push_back(std::move(hook));
}
void Kernel::AddBootHook(std::function<void()> hook) {
    bootHooks_.push_back(std::move(hook));
}

void Kernel::RunBootHooks() {
    for (auto& hook : bootHooks_) hook();
}

void Kernel::Reboot() {
    device_.TraceLog().Record("power", {{"op", "reboot"}});
    uint32_t error = 0;
    // The work runs in the kernel process, which EndAllProcesses spares, so a program may call
    // this and be ended by it. Reboot returns at once, and a caller of normal priority or above
    // runs on until it waits.
    CreateThread(
        *kernelProcess_,
        [this] {
            EndAllProcesses();
            device_.TraceLog().Record("power", {{"op", "boot"}});
            RunBootHooks();
            return 0u;
        },
        false, &error);
}

}  // namespace ce
