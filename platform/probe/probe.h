// What tests and the runner use to steer the device and look inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/kernel/device.h"
#include "platform/kernel/system_info.h"

namespace ce::probe {

// The calling device thread waits `ms` of device time; other device threads run meanwhile.
void RunFor(uint64_t ms);
// Waits in steps of `stepMs` device milliseconds until `done` holds or `limitMs` passed.
bool RunUntil(const std::function<bool()>& done, uint64_t limitMs, uint64_t stepMs = 10);
uint64_t Now();

// The drawing objects a process holds: device contexts, bitmaps, brushes, pens and fonts.
size_t GdiObjectCount(uint32_t processId);
// The handles of one kind ("device", "registry key", "thread", ...) a process holds open.
size_t HandleCount(uint32_t processId, std::string_view kind);

// Starts a program by device path; returns its process id, or 0 with `error` set.
uint32_t StartProgram(const std::u16string& devicePath, const std::u16string& commandLine = u"",
                      uint32_t* error = nullptr);
// Waits until the process has exited; its exit code, or -1 when it still runs at the limit.
int64_t WaitForExit(uint32_t processId, uint64_t limitMs);
bool IsRunning(uint32_t processId);

// What a process holds now, for leak checks: its windows, its GDI objects (bitmaps, brushes,
// pens, fonts, device contexts), its icons and its menus, its image lists, its open directory
// searches and its mapped modules (the program and every library it loaded).
struct LiveObjects {
    size_t windows = 0;
    size_t gdiObjects = 0;
    size_t icons = 0;
    size_t menus = 0;
    size_t imageLists = 0;
    size_t searches = 0;
    size_t modules = 0;
};
LiveObjects LiveObjectsOf(uint32_t processId);

void SetOemName(const std::u16string& name);
void SetMemory(const MemoryFigures& figures);
void SetBootTime(std::time_t localTime);

// A host thread other than the one that booted the device joins it for its lifetime.
class DeviceThreadScope {
public:
    DeviceThreadScope();
    ~DeviceThreadScope();
    DeviceThreadScope(const DeviceThreadScope&) = delete;
    DeviceThreadScope& operator=(const DeviceThreadScope&) = delete;
};

}  // namespace ce::probe
