// The device manager: ActivateDeviceEx reads a driver's key, loads the stream driver that
// the key's "Dll" names and asks it for an instance, which lives until DeactivateDevice
// (or a reboot). Each instance gets an active key, HKEY_LOCAL_MACHINE\Drivers\Active\NN,
// with "Key", "Name" and "Hnd" and the caller's extra values, as the device keeps them.
//
// A driver key (relative to HKEY_LOCAL_MACHINE) holds:
//   "Dll"    REG_SZ     the driver library, a bare file name or one under \Windows
//   "Prefix" REG_SZ     the driver's three-letter prefix; its entry points carry it
//   "Index"  REG_DWORD  the digit of the device name (0..9); 1 when absent
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ce/base.h"
#include "platform/kernel/handle_table.h"

struct _REGINI;

namespace ce {

class Device;
class StreamDriver;

// One loaded instance of a stream driver; the handle table entry behind the HANDLE that
// ActivateDeviceEx returns. The device manager owns it (no process does).
class DriverInstance : public KernelObject {
public:
    DriverInstance(StreamDriver& driver, unsigned index, std::u16string key)
        : driver_(driver), index_(index), key_(std::move(key)) {}
    const char* Kind() const override { return "driver instance"; }

    StreamDriver& Driver() const { return driver_; }
    unsigned Index() const { return index_; }
    const std::u16string& Key() const { return key_; }
    std::u16string DeviceName() const;  // "BHI0:"

    // Set by the device manager once the instance is in the handle table.
    uint32_t handle = 0;
    std::u16string activeKey;  // full path of its Drivers\Active key

private:
    StreamDriver& driver_;
    unsigned index_;
    std::u16string key_;
};

// A stream driver that the device knows by its library name.
class StreamDriver {
public:
    virtual ~StreamDriver() = default;
    virtual std::u16string_view Dll() const = 0;     // "bthidhid.dll"
    virtual std::u16string_view Prefix() const = 0;  // "BHI"
    // XXX_Init: a new instance, or null with *error set. `param` is the caller's, unread here.
    virtual std::shared_ptr<DriverInstance> Init(unsigned index, const std::u16string& key, const void* param,
                                                 DWORD* error) = 0;
    // XXX_Deinit: the instance is gone; its stream device no longer opens.
    virtual void Deinit(DriverInstance& instance) = 0;
};

class DeviceManager {
public:
    static constexpr std::u16string_view kActiveRoot = u"HKEY_LOCAL_MACHINE\\Drivers\\Active";

    // Clears the active keys a previous run left (they describe loaded drivers only).
    explicit DeviceManager(Device& device);

    void AddDriver(std::shared_ptr<StreamDriver> driver);

    // The instance's handle value, or 0 with *error set. Traced as `driver` / `activate`.
    uint32_t Activate(const char16_t* key, const _REGINI* entries, DWORD count, const void* param,
                      DWORD* error);
    // ERROR_SUCCESS, or ERROR_INVALID_HANDLE when `handle` names no active instance.
    DWORD Deactivate(uint32_t handle);
    // Every instance ends (a reboot unloads every driver).
    void DeactivateAll();

    size_t ActiveCount() const;

private:
    DWORD Load(const std::u16string& key, const _REGINI* entries, DWORD count, const void* param,
               std::shared_ptr<DriverInstance>* out);
    DWORD WriteActiveKey(DriverInstance& instance, const _REGINI* entries, DWORD count);
    void Remove(const std::shared_ptr<DriverInstance>& instance);

    Device& device_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<StreamDriver>> drivers_;
    std::vector<std::shared_ptr<DriverInstance>> active_;  // in activation order
    unsigned nextActive_ = 1;
};

}  // namespace ce
