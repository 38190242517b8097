/*
 * Turns requests from tests into calls on the current device's radio, pairings, HID driver, mouse,
 * registry and fault table. No state is kept here: the device is looked up again on each call.
 * Mouse input mostly takes one path: an At is resolved to a start time, the input is encoded as
 * reports, and the timed list goes to the mouse's schedule. The time of the last report is
 * returned, so a caller can place the next input after it. Faults are armed by count beforehand
 * and strike when the device reaches the matching operation.
 */
#include "platform/probe/bluetooth_probe.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/bluetooth/bluetooth.h"
#include "platform/bluetooth/bluetooth_mouse.h"
#include "platform/bluetooth/hid_driver.h"
#include "platform/bluetooth/radio.h"
#include "platform/kernel/device.h"
#include "platform/registry/hive.h"

namespace ce::probe::bt {

namespace {

// At 125 reports a second this is 1000 / 125 = 8 ms.
constexpr uint32_t kReportIntervalMs = 1000 / BluetoothMouse::kMaxReportsPerSecond;

Bluetooth& Bt() {
    return Device::Current().Bluetooth();
}

std::u16string DriverKeyPath() {
    return u"HKEY_LOCAL_MACHINE\\" + std::u16string(HidDriver::kInstanceKey);
}

// A relative time is fixed against the device clock at the moment of the call. With the clock at
// 5000, At::In(200) gives 5200, while At::Time(200) stays 200 and is not checked here.
uint64_t Start(At at) {
    return at.relative ? Device::Current().Clock().NowMs() + at.ms : at.ms;
}

// Zero disarms the fault. A negative count is handed on unchanged and means failing until cleared.
void Arm(std::string_view fault, int count) {
    auto& faults = Device::Current().Faults();
    if (count == 0)
        faults.Clear(fault);
    else
        faults.FailNext(fault, count);
}

using Timed = std::vector<std::pair<uint64_t, WireReport>>;

// Consecutive reports at the mouse's own pace from `start`.
uint64_t Send(uint64_t start, const std::vector<WireReport>& reports) {
    // Three reports from 1000 leave at 1000, 1008 and 1016, and 1016 is returned. An empty list
    // would return the start itself.
    Timed timed;
    uint64_t t = start;
    for (size_t i = 0; i < reports.size(); ++i) {
        t = start + i * kReportIntervalMs;
        timed.emplace_back(t, reports[i]);
    }
    Bt().Mouse().Schedule(timed);
    return t;
}

}  // namespace

void SetRadioMode(uint32_t mode) {
    Bt().Radio().Switch(mode);
}
uint32_t RadioMode() {
    return Bt().Radio().Mode();
}
void FailSwitchOn(int count) {
    Arm(fault::kRadioSwitchOn, count);
}
void FailModeQuery(int count) {
    Arm(fault::kRadioQuery, count);
}

void Pair(const PairingRecord& record) {
    Bt().Pairings().Pair(record);
}
bool Unpair(uint64_t address, std::u16string_view profile) {
    return Bt().Pairings().Unpair(address, profile);
}
bool IsPaired(uint64_t address, std::u16string_view profile) {
    return Bt().Pairings().IsPaired(address, profile);
}
std::u16string DeviceKeyPath(uint64_t address, std::u16string_view profile) {
    return PairedDeviceTree::DeviceKeyPath(profile, address);
}

void InstallHidDriver() {
    Hive& hive = Device::Current().Registry();
    const std::u16string key = DriverKeyPath();
    // The three values are grouped in one Atomically call so that the driver's key is written as a
    // unit, not value by value.
    hive.Atomically([&] {
        hive.SetStringAt(key, u"Dll", u"bthidhid.dll");
        hive.SetStringAt(key, u"Prefix", u"BHI");
        hive.SetDwordAt(key, u"Index", 0);
    });
}

void UninstallHidDriver() {
    Device::Current().Registry().DeleteKeyAt(DriverKeyPath());
}
void FailDriverLoad(int count) {
    Arm(fault::kDriverLoad, count);
}
size_t DriverInstances() {
    return Bt().Hid().InstanceCount();
}
uint32_t ReportWindow() {
    return Bt().Hid().ReportWindow();
}
std::u16string DriverClassKey() {
    return Bt().Hid().ClassKey();
}

uint64_t MouseAddress() {
    return Bt().Mouse().Address();
}
void SetMouseIdentity(uint64_t address, const std::u16string& name) {
    Bt().Mouse().SetIdentity(address, name);
}
void PairMouse() {
    Bt().Pairings().Pair(Bt().Mouse().Pairing());
}
bool UnpairMouse() {
    return Bt().Pairings().Unpair(Bt().Mouse().Address(), u"HID");
}
void ConnectMouse() {
    Bt().Mouse().SetPowered(true);
}
void DisconnectMouse() {
    Bt().Mouse().SetPowered(false);
}
// Connection is derived from the drop reason, so this and DropReason cannot follow different
// rules.
bool MouseConnected() {
    return Bt().Mouse().DropReason().empty();
}
std::string DropReason() {
    return Bt().Mouse().DropReason();
}

uint64_t Move(At at, int dx, int dy) {
    return Send(Start(at), SplitMotion(dx, dy));
}

uint64_t Button(At at, MouseButton button, bool pressed) {
    return Send(Start(at), {EncodeReport(0, 0, 0, ButtonFlag(button, pressed))});
}

uint64_t Click(At at, MouseButton button, uint32_t holdMs) {
    // A shorter hold would put the release closer to the press than the mouse's own pace allows.
    // The check comes first, so a refused click schedules nothing.
    if (holdMs < kReportIntervalMs) throw std::invalid_argument("the mouse reports at most every 8 ms");
    const uint64_t start = Start(at);
    Bt().Mouse().Schedule({{start, EncodeReport(0, 0, 0, ButtonFlag(button, true))},
                           {start + holdMs, EncodeReport(0, 0, 0, ButtonFlag(button, false))}});
    return start + holdMs;
}

uint64_t Wheel(At at, int notches) {
    return Send(Start(at), SplitMotion(0, 0, notches));
}

// The two parameters go out as given, without EncodeReport, so a test can send values that the
// encoder would not produce.
uint64_t Raw(At at, uint32_t wParam, uint32_t lParam) {
    return Send(Start(at), {{wParam, lParam}});
}

uint64_t MoveAtRate(At at, int dx, int dy, uint32_t durationMs, uint32_t reportsPerSecond) {
    if (reportsPerSecond == 0 || reportsPerSecond > BluetoothMouse::kMaxReportsPerSecond)
        throw std::invalid_argument("a mouse reports between 1 and 125 times a second");
    if (durationMs == 0) throw std::invalid_argument("a motion at a rate needs a duration");
    // The product is taken in 64 bits so that long durations do not overflow, and the division
    // rounds down: 100 ms at 125 a second gives 12 reports. A motion too short for one, such as 5
    // ms, still sends one.
    const uint64_t count = std::max<uint64_t>(1, uint64_t{durationMs} * reportsPerSecond / 1000);
    const uint64_t start = Start(at);
    // Each share is the difference of two running totals, so rounding never accumulates. A total
    // of 10 over 4 reports gives 2, 3, 2 and 3.
    const auto share = [count](int total, uint64_t i) {
        const auto n = static_cast<long long>(count);
        const auto k = static_cast<long long>(i);
        return static_cast<int>((k + 1) * total / n - k * total / n);  // sums exactly to the total
    };
    // The whole list is built before Schedule is called, so a step beyond the limit throws without
    // leaving half a motion queued.
    Timed timed;
    for (uint64_t i = 0; i < count; ++i) {
        const int x = share(dx, i), y = share(dy, i);
        if (std::abs(x) > kMaxReportStep || std::abs(y) > kMaxReportStep)
            throw std::invalid_argument("motion too fast for the mouse: more than 127 counts per report");
        // Multiplying before dividing keeps the times from drifting: at 60 a second the offsets
        // are 0, 16, 33 and 50 ms.
        timed.emplace_back(start + i * 1000 / reportsPerSecond, EncodeReport(x, y, 0, 0));
    }
    Bt().Mouse().Schedule(timed);
    // There is at least one report, so back() has an element to read.
    return timed.back().first;
}

// No time is computed here; the mouse picks it and returns it, so the clock cannot move on between
// reading it and scheduling.
uint64_t SendNow(uint32_t wParam, uint32_t lParam) {
    return Bt().Mouse().ScheduleNow({wParam, lParam});
}

void ClearSchedule() {
    Bt().Mouse().ClearSchedule();
}
size_t PendingReports() {
    return Bt().Mouse().Pending();
}

}  // namespace ce::probe::bt
