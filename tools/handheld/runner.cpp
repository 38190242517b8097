#include "tools/handheld/runner.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "platform/bluetooth/bluetooth_probe.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/probe/probe.h"
#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"
#include "tools/handheld/device_folder.h"
#include "tools/handheld/expectations.h"
#include "tools/handheld/facilities.h"
#include "tools/handheld/output.h"
#include "tools/handheld/storage.h"

namespace handheld {

namespace bt = ce::probe::bt;

namespace {

constexpr uint64_t kReportGapMs = 8;                     // the mouse's fastest pace
constexpr uint64_t kDragStepMs = 20;                     // a stylus drag samples the panel this often
constexpr uint64_t kKeyTapMs = 50;                       // a key tap holds the key this long
constexpr auto kSettleLimit = std::chrono::seconds(60);  // real time

std::string Utf8(const std::u16string& s) {
    return ce::Utf16ToUtf8(s);
}

// The normalised absolute coordinate that lands on pixel `p` of a side of `size` pixels.
DWORD Absolute(int64_t p, int size) {
    return static_cast<DWORD>((p * 65536 + size - 1) / size);
}

// Every device thread but this one has come to a wait: what the last step set off has run
// as far as it can without device time passing. Virtual time does not move meanwhile.
bool Settle(ce::Device& device) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        {
            auto lock = device.Sched().Lock();
            if (device.Sched().Running() <= 1) return true;
        }
        if (std::chrono::steady_clock::now() - start > kSettleLimit) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

}  // namespace

Runner::Runner(const Scenario& scenario, RunOptions options)
    : scenario_(scenario), options_(std::move(options)) {}

Runner::~Runner() {
    device_.reset();
    offlineStore_.reset();
    offlineHive_.reset();
}

void Runner::Say(const std::string& text) const {
    if (!options_.quiet) std::printf("handheld: %s\n", text.c_str());
}

void Runner::Complain(const Step& step, const std::string& what, const char* prefix) const {
    std::fflush(stdout);
    std::fprintf(stderr, "%s%s:%d: %s\n    %s\n", prefix, scenario_.file.string().c_str(), step.line,
                 what.c_str(), step.source.c_str());
}

RunResult Runner::Run() {
    for (const Step& s : scenario_.steps) {
        if (s.verb == Verb::Screen) {
            width_ = static_cast<int>(s.numbers[0]);
            height_ = static_cast<int>(s.numbers[1]);
        } else if (s.verb == Verb::DeviceFresh) {
            fresh_ = true;
        } else if (s.verb == Verb::DeviceKept) {
            fresh_ = false;
            folder_ = s.path.is_absolute() ? s.path : options_.out / s.path;
        }
    }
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
    for (const Step& step : scenario_.steps) {
        std::string why;
        try {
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
    Finish();
    return result_;
}

std::string Runner::Execute(const Step& step) {
    switch (step.verb) {
        case Verb::Screen:
        case Verb::DeviceFresh:
        case Verb::DeviceKept:
            return "";  // taken before the run
        case Verb::Boot:
            return Boot();
        default:
            break;
    }
    if (step.verb >= Verb::ExpectEvent) {
        ++result_.checked;
        std::string why = Expect(step);
        if (device_ && !Settle(*device_)) return "the device did not come to rest";
        if (!why.empty()) {
            ++result_.failed;
            Complain(step, why, "FAIL ");
        }
        return "";
    }
    std::string why = device_ ? Online(step) : Offline(step);
    if (why.empty() && device_ && !Settle(*device_)) why = "the device did not come to rest within a minute";
    return why;
}

std::string Runner::Boot() {
    offlineStore_.reset();  // the device opens the folder itself
    offlineHive_.reset();
    ce::DeviceConfig config;
    config.folder = folder_;
    config.clock = ce::ClockMode::Virtual;
    config.screenWidth = width_;
    config.screenHeight = height_;
    device_ = std::make_unique<ce::Device>(config);
    if (!Settle(*device_)) return "the device did not come to rest after booting";
    Say("booted a " + std::to_string(width_) + "x" + std::to_string(height_) + " device in " +
        folder_.string());
    return "";
}

std::string Runner::Offline(const Step& step) {
    if (!offlineHive_) offlineHive_ = std::make_unique<ce::Hive>(folder_ / "registry.db");
    if (!offlineStore_) offlineStore_ = std::make_unique<ce::ObjectStore>(folder_);
    return ApplyStorageStep(step, *offlineHive_, *offlineStore_);
}

std::string Runner::Online(const Step& step) {
    ce::Device& d = *device_;
    switch (step.verb) {
        case Verb::RegImport:
        case Verb::RegSet:
        case Verb::RegDelete:
        case Verb::FilePut:
        case Verb::FileRemove:
            return ApplyStorageStep(step, d.Registry(), d.Store());
        case Verb::Start: {
            uint32_t error = 0;
            uint32_t pid = ce::probe::StartProgram(step.devicePath, ce::Utf8ToUtf16(step.text), &error);
            if (!pid) return "cannot start " + Utf8(step.devicePath) + ": error " + std::to_string(error);
            return "";
        }
        case Verb::Radio:
            bt::SetRadioMode(static_cast<uint32_t>(step.numbers[0]));
            return "";
        case Verb::RadioFail:
            bt::FailSwitchOn(static_cast<int>(step.numbers[0]));
            return "";
        case Verb::Fail:
            if (step.numbers[0] == 0)
                d.Faults().Clear(step.label);
            else
                d.Faults().FailNext(step.label, static_cast<int>(step.numbers[0]));
            return "";
        case Verb::TapWindow: {
            std::string why;
            auto centre = WindowCentre(step, &why);
            if (!centre) return why;
            Step tap = step;
            tap.verb = Verb::Tap;
            tap.numbers = {centre->x, centre->y, step.numbers[0]};
            return Online(tap);
        }
        case Verb::Tap: {
            DWORD x = Absolute(step.numbers[0], GetSystemMetrics(SM_CXSCREEN));
            DWORD y = Absolute(step.numbers[1], GetSystemMetrics(SM_CYSCREEN));
            if (step.numbers[0] >= GetSystemMetrics(SM_CXSCREEN) ||
                step.numbers[1] >= GetSystemMetrics(SM_CYSCREEN))
                return "the point is off the screen";
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, x, y, 0, 0);
            if (!Settle(d)) return "the device did not come to rest";
            ce::probe::RunFor(static_cast<uint64_t>(step.numbers[2]));
            if (!Settle(d)) return "the device did not come to rest";
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, x, y, 0, 0);
            return "";
        }
        case Verb::Drag: {
            int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
            for (size_t i = 0; i < 4; ++i)
                if (step.numbers[i] >= (i % 2 ? h : w)) return "the drag leaves the screen";
            int64_t steps = std::max<int64_t>(1, step.numbers[4] / static_cast<int64_t>(kDragStepMs));
            auto at = [&](int64_t i, size_t axis) {
                return step.numbers[axis] + (step.numbers[axis + 2] - step.numbers[axis]) * i / steps;
            };
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Absolute(at(0, 0), w),
                        Absolute(at(0, 1), h), 0, 0);
            for (int64_t i = 1; i <= steps; ++i) {
                if (!Settle(d)) return "the device did not come to rest";
                ce::probe::RunFor(static_cast<uint64_t>(step.numbers[4]) / static_cast<uint64_t>(steps));
                if (!Settle(d)) return "the device did not come to rest";
                mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, Absolute(at(i, 0), w),
                            Absolute(at(i, 1), h), 0, 0);
            }
            if (!Settle(d)) return "the device did not come to rest";
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, Absolute(at(steps, 0), w),
                        Absolute(at(steps, 1), h), 0, 0);
            return "";
        }
        case Verb::Key: {
            BYTE vk = static_cast<BYTE>(step.numbers[0]);
            int64_t action = step.numbers[1];
            if (action != 1) keybd_event(vk, 0, 0, 0);
            if (action == 2) {
                if (!Settle(d)) return "the device did not come to rest";
                ce::probe::RunFor(kKeyTapMs);
                if (!Settle(d)) return "the device did not come to rest";
            }
            if (action != 0) keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
            return "";
        }
        case Verb::Wait:
            ce::probe::RunFor(static_cast<uint64_t>(step.numbers[0]));
            return "";
        case Verb::Answer:
            return QueueMessageBoxAnswer(static_cast<int>(step.numbers[0]));
        case Verb::Screenshot: {
            std::string why = SaveScreenshot(options_.out / step.label);
            if (why.empty()) Say("screenshot " + (options_.out / step.label).string());
            return why;
        }
        default:
            return Mouse(step);
    }
}

