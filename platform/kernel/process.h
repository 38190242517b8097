// A device process: an id, an executable, a main thread, its threads and modules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"

namespace ce {

class Process : public KernelObject {
public:
    Process(uint32_t id, std::u16string exePath, std::u16string commandLine, uint32_t parentId)
        : id_(id), exePath_(std::move(exePath)), commandLine_(std::move(commandLine)), parentId_(parentId) {}
    const char* Kind() const override { return "process"; }

    uint32_t Id() const { return id_; }
    uint32_t ParentId() const { return parentId_; }
    const std::u16string& ExePath() const { return exePath_; }
    std::u16string ExeName() const;  // the file name without its folder
    const std::u16string& CommandLine() const { return commandLine_; }

    // Guarded by the kernel lock.
    Thread* mainThread = nullptr;
    std::vector<std::shared_ptr<Thread>> threads;
    uint32_t exitCode = kStillActive;
    bool exited = false;
    uint32_t mainModule = 0;  // HMODULE of the program image, 0 for built-in programs
    // What the program arranged with atexit; run, most recent first, on a normal exit only.
    std::vector<void (*)()> exitSteps;

private:
    uint32_t id_;
    std::u16string exePath_;
    std::u16string commandLine_;
    uint32_t parentId_;
};

}  // namespace ce
