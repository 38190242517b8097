// What tests and the scenario runner use to steer the device's Bluetooth: the user's radio
// switch and failures of the radio, pairing as the stack records it, the HID driver's
// installation, and the mouse with its schedule of reports.
//
// Report times are device milliseconds, absolute (At::Time) or from now (At::In). Bad
// input (a time in the past, a count past what a report carries, a rate above the mouse's)
// throws std::invalid_argument with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bluetooth/mouse_report.h"
#include "platform/bluetooth/paired_devices.h"

namespace ce::probe::bt {

// --- Radio -------------------------------------------------------------------------------
// The user's switch in the settings: 0 off, 1 connectable, 2 discoverable. Traced.
void SetRadioMode(uint32_t mode);
inline void SwitchRadioOn() {
    SetRadioMode(1);
}
inline void SwitchRadioOff() {
    SetRadioMode(0);
}
uint32_t RadioMode();
// The next `count` switch-on attempts of BthSetMode fail and the radio stays off (a
// negative count: every attempt until cleared with 0).
void FailSwitchOn(int count);
// The next `count` BthGetMode calls fail (negative: all of them until cleared with 0).
void FailModeQuery(int count = -1);

// --- The stack's paired devices ----------------------------------------------------------
// Pairs a device as the Bluetooth control panel does (see PairedDeviceTree::Pair for the
// values written).
void Pair(const PairingRecord& record);
bool Unpair(uint64_t address, std::u16string_view profile = u"HID");
bool IsPaired(uint64_t address, std::u16string_view profile = u"HID");
// Full registry path of a device's key: HKEY_LOCAL_MACHINE\software\...\<profile>\<address>.
std::u16string DeviceKeyPath(uint64_t address, std::u16string_view profile = u"HID");

// --- The HID driver ----------------------------------------------------------------------
// Writes or removes the driver's installed key (see hid_driver.h for its form).
void InstallHidDriver();
void UninstallHidDriver();
// The next `count` driver loads of ActivateDeviceEx fail (negative: all until cleared with 0).
void FailDriverLoad(int count = 1);
size_t DriverInstances();
uint32_t ReportWindow();  // where the driver posts reports now; 0 when nowhere
// The driver parameter text the newest instance was given.
std::u16string DriverClassKey();

// --- The mouse ---------------------------------------------------------------------------
uint64_t MouseAddress();
void SetMouseIdentity(uint64_t address, const std::u16string& name);
void PairMouse();  // under "HID", with the stack's values for a mouse
bool UnpairMouse();
// The mouse switched on and in range (connect) or off / out of range (disconnect). Traced.
void ConnectMouse();
void DisconnectMouse();
// Whether a report sent now reaches a window; otherwise DropReason says why.
bool MouseConnected();
std::string DropReason();

// When a report leaves: an absolute device time or a delay from now.
struct At {
    uint64_t ms = 0;
    bool relative = true;
    static At Time(uint64_t deviceMs) { return {deviceMs, false}; }
    static At In(uint64_t delayMs) { return {delayMs, true}; }
    static At Now() { return {0, true}; }
};

// Each returns the device time of the last report it scheduled.
// A motion: one report, or, beyond ±127 counts on an axis, consecutive reports 8 ms apart.
uint64_t Move(At at, int dx, int dy);
// A button change: press or release.
uint64_t Button(At at, MouseButton button, bool pressed);
// A press and, `holdMs` later, the release.
uint64_t Click(At at, MouseButton button, uint32_t holdMs = 100);
// A wheel turn of `notches` (positive: up); beyond ±127, consecutive reports.
uint64_t Wheel(At at, int notches);
// A report with exactly these parameters.
uint64_t Raw(At at, uint32_t wParam, uint32_t lParam);
// A motion of (dx, dy) in all, spread evenly over `durationMs` at `reportsPerSecond`
// (at most 125): max(1, duration × rate / 1000) reports, the i-th at start + i × 1000 / rate.
uint64_t MoveAtRate(At at, int dx, int dy, uint32_t durationMs, uint32_t reportsPerSecond = 125);
// A report that leaves at once, whatever the clock reads by then; its device time.
uint64_t SendNow(uint32_t wParam, uint32_t lParam);
void ClearSchedule();
size_t PendingReports();

}  // namespace ce::probe::bt
