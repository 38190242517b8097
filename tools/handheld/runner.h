// Runs a parsed scenario: prepares the device folder from the image, applies the steps
// that come before the boot to the folder itself, boots, drives the device step by step
// and checks every expectation as it comes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/handheld/scenario.h"

namespace ce {
class Device;
class Hive;
class ObjectStore;
}  // namespace ce

namespace handheld {

struct RunOptions {
    std::filesystem::path out;    // trace.jsonl, screenshots, tarnbit.txt
    std::filesystem::path image;  // the default device: store/ and registry.reg
    bool quiet = false;           // only failures on stderr
};

struct RunResult {
    int failed = 0;      // expectations that did not hold
    int checked = 0;     // expectations checked
    bool error = false;  // a step could not be carried out; the run stopped there
};

// Where the trace cursor stands: `expect event` looks after the last event it matched.
struct TraceCursor {
    size_t next = 0;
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
    std::string Offline(const Step& step);  // registry and files before the boot
    std::string Online(const Step& step);
    std::string Mouse(const Step& step);
    std::string Expect(const Step& step);  // "" when it holds, else what was seen
    void Finish();
    void Say(const std::string& text) const;
    void Complain(const Step& step, const std::string& what, const char* prefix = "") const;

    const Scenario& scenario_;
    RunOptions options_;
    std::filesystem::path folder_;
    bool fresh_ = true;
    int width_ = 240, height_ = 320;
    std::unique_ptr<ce::Hive> offlineHive_;
    std::unique_ptr<ce::ObjectStore> offlineStore_;
    std::unique_ptr<ce::Device> device_;
    TraceCursor cursor_;
    uint64_t mouseFree_ = 0;  // device time from which the next mouse report may leave
    RunResult result_;
};

}  // namespace handheld
