/*
 * Carries out the steps of a scenario on a simulated device and tallies the expectations that
 * fail. Run takes the screen size and folder from the steps before anything starts, then hands the
 * steps in order to Execute, which picks a Do overload by the step's type and lets a booted device
 * settle. Registry and file steps go through offline_ until Boot drops it and creates device_ and
 * storage_. A step that cannot be carried out ends the run, while a failed expectation is counted
 * and the run goes on. Finish closes the trace, fetches the log and shuts the device down.
 */
#include "tools/handheld/runner.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "platform/probe/bluetooth_probe.h"
#include "platform/probe/device_session.h"
#include "platform/probe/keyboard_probe.h"
#include "platform/probe/probe.h"
#include "platform/probe/storage_probe.h"
#include "tools/handheld/device_folder.h"
#include "tools/handheld/expectations.h"
#include "tools/handheld/facilities.h"
#include "tools/handheld/output.h"
#include "tools/handheld/storage.h"

namespace handheld {

namespace bt = ce::probe::bt;

namespace {

constexpr uint64_t kReportGapMs = 8;                             // the mouse's fastest pace
constexpr uint64_t kDragStepMs = 20;                             // a stylus drag samples the panel this often
constexpr uint64_t kKeyTapMs = 50;                               // a key tap holds the key this long
constexpr auto kSettleLimit = std::chrono::milliseconds(60000);  // real time

std::string Utf8(const std::u16string& s) {
    return ce::Utf16ToUtf8(s);
}

// The normalised absolute coordinate that lands on pixel `p` of a side of `size` pixels.
DWORD Absolute(int64_t p, int size) {
    // Rounds up, so that scaling back down lands on the same pixel. Pixel 1 of 240 gives (65536 +
    // 239) / 240 = 274, and 274 * 240 / 65536 is 1 again, where the truncated 273 would fall back
    // to pixel 0. The 64-bit `p` keeps the product from overflowing.
    return static_cast<DWORD>((p * 65536 + size - 1) / size);
}

}  // namespace

// The scenario is held by reference, so it must outlive the runner; the options are the runner's
// own.
Runner::Runner(const Scenario& scenario, RunOptions options)
    : scenario_(scenario), options_(std::move(options)) {}

// The device's trace listener writes to trace_, which is declared after device_ and so would be
// destroyed before it. Ending the device here keeps trace_ alive until the listener can no longer
// be called. After Finish the pointers are already empty and this does nothing.
Runner::~Runner() {
    storage_.reset();
    device_.reset();
    offline_.reset();
}

void Runner::Say(const std::string& text) const {
    if (options_.quiet) return;
    std::printf("handheld: %s\n", text.c_str());
    std::fflush(stdout);  // whoever watches a live run reads it as it happens
}

// Flushing stdout first keeps the progress lines ahead of the complaint when both streams go to
// the same place.
void Runner::Complain(const Step& step, const std::string& what, const char* prefix) const {
    std::fflush(stdout);
    std::fprintf(stderr, "%s%s:%d: %s\n    %s\n", prefix, scenario_.file.string().c_str(), step.line,
                 what.c_str(), step.source.c_str());
}

// Faults while preparing return at once, without Finish, since no step has run yet. Once the steps
// begin, Finish runs however the loop ended, so the output is written after an error or a stop
// too.
RunResult Runner::Run() {
    // These steps take effect here, before the folder is prepared; their Do overloads are empty.
    // When several set the same thing, the last one wins.
    for (const Step& s : scenario_.steps) {
        if (auto* screen = s.As<step::Screen>()) {
            width_ = screen->width;
            height_ = screen->height;
        } else if (s.As<step::DeviceFresh>()) {
            fresh_ = true;
        } else if (auto* kept = s.As<step::DeviceKept>()) {
            fresh_ = false;
            folder_ = kept->folder.is_absolute() ? kept->folder : options_.out / kept->folder;
        }
    }
    // Also the case when the scenario names no device folder, as fresh_ starts out true. A folder
    // noted by an earlier `DeviceKept` step is replaced if a `DeviceFresh` step follows it.
    if (fresh_) folder_ = options_.out / "device";
    if (std::string why = PrepareOutput(options_.out); !why.empty()) {
        std::fprintf(stderr, "handheld: %s\n", why.c_str());
        result_.error = true;
        return result_;
    }
    if (std::string why = PrepareDeviceFolder(options_.image, folder_, fresh_); !why.empty()) {
        std::fprintf(stderr, "handheld: %s\n", why.c_str());
        result_.error = true;
        return result_;
    }
    if (std::string why = trace_.Open(options_.out / "trace.jsonl", options_.realTime); !why.empty()) {
        std::fprintf(stderr, "handheld: %s\n", why.c_str());
        result_.error = true;
        return result_;
    }
    for (const Step& step : scenario_.steps) {
        if (options_.stopRequested && options_.stopRequested()) break;
        std::string why;
        try {
            // An exception from a step becomes its reason for failing, so the run still reaches
            // Finish. This holds for expectations too: one that throws is an error, not a failed
            // check.
            why = Execute(step);
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!why.empty()) {
            Complain(step, why);
            result_.error = true;
            break;
        }
    }
    // Failed expectations do not prevent the hand-over, nor does a requested stop; an error or a
    // scenario that never booted does.
    if (options_.takeOver && device_ && !result_.error) options_.takeOver(*device_);
    Finish();
    return result_;
}

// Needs a booted device, so code that may run before the boot tests device_ first.
bool Runner::Settle() {
    return device_->Settle(kSettleLimit);
}

std::string Runner::Execute(const Step& step) {
    // These skip the settling below: the first three do nothing by now, and Boot settles the
    // device itself.
    if (step.As<step::Screen>() || step.As<step::DeviceFresh>() || step.As<step::DeviceKept>() ||
        step.As<step::Boot>())
        return std::visit([&](const auto& a) { return Do(a); }, step.action);
    if (step.IsExpectation()) {
        ++result_.checked;
        // The check comes before the settling, so it sees the device as the previous step left it.
        std::string why = std::visit([&](const auto& a) { return Do(a); }, step.action);
        if (device_ && !Settle()) return "the device did not come to rest";
        if (!why.empty()) {
            ++result_.failed;
            Complain(step, why, "FAIL ");
        }
        // A failed expectation has been reported and counted by now; the empty result keeps Run
        // from treating it as an error and stopping.
        return "";
    }
    std::string why = std::visit([&](const auto& a) { return Do(a); }, step.action);
    if (why.empty() && device_ && !Settle()) why = "the device did not come to rest within a minute";
    return why;
}

// From here on device_ is set, which is what switches the registry and file steps and checks over
// to the running device. If the device does not settle, device_ stays set and Finish still
// collects its log and shuts it down.
std::string Runner::Boot() {
    offline_.reset();  // the device opens the folder itself
    ce::probe::BootOptions boot;
    boot.folder = folder_;
    boot.virtualClock = !options_.realTime;
    boot.screenWidth = width_;
    boot.screenHeight = height_;
    boot.traceListener = [this](const ce::TraceEvent& e) { trace_.Append(e); };
    boot.keepTrace = false;  // the expectations read trace.jsonl
    device_ = std::make_unique<ce::probe::DeviceSession>(boot);
    storage_ = ce::probe::Storage::OfDevice();
    if (!Settle()) return "the device did not come to rest after booting";
    Say("booted a " + std::to_string(width_) + "x" + std::to_string(height_) + " device in " +
        folder_.string());
    return "";
}

// Opened at the first use and kept for the later steps before the boot. Run has settled folder_ by
// then.
ce::probe::Storage& Runner::OfflineStorage() {
    if (!offline_) offline_ = ce::probe::Storage::OpenFolder(folder_);
    return *offline_;
}

template <class S>
std::string Runner::Store(const S& s) {
    if (device_) return Apply(s, *storage_);
    return Apply(s, OfflineStorage());
}

std::string Runner::Do(const step::RegImport& s) {
    return Store(s);
}
std::string Runner::Do(const step::RegSet& s) {
    return Store(s);
}
std::string Runner::Do(const step::RegDelete& s) {
    return Store(s);
}
std::string Runner::Do(const step::FilePut& s) {
    return Store(s);
}
std::string Runner::Do(const step::FileRemove& s) {
    return Store(s);
}

std::string Runner::Do(const step::Start& s) {
    uint32_t error = 0;
    uint32_t pid = ce::probe::StartProgram(s.program, ce::Utf8ToUtf16(s.commandLine), &error);
    if (!pid) return "cannot start " + Utf8(s.program) + ": error " + std::to_string(error);
    return "";
}

std::string Runner::Do(const step::Radio& s) {
    bt::SetRadioMode(s.mode);
    return "";
}

std::string Runner::Do(const step::RadioFail& s) {
    bt::FailSwitchOn(s.count);
    return "";
}

std::string Runner::Do(const step::Fail& s) {
    // Zero clears the fault; other counts, including -1 for every call, are passed on.
    if (s.count == 0)
        device_->ClearFault(s.fault);
    else
        device_->FailNext(s.fault, s.count);
    return "";
}

std::string Runner::Do(const step::Tap& s) {
    DWORD x = Absolute(s.x, GetSystemMetrics(SM_CXSCREEN));
    DWORD y = Absolute(s.y, GetSystemMetrics(SM_CYSCREEN));
    if (s.x >= GetSystemMetrics(SM_CXSCREEN) || s.y >= GetSystemMetrics(SM_CYSCREEN))
        return "the point is off the screen";
    // The press is handled before the hold time starts, and whatever the hold sets off is handled
    // before the release. Execute settles the device after the release.
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, x, y, 0, 0);
    if (!Settle()) return "the device did not come to rest";
    ce::probe::RunFor(static_cast<uint64_t>(s.holdMs));
    if (!Settle()) return "the device did not come to rest";
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, x, y, 0, 0);
    return "";
}

