/*
 * Boots and shuts down the one simulated device a process may hold. The constructor claims the
 * shared current_ pointer, builds the facilities, then attaches the calling thread and brings up
 * the windows before the boot hooks run. The destructor ends the processes first and resets
 * facilities while current_ is still set, so they can still reach the device.
 */
#include "platform/kernel/device.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/bluetooth/bluetooth.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/object_names.h"
#include "platform/gdi/graphics.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/system_info.h"
#include "platform/registry/hive.h"

namespace ce {

namespace {

// mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
std::filesystem::path MakeTempFolder(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder for the device");
    return pattern;
}

}  // namespace

Device::Device(DeviceConfig config)
    : config_(std::move(config)), clock_(config_.clock), names_(std::make_unique<ObjectNames>()), trace_(clock_) {
    Device* expected = nullptr;
    // Claims current_ only if it is null; a second boot throws and leaves the first device
    // current.
    if (!current_.compare_exchange_strong(expected, this))
        throw std::logic_error("a device is already booted in this process");
    try {
        throwaway_ = config_.folder.empty();
        folder_ = throwaway_ ? MakeTempFolder("wanderpad-device") : config_.folder;
        std::filesystem::create_directories(folder_);
        scratch_ = MakeTempFolder("wanderpad-scratch");
        scheduler_ = std::make_unique<Scheduler>(clock_);
        hive_ = std::make_unique<Hive>(throwaway_ ? std::filesystem::path() : folder_ / "registry.db");
        store_ = std::make_unique<ObjectStore>(folder_);
        info_ = std::make_unique<SystemInfo>();
        kernel_ = std::make_unique<Kernel>(*this);
        bluetooth_ = std::make_unique<ce::Bluetooth>(*this);
        graphics_ = std::make_unique<ce::Graphics>(*this);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the claim is given up here;
        // otherwise later boots would be refused.
        current_ = nullptr;
        throw;
    }
    // Set before the first Record below, so the listener receives the boot event too.
    if (config_.traceListener) trace_.SetListener(config_.traceListener);
    trace_.SetKeeping(config_.keepTrace);
    kernel_->AttachCurrentThread();
    trace_.Record("power", {{"op", "boot"}});
    windows_ = std::make_unique<WindowSystem>(*this);
    InstallWindowSystem(*this);  // windows, input, display, the shell
    kernel_->RunBootHooks();
}

Device::~Device() {
    kernel_->EndAllProcesses();
    bluetooth_.reset();  // ends the mouse's kernel thread while this thread can still wait
    kernel_->DetachCurrentThread();
    windows_.reset();  // no process is left to own a window
    kernel_.reset();
    store_.reset();
    hive_.reset();
    // Members not reset above, such as the scheduler and graphics, are destroyed after this, when
    // Current() would abort.
    current_ = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
    if (throwaway_) std::filesystem::remove_all(folder_, ec);
}

std::atomic<Device*> Device::current_{nullptr};

void Device::NoDevice() {
    std::fputs("device: a platform call was made with no device booted\n", stderr);
    std::abort();
}

}  // namespace ce
