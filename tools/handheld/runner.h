// Runs a parsed scenario: prepares the device folder from the image, applies the steps
// that come before the boot to the folder itself, boots, drives the device step by step
// and checks every expectation as it comes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/handheld/scenario.h"
#include "tools/handheld/trace_file.h"

namespace ce::probe {
class DeviceSession;
class Storage;
}  // namespace ce::probe

namespace handheld {

struct RunOptions {
    std::filesystem::path out;    // trace.jsonl, screenshots, tarnbit.txt
    std::filesystem::path image;  // the default device: store/ and registry.reg
    bool quiet = false;           // only failures on stderr
    bool realTime = false;        // the device clock runs on real time (a person watches)
    // Runs on the device thread once every step is done, before the device shuts down and
    // the output is written (the live window hands the device to a person there).
    std::function<void(ce::probe::DeviceSession&)> takeOver;
    // Asked between steps and during waits: true ends the run there, as if the scenario ended.
    std::function<bool()> stopRequested;
};

struct RunResult {
    int failed = 0;      // expectations that did not hold
    int checked = 0;     // expectations checked
    bool error = false;  // a step could not be carried out; the run stopped there
};

// Where the trace cursor stands: `expect event` looks after the last event it matched.
struct TraceCursor {
    TracePlace next;
    uint64_t lastTime = 0;
};

class Runner {
public:
    Runner(const Scenario& scenario, RunOptions options);
    ~Runner();

    RunResult Run();

private:
    // Each returns "" when the step was carried out, else why not.
    std::string Execute(const Step& step);
    std::string PrepareFolder();
    std::string Boot();
    ce::probe::Storage& OfflineStorage();  // the folder's registry and files before the boot
    bool Settle();
    // Each command the runner carries out (expectations: "" when it holds, else what was seen).
    std::string Do(const step::Screen&) { return ""; }  // taken before the run
    std::string Do(const step::DeviceFresh&) { return ""; }
    std::string Do(const step::DeviceKept&) { return ""; }
    std::string Do(const step::Boot&) { return Boot(); }
    std::string Do(const step::RegImport& s);
    std::string Do(const step::RegSet& s);
    std::string Do(const step::RegDelete& s);
    std::string Do(const step::FilePut& s);
    std::string Do(const step::FileRemove& s);
    std::string Do(const step::Start& s);
    std::string Do(const step::Radio& s);
    std::string Do(const step::RadioFail& s);
    std::string Do(const step::Fail& s);
    std::string Do(const step::MousePair& s);
    std::string Do(const step::MouseUnpair& s);
    std::string Do(const step::MouseConnect& s);
    std::string Do(const step::MouseDisconnect& s);
    std::string Do(const step::MouseMove& s);
    std::string Do(const step::MouseButton& s);
    std::string Do(const step::MouseClick& s);
    std::string Do(const step::MouseWheel& s);
    std::string Do(const step::MouseRaw& s);
    std::string Do(const step::Tap& s);
    std::string Do(const step::TapWindow& s);
    std::string Do(const step::Drag& s);
    std::string Do(const step::Key& s);
    std::string Do(const step::Type& s);
    std::string Do(const step::Wait& s);
    std::string Do(const step::Answer& s);
    std::string Do(const step::Screenshot& s);
    std::string Do(const step::ExpectEvent& e);
    std::string Do(const step::ExpectNoEvent& e);
    std::string Do(const step::ExpectEventCount& e);
    std::string Do(const step::ExpectWindow& e);
    std::string Do(const step::ExpectProcess& e);
    std::string Do(const step::ExpectFile& e);
    std::string Do(const step::ExpectRegistry& e);
    std::string Do(const step::ExpectPixel& e);
    template <class S>
    std::string Store(const S& s);  // a registry or file step, on the device or on its folder
    // Where the next mouse report may leave; records the last report's time.
    uint64_t MouseStart() const;
    void MouseSent(uint64_t last);
    void Finish();
    void Say(const std::string& text) const;
    void Complain(const Step& step, const std::string& what, const char* prefix = "") const;

    const Scenario& scenario_;
    RunOptions options_;
    std::filesystem::path folder_;
    bool fresh_ = true;
    int width_ = 240, height_ = 320;
    std::unique_ptr<ce::probe::Storage> offline_;
    std::unique_ptr<ce::probe::DeviceSession> device_;
    std::unique_ptr<ce::probe::Storage> storage_;  // the running device's
    TraceCursor cursor_;
    TraceFile trace_;  // trace.jsonl, written as the device records
    uint64_t mouseFree_ = 0;  // device time from which the next mouse report may leave
    RunResult result_;
};

}  // namespace handheld
