/*
 * Runs a person's session with the device on two threads: the calling thread runs the window, a
 * second one runs the Runner, and a LiveBridge carries input and pictures between them. The
 * scenario is first cut down to its set-up steps, which the Runner carries out before LiveDevice
 * takes the session over. The window is opened before the device thread starts, so a missing
 * display or a malformed scenario ends the call before anything boots. The outcome is read only
 * after the device thread has been joined.
 */
#include "tools/handheld/live.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "tools/handheld/live_bridge.h"
#include "tools/handheld/live_device.h"
#include "tools/handheld/live_window.h"
#include "tools/handheld/runner.h"
#include "tools/handheld/scenario.h"

namespace handheld {

namespace {

constexpr int kFailed = 1;
constexpr int kMalformed = 2;

// Scenario source in the same language as a file. After the C++ escapes the parser sees single
// backslashes and a quoted path; the quotes keep the blank in "Program Files" from splitting it
// into two words.
constexpr const char* kFreshInstall =
    "boot\n"
    "start \"\\Program Files\\Wanderpad\\TarnbitTray.exe\"\n";

// Decides where SetUp cuts the scenario. A step kind that isn't listed here doesn't end the
// set-up, so a new kind of hand input has to be added to this list.
bool Interactive(const Step& s) {
    return s.As<step::MouseMove>() || s.As<step::MouseButton>() || s.As<step::MouseClick>() ||
           s.As<step::MouseWheel>() || s.As<step::MouseRaw>() || s.As<step::Tap>() || s.As<step::TapWindow>() ||
           s.As<step::Drag>() || s.As<step::Key>();
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set.
        if (value && *value) return true;
    }
    return false;
}

// The scenario's set-up: its lines before the first mouse, stylus or key step, booted. Its
// expectations stay out: on real time a scenario's times and counts no longer hold.
std::optional<Scenario> SetUp(const std::filesystem::path& file, std::string* error) {
    auto scenario = file.empty() ? ParseScenarioText(kFreshInstall, "(fresh install)", error)
                                 : ParseScenarioFile(file, error);
    if (!scenario) return std::nullopt;
    auto first = std::find_if(scenario->steps.begin(), scenario->steps.end(), Interactive);
    // Everything from the first such step goes, including later steps of other kinds: boot, start,
    // tap, wait becomes boot, start. With no such step, first is the end and the whole list stays.
    scenario->steps.erase(first, scenario->steps.end());
    std::erase_if(scenario->steps, [](const Step& s) { return s.IsExpectation(); });
    // The boot step is looked up again because the erasures shift positions: with one expectation
    // dropped ahead of it, a boot at index 2 is now at index 1. If the cut removed it, the index
    // has to be empty rather than stale.
    auto boot = std::find_if(scenario->steps.begin(), scenario->steps.end(),
                             [](const Step& s) { return s.As<step::Boot>() != nullptr; });
    scenario->boot.reset();
    if (boot != scenario->steps.end()) scenario->boot = static_cast<size_t>(boot - scenario->steps.begin());
    if (!scenario->boot) {
        Step boot;
        boot.line = scenario->steps.empty() ? 1 : scenario->steps.back().line + 1;
        boot.source = "boot";
        boot.action = step::Boot{};
        // Taken before the push, the size is the index the new step will have.
        scenario->boot = scenario->steps.size();
        scenario->steps.push_back(boot);
    }
    return scenario;
}

}  // namespace

int RunLive(const LiveOptions& options) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "handheld: live needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set\n");
        return kMalformed;
    }
    std::string error;
    auto scenario = SetUp(options.scenario, &error);
    if (!scenario) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kMalformed;
    }
    // The window is sized before a device exists to ask, so the size comes from the scenario; if
    // several screen steps remain, the last one wins.
    int width = 240, height = 320;
    for (const Step& s : scenario->steps)
        if (auto* screen = s.As<step::Screen>()) {
            width = screen->width;
            height = screen->height;
        }
    auto window = LiveWindow::Open(width, height, options.scale, &error);
    if (!window) {
        std::fprintf(stderr, "handheld: cannot open the live window: %s\n", error.c_str());
        return kMalformed;
    }

    // The callbacks and the device thread hold references to these locals, so they have to outlive
    // the join below.
    LiveBridge bridge;
    RunResult result;
    bool liveFailed = false;
    RunOptions run;
    // Resolved against the current folder now, so a later change of working folder can't redirect
    // them.
    run.out = std::filesystem::absolute(options.out);
    run.image = std::filesystem::absolute(options.image);
    run.quiet = options.quiet;
    run.realTime = true;
    run.stopRequested = [&] { return bridge.StopRequested(); };  // the window closed during the set-up
    run.takeOver = [&](ce::probe::DeviceSession& session) {
        if (!options.quiet) std::printf("handheld: the device is yours; close the window to end\n");
        std::fflush(stdout);
        // Catching here keeps the exception from unwinding through the Runner and out of the
        // thread function, which would terminate the program. The flag carries the failure to the
        // exit status instead.
        try {
            LiveDevice(bridge, run.out, options.quiet).Run(session);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "handheld: the live device stopped: %s\n", e.what());
            liveFailed = true;
        }
    };
    std::thread device([&] {
        Runner runner(*scenario, run);
        result = runner.Run();
        // Starting from the last published status keeps its other fields, since Publish replaces
        // the whole record. It comes after Run has returned, because ended tells the window that
        // the output is written.
        LiveStatus ended = bridge.Status();
        ended.ended = true;
        bridge.Publish(ended);
    });
    window->Run(bridge);
    // The join makes result and liveFailed, both set without a lock, ready to read on this thread.
    device.join();
    window.reset();
    if (liveFailed) return kFailed;
    if (result.error) {
        std::printf("handheld: the set-up stopped early\n");
        return kFailed;
    }
    return 0;
}

}  // namespace handheld
