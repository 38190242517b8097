// The Bluetooth HID driver, library "bthidhid.dll" with prefix "BHI". Each activation is
// an instance serving the stream device "BHI<index>:"; when several instances share an
// index, the newest one answers. Control code 15 names the window that the instance posts
// the mouse's reports to: the input argument is the window handle's value itself (input
// length 4), not the address of a buffer holding it; the value 0 stops the reports.
//
// Installed form of the driver's key (the device image's registry seed writes it):
//   [HKEY_LOCAL_MACHINE\Software\Microsoft\Bluetooth\Hid\Instance]
//   "Dll"="bthidhid.dll"
//   "Prefix"="BHI"
//   "Index"=dword:00000000
// The driver parameter of ActivateDeviceEx, when not null, is taken as the UTF-16 path of
// the driver's class key ("Software\Microsoft\Bluetooth\Hid\Hid_Class"); it is recorded
// with the instance and needs no key of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bluetooth/device_manager.h"
#include "platform/bluetooth/mouse_report.h"
#include "platform/filesys/stream_devices.h"

namespace ce {

class Device;

class HidInstance : public DriverInstance {
public:
    using DriverInstance::DriverInstance;
    std::u16string classKey;  // the driver parameter's text
    // Guarded by the driver's mutex.
    uint32_t reportWindow = 0;
    bool live = true;
};

class HidDriver : public StreamDriver, public std::enable_shared_from_this<HidDriver> {
public:
    static constexpr DWORD kSetReportWindow = 15;
    static constexpr std::u16string_view kReportMessage = u"Wanderpad.Halvern.Data";
    static constexpr std::u16string_view kInstanceKey = u"Software\\Microsoft\\Bluetooth\\Hid\\Instance";

    explicit HidDriver(Device& device) : device_(device) {}

    std::u16string_view Dll() const override { return u"bthidhid.dll"; }
    std::u16string_view Prefix() const override { return u"BHI"; }
    std::shared_ptr<DriverInstance> Init(unsigned index, const std::u16string& key, const void* param,
                                         DWORD* error) override;
    void Deinit(DriverInstance& instance) override;

    // The stream-device opener for "BHI<index>:"; traced as `driver` / `open` with the access
    // and creation disposition it was asked for.
    std::shared_ptr<StreamDevice> Open(unsigned index, DWORD access, DWORD disposition, DWORD* error);
    // Control code 15 on an open device; FALSE with the error set otherwise.
    BOOL Control(HidInstance& instance, DWORD code, const void* in, DWORD inSize, DWORD* returned);

    // Where a report of the mouse goes now: "" with *window set, else why it cannot go.
    std::string Target(uint32_t* window);
    // Posts one report to that window as the registered message kReportMessage; "" when
    // posted, else why it was not.
    std::string Post(const WireReport& report, uint32_t window);

    // Where the mouse's reports go: the report window of the newest live instance that has
    // one, 0 when none has.
    uint32_t ReportWindow() const;
    bool Loaded() const;
    size_t InstanceCount() const;
    // The class key text of the newest instance, "" when none (what the caller passed).
    std::u16string ClassKey() const;

private:
    uint32_t ReportWindowLocked() const;

    Device& device_;
    mutable std::mutex mutex_;
    UINT reportMessage_ = 0;  // registered once: the number stays the device's own
    std::vector<std::shared_ptr<HidInstance>> instances_;  // live ones, oldest first
};

}  // namespace ce
