// The simulated handheld: one object that owns every facility of the device. Platform API
// functions reach it through Device::Current(); nothing else holds mutable global state.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/probe/faults.h"
#include "platform/probe/trace.h"

namespace ce {

class Hive;
class ObjectStore;
class Scheduler;
class Kernel;
class SystemInfo;
class Bluetooth;
class Graphics;
class WindowSystem;

struct DeviceConfig {
    // Host folder holding the device's object store and registry hive; empty for a
    // throwaway device (temporary folder, hive in memory, both gone at shutdown).
    std::filesystem::path folder;
    ClockMode clock = ClockMode::Virtual;
    int screenWidth = 240;
    int screenHeight = 320;
    // Where each trace event goes as it is recorded, from the boot's first one on; with
    // keepTrace off the trace holds none of them.
    std::function<void(const TraceEvent&)> traceListener;
    bool keepTrace = true;
};

class ObjectNames;

class Device {
public:
    // Boots the device; the calling host thread becomes a device thread (the probe's).
    explicit Device(DeviceConfig config);
    ~Device();  // shuts down: ends every process, then releases every facility
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The booted device; aborts with a message when there is none.
    static Device& Current() {
        Device* device = current_.load(std::memory_order_acquire);
        if (!device) NoDevice();
        return *device;
    }
    static Device* CurrentOrNull() { return current_.load(std::memory_order_acquire); }

    const DeviceConfig& Config() const { return config_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // Host folder for private program images and other scratch files; outside the store.
    const std::filesystem::path& ScratchFolder() const { return scratch_; }

    DeviceClock& Clock() { return clock_; }
    Scheduler& Sched() { return *scheduler_; }
    HandleTable& Handles() { return handles_; }
    ObjectNames& Names() { return *names_; }
    Trace& TraceLog() { return trace_; }
    FaultPlan& Faults() { return faults_; }
    Hive& Registry() { return *hive_; }
    ObjectStore& Store() { return *store_; }
    Kernel& Processes() { return *kernel_; }
    SystemInfo& Info() { return *info_; }
    ce::Bluetooth& Bluetooth() { return *bluetooth_; }
    ce::Graphics& Graphics() { return *graphics_; }     // the screen and the drawing objects
    WindowSystem* Windows() { return windows_.get(); }  // windows, queues, input, display

private:
    // Read on nearly every platform call, so inline; set only by boot and shutdown.
    static std::atomic<Device*> current_;
    [[noreturn]] static void NoDevice();

    DeviceConfig config_;
    std::filesystem::path folder_;
    std::filesystem::path scratch_;
    bool throwaway_ = false;
    DeviceClock clock_;
    HandleTable handles_;
    std::unique_ptr<ObjectNames> names_;
    Trace trace_;
    FaultPlan faults_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Hive> hive_;
    std::unique_ptr<ObjectStore> store_;
    std::unique_ptr<SystemInfo> info_;
    std::unique_ptr<Kernel> kernel_;
    std::unique_ptr<ce::Bluetooth> bluetooth_;  // radio, stack, HID driver, mouse
    std::unique_ptr<ce::Graphics> graphics_;    // framebuffer, stock objects, message boxes
    std::unique_ptr<WindowSystem> windows_;
};

}  // namespace ce