std::string Runner::Mouse(const Step& step) {
    const uint64_t now = ce::probe::Now();
    const uint64_t start = std::max(now, mouseFree_);
    const auto at = bt::At::Time(start);
    const auto& n = step.numbers;
    uint64_t last = start;
    // A report repeated at a rate for a duration: max(1, duration × rate / 1000) of them.
    auto repeated = [&](const std::function<void(uint64_t)>& send) {
        uint64_t count = std::max<uint64_t>(1, static_cast<uint64_t>(n.end()[-2] * n.end()[-1] / 1000));
        for (uint64_t i = 0; i < count; ++i) {
            last = start + i * 1000 / static_cast<uint64_t>(n.end()[-1]);
            send(last);
        }
    };
    switch (step.verb) {
        case Verb::MousePair:
            bt::PairMouse();
            return "";
        case Verb::MouseUnpair:
            if (!bt::UnpairMouse()) return "the mouse is not paired";
            return "";
        case Verb::MouseConnect:
            bt::ConnectMouse();
            return "";
        case Verb::MouseDisconnect:
            bt::DisconnectMouse();
            return "";
        case Verb::MouseMove:
            last = n[2] == 0 ? bt::Move(at, static_cast<int>(n[0]), static_cast<int>(n[1]))
                             : bt::MoveAtRate(at, static_cast<int>(n[0]), static_cast<int>(n[1]),
                                              static_cast<uint32_t>(n[2]), static_cast<uint32_t>(n[3]));
            break;
        case Verb::MouseButton:
            last = bt::Button(at, static_cast<ce::MouseButton>(n[0]), n[1] != 0);
            break;
        case Verb::MouseClick:
            last = bt::Click(at, static_cast<ce::MouseButton>(n[0]), static_cast<uint32_t>(n[1]));
            break;
        case Verb::MouseWheel:
            if (n[1] == 0)
                last = bt::Wheel(at, static_cast<int>(n[0]));
            else
                repeated([&](uint64_t t) { bt::Wheel(bt::At::Time(t), static_cast<int>(n[0])); });
            break;
        case Verb::MouseRaw:
            if (n[2] == 0)
                last = bt::Raw(at, static_cast<uint32_t>(n[0]), static_cast<uint32_t>(n[1]));
            else
                repeated([&](uint64_t t) {
                    bt::Raw(bt::At::Time(t), static_cast<uint32_t>(n[0]), static_cast<uint32_t>(n[1]));
                });
            break;
        default:
            return "this command is not known to the runner";
    }
    mouseFree_ = last + kReportGapMs;
    return "";
}

