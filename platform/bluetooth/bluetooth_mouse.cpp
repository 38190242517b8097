/*
 * Queues timed wire reports and hands each one to the HID driver when its time comes. Schedule and
 * ScheduleNow start the thread if needed, add to the queue and change generation_, which ends the
 * wait in Run; Run takes what is due and Deliver checks link and driver before posting. The
 * scheduler's lock guards the queue and generation_, mutex_ guards identity, power and the thread
 * pointer, and pairingMutex_ guards the remembered pairing answer.
 */
#include "platform/bluetooth/bluetooth_mouse.h"

#include <stdexcept>

#include "ce/user.h"
#include "platform/bluetooth/hid_driver.h"
#include "platform/bluetooth/radio.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/sync_objects.h"
#include "platform/registry/hive.h"

namespace ce {

BluetoothMouse::BluetoothMouse(Device& device, BluetoothRadio& radio, PairedDeviceTree& pairings,
                               HidDriver& hid)
    : device_(device), radio_(radio), pairings_(pairings), hid_(hid) {}

BluetoothMouse::~BluetoothMouse() {
    std::shared_ptr<Thread> thread;
    {
        // The pointer is copied so that the wait below runs without mutex_: the thread takes that
        // mutex in LinkDownReason, and holding it here could block both for good.
        std::lock_guard lock(mutex_);
        thread = thread_;
    }
    if (!thread) return;
    // Run loops without a return, so this request is what brings the thread to its end.
    device_.Processes().RequestEnd(*thread, 0);
    if (Thread* self = CurrentThread()) {
        auto lock = device_.Sched().Lock();
        device_.Sched().WaitUntil(
            lock, *self, [&] { return thread->finished; }, Scheduler::kForever);
    } else if (thread->host.joinable()) {
        thread->host.join();  // no device thread to wait through: the device is going away
    }
}

uint64_t BluetoothMouse::Address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

std::u16string BluetoothMouse::Name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void BluetoothMouse::SetIdentity(uint64_t address, std::u16string name) {
    // Checked before anything is stored, so a refused address leaves the old identity whole;
    // 0xFFFFFFFFFFFF is the largest value accepted.
    if (address > 0xFFFFFFFFFFFFull) throw std::invalid_argument("a Bluetooth address has 48 bits");
    std::lock_guard lock(mutex_);
    address_ = address;
    name_ = std::move(name);
}

PairingRecord BluetoothMouse::Pairing() const {
    PairingRecord record;
    std::lock_guard lock(mutex_);
    record.address = address_;
    record.name = name_;
    record.profile = u"HID";
    return record;
}

void BluetoothMouse::SetPowered(bool on) {
    uint64_t address = 0;
    {
        std::lock_guard lock(mutex_);
        // Setting the state it already has returns here, so the trace shows real changes alone.
        if (powered_ == on) return;
        powered_ = on;
        address = address_;
    }
    device_.TraceLog().Record("mouse", {{"op", on ? "connect" : "disconnect"},
                                        {"address", PairedDeviceTree::AddressName(address)}});
}

bool BluetoothMouse::Powered() const {
    std::lock_guard lock(mutex_);
    return powered_;
}

std::string BluetoothMouse::LinkDownReason() const {
    bool powered = false;
    uint64_t address = 0;
    {
        std::lock_guard lock(mutex_);
        powered = powered_;
        address = address_;
    }
    // The first failing check names the reason: with mouse and radio both off the answer is "mouse
    // off". Pairing comes last because it may have to read the registry.
    if (!powered) return "mouse off";
    if (!radio_.On()) return "radio off";
    if (!PairedAt(address)) return "not paired";
    return {};
}

bool BluetoothMouse::Paired() const {
    return PairedAt(Address());
}

bool BluetoothMouse::PairedAt(uint64_t address) const {
    // Read before the tree: a write landing in between leaves a generation that no longer matches.
    const uint64_t generation = device_.Registry().Generation();
    {
        std::lock_guard lock(pairingMutex_);
        // The address is compared as well because SetIdentity changes it without a registry write.
        // An answer stored at generation 5 stops counting once the hive reaches 6.
        if (pairingSeen_.generation == generation && pairingSeen_.address == address) return pairingSeen_.paired;
    }
    // Read without pairingMutex_, so two callers may both do it. If the slower one stores an older
    // generation, the next comparison fails and costs one more read.
    const bool paired = pairings_.IsPaired(address, u"HID");
    std::lock_guard lock(pairingMutex_);
    pairingSeen_ = {generation, address, paired};
    return paired;
}

std::string BluetoothMouse::DropReason() const {
    std::string reason = LinkDownReason();
    if (reason.empty() && !hid_.Loaded()) reason = "driver not loaded";
    // The 0 used when a reason already exists is not mistaken for a missing window, since each
    // later check requires an empty reason.
    const uint32_t window = reason.empty() ? hid_.ReportWindow() : 0;
    if (reason.empty() && !window) reason = "no report window";
    if (reason.empty() && !IsWindow(HWND(window))) reason = "window gone";
    return reason;
}

void BluetoothMouse::Schedule(const std::vector<std::pair<uint64_t, WireReport>>& reports) {
    if (reports.empty()) return;
    const uint64_t now = device_.Clock().NowMs();
    // Every time is checked before any report is added, so a throw leaves the schedule untouched.
    // A time equal to now passes.
    for (const auto& entry : reports)
        if (entry.first < now) throw std::invalid_argument("a mouse report cannot be scheduled in the past");
    EnsureThread();
    auto lock = device_.Sched().Lock();
    for (const auto& [time, report] : reports) schedule_.Add(time, report);
    // The waiting thread tests this counter, so Wake without the change would send it back to
    // sleep on its old deadline.
    ++generation_;
    device_.Sched().Wake(this);
}

uint64_t BluetoothMouse::ScheduleNow(const WireReport& report) {
    EnsureThread();
    auto lock = device_.Sched().Lock();
    // The clock is read under the same lock as the insertion, and the report is due at once
    // because Run accepts times up to and including now.
    const uint64_t now = device_.Clock().NowMs();
    schedule_.Add(now, report);
    ++generation_;
    device_.Sched().Wake(this);
    return now;
}

void BluetoothMouse::ClearSchedule() {
    auto lock = device_.Sched().Lock();
    // Reports that Run has already moved to its own list are still delivered.
    schedule_.Clear();
    ++generation_;
    device_.Sched().Wake(this);
}

size_t BluetoothMouse::Pending() const {
    auto lock = device_.Sched().Lock();
    return schedule_.Size();
}

// The thread exists only once something was scheduled, so a device that never uses the
// mouse runs exactly as one without it.
void BluetoothMouse::EnsureThread() {
    // Held across both the test and the creation, so two first callers cannot start two threads.
    // After a failure thread_ stays null and the next call tries again.
    std::lock_guard lock(mutex_);
    if (thread_) return;
    uint32_t error = 0;
    thread_ = device_.Processes().CreateThread(
        device_.Processes().KernelProcess(), [this] { return Run(); }, false, &error);
    if (!thread_) throw std::runtime_error("the mouse's thread could not be created");
}

uint32_t BluetoothMouse::Run() {
    Scheduler& sched = device_.Sched();
    Thread& self = Self();
    std::vector<WireReport> due;
    for (;;) {
        due.clear();
        {
            auto lock = sched.Lock();
            for (;;) {
                const uint64_t now = device_.Clock().NowMs();
                if (!schedule_.Empty() && schedule_.NextTime() <= now) {
                    schedule_.TakeDue(now, &due);
                    break;
                }
                // Wake at the next report, or earlier when the schedule changes.
                const uint64_t seen = generation_;
                // With now at 1000 and the next report at 1008 the deadline is 1008; adding one
                // for 1004 changes generation_, and the next pass waits until 1004.
                const uint64_t deadline = schedule_.Empty() ? Scheduler::kForever : schedule_.NextTime();
                sched.WaitUntil(
                    lock, self, [&] { return generation_ != seen; }, deadline, {this});
            }
        }
        // Delivered after the scheduler's lock is released, since Deliver takes other locks, may
        // read the registry and posts messages.
        for (const WireReport& report : due) Deliver(report);
    }
}

void BluetoothMouse::Deliver(const WireReport& report) {
    // Conditions are judged at delivery, not when scheduling: a report queued while the radio was
    // off goes through if it is on by now.
    std::string reason = LinkDownReason();
    uint32_t window = 0;
    if (reason.empty()) reason = hid_.Target(&window);
    // The report is traced before it is posted, so it always comes before what the program
    // does with it, and two runs give the same trace.
    if (reason.empty()) {
        device_.TraceLog().Record("mouse_report",
                                  {{"wparam", report.wParam}, {"lparam", report.lParam}, {"window", window}});
        // If the window disappears after Target has checked it, the report leaves both a
        // mouse_report and a mouse_report_dropped entry.
        reason = hid_.Post(report, window);
    }
    if (!reason.empty())
        device_.TraceLog().Record("mouse_report_dropped",
                                  {{"wparam", report.wParam}, {"lparam", report.lParam}, {"reason", reason}});
}

}  // namespace ce
