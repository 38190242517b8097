// The simulated Bluetooth mouse. It is paired under the stack's "HID" key by its address
// and reaches the program only through the HID driver: a report is delivered when the
// mouse is switched on and in range, the radio is on, the mouse is paired and a driver
// instance has a report window; otherwise it is dropped, and the trace says why.
//
// Reports come from a schedule that tests and scenarios write. A device thread of the
// kernel process works through it, waiting through the scheduler, so every report leaves
// at its exact device time and runs reproduce to the millisecond.
//
// Trace: `mouse_report` {wparam, lparam, window} for each delivered report,
// `mouse_report_dropped` {wparam, lparam, reason} for each dropped one, and `mouse`
// {op: connect | disconnect, address} when the mouse is switched on or off.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/bluetooth/mouse_report.h"
#include "platform/bluetooth/mouse_schedule.h"
#include "platform/bluetooth/paired_devices.h"

namespace ce {

class Device;
class Thread;
class BluetoothRadio;
class HidDriver;

class BluetoothMouse {
public:
    static constexpr uint64_t kDefaultAddress = 0x00025B0A3C7Eull;
    static constexpr std::u16string_view kDefaultName = u"Bluetooth Mouse";
    static constexpr uint32_t kMaxReportsPerSecond = 125;  // one report every 8 ms at most

    BluetoothMouse(Device& device, BluetoothRadio& radio, PairedDeviceTree& pairings, HidDriver& hid);
    ~BluetoothMouse();  // ends the schedule's thread
    BluetoothMouse(const BluetoothMouse&) = delete;
    BluetoothMouse& operator=(const BluetoothMouse&) = delete;

    uint64_t Address() const;
    std::u16string Name() const;
    // A different mouse (before pairing it); throws std::invalid_argument past 48 bits.
    void SetIdentity(uint64_t address, std::u16string name);
    // What the stack writes when this mouse is paired.
    PairingRecord Pairing() const;

    // The mouse switched on and in range, or not.
    void SetPowered(bool on);
    bool Powered() const;
    // Why a report sent now would be dropped; "" when it would be delivered.
    std::string DropReason() const;

    // Adds timed reports (absolute device times, none before now: std::invalid_argument).
    void Schedule(const std::vector<std::pair<uint64_t, WireReport>>& reports);
    // Adds one report due at the device's time as it is now (a real clock moves on between
    // reading it and scheduling); returns that time.
    uint64_t ScheduleNow(const WireReport& report);
    void ClearSchedule();
    size_t Pending() const;

private:
    uint32_t Run();
    void Deliver(const WireReport& report);
    std::string LinkDownReason() const;
    bool Paired() const;
    bool PairedAt(uint64_t address) const;
    void EnsureThread();

    Device& device_;
    BluetoothRadio& radio_;
    PairedDeviceTree& pairings_;
    HidDriver& hid_;

    mutable std::mutex mutex_;  // identity, power and the thread's creation
    uint64_t address_ = kDefaultAddress;
    std::u16string name_{kDefaultName};
    bool powered_ = true;
    std::shared_ptr<Thread> thread_;

    // The pairing as last read from the stack's tree, and the hive's generation it was read
    // at: a report checks the registry again only once something in it has been written.
    struct PairingSeen {
        uint64_t generation = 0;  // 0: never read (the hive starts at 1)
        uint64_t address = 0;
        bool paired = false;
    };
    mutable std::mutex pairingMutex_;
    mutable PairingSeen pairingSeen_;

    // Guarded by the kernel lock: the thread waits on them through the scheduler.
    MouseSchedule schedule_;
    uint64_t generation_ = 0;
};

}  // namespace ce