std::string Runner::Do(const step::TapWindow& s) {
    std::string why;
    auto centre = WindowCentre(s.selector, &why);
    if (!centre) return why;
    return Do(step::Tap{static_cast<int>(centre->x), static_cast<int>(centre->y), s.holdMs});
}

std::string Runner::Do(const step::Drag& s) {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const int64_t from[2] = {s.x0, s.y0}, to[2] = {s.x1, s.y1};
    for (size_t axis = 0; axis < 2; ++axis)
        if (from[axis] >= (axis ? h : w) || to[axis] >= (axis ? h : w)) return "the drag leaves the screen";
    // A sample about every 20 ms, and at least one: 200 ms gives 10 steps of 20 ms, 50 ms gives 2
    // of 25 ms, and 10 ms gives 1 of 10 ms.
    int64_t steps = std::max<int64_t>(1, s.durationMs / static_cast<int64_t>(kDragStepMs));
    // Works from the start point each time, so rounding does not add up and step `steps` lands
    // exactly on the end. From 10 to 35 in 10 steps, step 3 is at 10 + 75 / 10 = 17.
    auto at = [&](int64_t i, size_t axis) { return from[axis] + (to[axis] - from[axis]) * i / steps; };
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Absolute(at(0, 0), w),
                Absolute(at(0, 1), h), 0, 0);
    for (int64_t i = 1; i <= steps; ++i) {
        if (!Settle()) return "the device did not come to rest";
        ce::probe::RunFor(static_cast<uint64_t>(s.durationMs) / static_cast<uint64_t>(steps));
        if (!Settle()) return "the device did not come to rest";
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, Absolute(at(i, 0), w), Absolute(at(i, 1), h), 0,
                    0);
    }
    if (!Settle()) return "the device did not come to rest";
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, Absolute(at(steps, 0), w),
                Absolute(at(steps, 1), h), 0, 0);
    return "";
}