std::string Runner::Expect(const Step& step) {
    if (!device_) {
        if (!offlineHive_) offlineHive_ = std::make_unique<ce::Hive>(folder_ / "registry.db");
        if (!offlineStore_) offlineStore_ = std::make_unique<ce::ObjectStore>(folder_);
        return CheckStorage(step, *offlineHive_, *offlineStore_);
    }
    switch (step.verb) {
        case Verb::ExpectEvent:
        case Verb::ExpectNoEvent:
        case Verb::ExpectEventCount:
            return CheckTrace(step, device_->TraceLog().Events(), cursor_);
        case Verb::ExpectWindow:
            return CheckWindow(step);
        case Verb::ExpectProcess:
            return CheckProcess(step);
        case Verb::ExpectPixel:
            return CheckPixel(static_cast<int>(step.numbers[0]), static_cast<int>(step.numbers[1]),
                              static_cast<uint32_t>(step.numbers[2]));
        default:
            return CheckStorage(step, device_->Registry(), device_->Store());
    }
}

void Runner::Finish() {
    std::string trace = device_ ? device_->TraceLog().ToJsonLines() : std::string();
    if (!trace.empty() && trace.back() != '\n') trace += '\n';  // every line ends, the last too
    std::optional<std::string> log;
    if (device_) log = device_->Store().ReadAll(u"\\tarnbit.txt");
    device_.reset();  // shuts the device down: every process ends
    offlineStore_.reset();
    offlineHive_.reset();
    if (std::string why = WriteOutput(options_.out, trace, log); !why.empty()) {
        std::fprintf(stderr, "handheld: %s\n", why.c_str());
        result_.error = true;
    }
    Say("trace in " + (options_.out / "trace.jsonl").string() +
        (log ? "; the program's log in " + (options_.out / "tarnbit.txt").string() : ""));
}

}  // namespace handheld
