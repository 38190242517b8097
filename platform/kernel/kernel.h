// Processes and threads of the device: creating, ending, attaching host threads, and the
// built-in programs that run as ordinary processes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/loader.h"
#include "platform/kernel/local_blocks.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/thread.h"

namespace ce {

class Device;

// A built-in program's entry: gets its command line, returns the exit code.
using BuiltinProgram = std::function<int(const std::u16string& commandLine)>;

class Kernel {
public:
    explicit Kernel(Device& device);
    ~Kernel();

    Process& KernelProcess() { return *kernelProcess_; }
    Loader& Modules() { return loader_; }

    // The calling host thread becomes (or stops being) a device thread of the kernel process.
    void AttachCurrentThread();
    void DetachCurrentThread();

    // Creates a thread of `process` running `body`; its result is the exit code.
    std::shared_ptr<Thread> CreateThread(Process& process, std::function<uint32_t()> body, bool suspended,
                                         uint32_t* error);
    void ResumeThread(Thread& thread);

    // Starts a program of the device: a built-in one or a module in the object store.
    // Returns null with an error code (ERROR_FILE_NOT_FOUND, ERROR_BAD_EXE_FORMAT, ...).
    std::shared_ptr<Process> StartProgram(const std::u16string& devicePath, const std::u16string& commandLine,
                                          uint32_t* error);
    void RegisterBuiltin(const std::u16string& devicePath, BuiltinProgram program);
    bool IsBuiltin(const std::u16string& devicePath) const;

    // Asks a thread to end; it unwinds at its next wait.
    void RequestEnd(Thread& thread, uint32_t exitCode);
    // Ends every process but the kernel's and waits until they are gone.
    void EndAllProcesses();

    std::vector<std::shared_ptr<Process>> LiveProcesses();
    std::shared_ptr<Process> FindProcess(uint32_t id);
    std::shared_ptr<Thread> FindThread(uint32_t id);

    // Run on the exiting process's main thread before its modules are unloaded
    // (the window system destroys the process's windows and classes here).
    void AddProcessExitHook(std::function<void(Process&)> hook);
    // Run after a reboot has ended every process (the shell starts again here).
    void AddBootHook(std::function<void()> hook);
    void RunBootHooks();
    // Ends every process, then boots again; runs on a kernel thread of its own.
    void Reboot();

    // Local memory belongs to the process that allocated it and goes when the process does.
    void* AllocateLocal(uint32_t process, size_t bytes, bool zero);
    bool FreeLocal(void* block);

private:
    void RunProgram(Process& process, const BuiltinProgram* builtin);
    void EndProcess(Process& process, bool normal, uint32_t exitCode);
    void JoinFinishedThreads();

    Device& device_;
    Loader loader_;
    std::shared_ptr<Process> kernelProcess_;
    std::vector<std::shared_ptr<Process>> processes_;    // guarded by the kernel lock
    std::vector<std::shared_ptr<Thread>> threads_;       // guarded by the kernel lock
    std::map<std::u16string, BuiltinProgram> builtins_;  // keyed by lower-cased device path
    std::vector<std::function<void(Process&)>> exitHooks_;
    std::vector<std::function<void()>> bootHooks_;
    uint32_t nextProcessId_ = 0x4D0002;
    uint32_t nextThreadId_ = 0x8E0006;
    std::vector<std::shared_ptr<Thread>> attached_;
    LocalBlocks localBlocks_;  // guarded by the kernel lock
    void FreeLocalsOf(uint32_t process);
};

// Convenience for platform code: the calling thread's process id, 0 off the device. Inline,
// as every object a drawing call makes is stamped with it.
inline uint32_t CurrentProcessId() {
    const Thread* t = CurrentThread();
    return t ? t->Owner().Id() : 0;
}

}  // namespace ce