std::string Runner::Do(const step::Key& s) {
    BYTE vk = static_cast<BYTE>(s.vk);
    using Action = step::Key::Action;
    // Press sends just the key down and Release just the key up; Tap sends both, with the hold
    // between them.
    if (s.action != Action::Release) keybd_event(vk, 0, 0, 0);
    if (s.action == Action::Tap) {
        if (!Settle()) return "the device did not come to rest";
        ce::probe::RunFor(kKeyTapMs);
        if (!Settle()) return "the device did not come to rest";
    }
    if (s.action != Action::Press) keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    return "";
}

// Each character goes in through the key that types it (with Shift when it needs it), or as
// the input panel sends it when no key does; the device handles each before the next.
std::string Runner::Do(const step::Type& s) {
    for (char16_t c : s.text) {
        if (auto key = ce::probe::KeyFor(c)) {
            // Shift stays down through the whole tap, including its hold, so the key is handled as
            // shifted.
            if (key->shift) keybd_event(VK_SHIFT, 0, 0, 0);
            std::string why = Do(step::Key{key->vk, step::Key::Action::Tap});
            if (!why.empty()) return why;
            if (key->shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        } else if (!ce::probe::SendCharacter(c)) {
            return "no window is in front to type into";
        }
        if (!Settle()) return "the device did not come to rest";
    }
    return "";
}

std::string Runner::Do(const step::Wait& s) {
    if (!options_.stopRequested) {
        ce::probe::RunFor(static_cast<uint64_t>(s.ms));
        return "";
    }
    constexpr uint64_t kSliceMs = 20;  // how soon a stop is seen
    // Waits in slices so that a stop is noticed on the way, with the last slice cut to what
    // remains: 50 ms runs as 20, 20 and 10.
    for (uint64_t end = ce::probe::Now() + static_cast<uint64_t>(s.ms);
         ce::probe::Now() < end && !options_.stopRequested();)
        ce::probe::RunFor(std::min(kSliceMs, end - ce::probe::Now()));
    return "";
}

std::string Runner::Do(const step::Answer& s) {
    return QueueMessageBoxAnswer(s.button);
}

std::string Runner::Do(const step::Screenshot& s) {
    std::string why = SaveScreenshot(options_.out / s.file);
    if (why.empty()) Say("screenshot " + (options_.out / s.file).string());
    return why;
}

std::string Runner::Do(const step::MousePair&) {
    bt::PairMouse();
    return "";
}

std::string Runner::Do(const step::MouseUnpair&) {
    if (!bt::UnpairMouse()) return "the mouse is not paired";
    return "";
}

std::string Runner::Do(const step::MouseConnect&) {
    bt::ConnectMouse();
    return "";
}

std::string Runner::Do(const step::MouseDisconnect&) {
    bt::DisconnectMouse();
    return "";
}

// Keeps the reports of successive steps in order and apart even when device time has hardly moved.
// If the last report left at 1000, a step at 1003 starts at 1008 and one at 1050 starts at once.
uint64_t Runner::MouseStart() const {
    return std::max(ce::probe::Now(), mouseFree_);
}

void Runner::MouseSent(uint64_t last) {
    mouseFree_ = last + kReportGapMs;
}

namespace {

// A report repeated at a rate for a duration: max(1, duration × rate / 1000) of them, from
// `start`; the time of the last.
uint64_t Repeated(uint64_t start, const Repeat& r, const std::function<void(uint64_t)>& send) {
    uint64_t count = std::max<uint64_t>(1, static_cast<uint64_t>(r.durationMs * r.rate / 1000));
    uint64_t last = start;
    for (uint64_t i = 0; i < count; ++i) {
        // Each time is worked out from the start rather than by adding a rounded gap, so the rate
        // does not drift: at 300 a second the offsets are 0, 3, 6, 10. The rate must not be zero.
        // For 100 ms at 125 a second there are 12 reports, the last 88 ms after the start.
        last = start + i * 1000 / static_cast<uint64_t>(r.rate);
        send(last);
    }
    return last;
}

}  // namespace

std::string Runner::Do(const step::MouseMove& s) {
    const uint64_t start = MouseStart();
    const auto at = bt::At::Time(start);
    // With a duration the whole motion goes to MoveAtRate in one call, not through Repeated, which
    // would send the full dx and dy again with every report.
    MouseSent(s.repeat.durationMs == 0
                  ? bt::Move(at, s.dx, s.dy)
                  : bt::MoveAtRate(at, s.dx, s.dy, static_cast<uint32_t>(s.repeat.durationMs),
                                   static_cast<uint32_t>(s.repeat.rate)));
    return "";
}

std::string Runner::Do(const step::MouseButton& s) {
    MouseSent(bt::Button(bt::At::Time(MouseStart()), static_cast<ce::MouseButton>(s.button), s.pressed));
    return "";
}

std::string Runner::Do(const step::MouseClick& s) {
    MouseSent(bt::Click(bt::At::Time(MouseStart()), static_cast<ce::MouseButton>(s.button),
                        static_cast<uint32_t>(s.holdMs)));
    return "";
}

std::string Runner::Do(const step::MouseWheel& s) {
    const uint64_t start = MouseStart();
    if (s.repeat.durationMs == 0)
        MouseSent(bt::Wheel(bt::At::Time(start), s.notches));
    else
        MouseSent(Repeated(start, s.repeat, [&](uint64_t t) { bt::Wheel(bt::At::Time(t), s.notches); }));
    return "";
}

std::string Runner::Do(const step::MouseRaw& s) {
    const uint64_t start = MouseStart();
    if (s.repeat.durationMs == 0)
        MouseSent(bt::Raw(bt::At::Time(start), s.wParam, s.lParam));
    else
        MouseSent(
            Repeated(start, s.repeat, [&](uint64_t t) { bt::Raw(bt::At::Time(t), s.wParam, s.lParam); }));
    return "";
}

// The three event checks share one cursor, so where an earlier match left it matters to the ones
// that follow.
std::string Runner::Do(const step::ExpectEvent& e) {
    return Check(e, trace_, cursor_);
}
std::string Runner::Do(const step::ExpectNoEvent& e) {
    return Check(e, trace_, cursor_);
}
std::string Runner::Do(const step::ExpectEventCount& e) {
    return Check(e, trace_, cursor_);
}
std::string Runner::Do(const step::ExpectWindow& e) {
    return Check(e);
}
std::string Runner::Do(const step::ExpectProcess& e) {
    return Check(e);
}
std::string Runner::Do(const step::ExpectFile& e) {
    // May come before the boot, when the folder itself is read.
    return Check(e, device_ ? *storage_ : OfflineStorage());
}
std::string Runner::Do(const step::ExpectRegistry& e) {
    return Check(e, device_ ? *storage_ : OfflineStorage());
}
std::string Runner::Do(const step::ExpectPixel& e) {
    return CheckPixel(e.x, e.y, e.rgb);
}

void Runner::Finish() {
    // The trace ends here: what the shutdown records is not part of the run.
    std::string why = trace_.Close();
    std::optional<std::string> log;
    // Read while the device still runs, because storage_ goes next. Without a boot there is no
    // log, and the closing message leaves it out.
    if (device_) log = storage_->ReadFile(u"\\tarnbit.txt");
    storage_.reset();
    device_.reset();  // shuts the device down: every process ends
    offline_.reset();
    // The first failure is the one reported: if closing the trace failed, the output is not
    // written.
    if (why.empty()) why = WriteOutput(options_.out, log);
    if (!why.empty()) {
        std::fprintf(stderr, "handheld: %s\n", why.c_str());
        result_.error = true;
    }
    Say("trace in " + (options_.out / "trace.jsonl").string() +
        (log ? "; the program's log in " + (options_.out / "tarnbit.txt").string() : ""));
}

}  // namespace handheld
