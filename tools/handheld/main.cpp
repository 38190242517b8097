// handheld: the runner of the simulated handheld. Reads a scenario, boots a device from the
// default image, runs the scenario's steps and checks its expectations.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/probe/trace_schema.h"
#include "tools/handheld/help.h"
#include "tools/handheld/live.h"
#include "tools/handheld/runner.h"
#include "tools/handheld/scenario.h"

namespace fs = std::filesystem;

namespace {

// Exit code when an expectation did not hold or the run stopped early.
constexpr int kFailed = 1;
// Exit code when nothing was run: a bad command line, or a scenario that did not parse.
constexpr int kMalformed = 2;

// Follows Linux's link to the running executable, so the default image and the demo are found
// wherever the runner is started from. If the link can't be read, the current folder stands in.
fs::path RunnerFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

int Usage() {
    std::fputs(
        "usage: handheld demo | run SCENARIO [--out DIR] [--image DIR] [--quiet] | check SCENARIO | schema | "
        "live [SCENARIO] [--scale N] [--out DIR] [--image DIR] [--quiet] | --help\n",
        stderr);
    return kMalformed;
}

// The demo scenario: the one in the source tree, else a copy beside the runner.
fs::path DemoScenario() {
#ifdef HANDHELD_DEMO_SCENARIO
    // The path is fixed at build time, so it is checked for existence before use; a runner moved
    // to another machine falls through to the copy.
    if (fs::exists(HANDHELD_DEMO_SCENARIO)) return HANDHELD_DEMO_SCENARIO;
#endif
    return RunnerFolder() / "demo.scn";
}

// handheld live [SCENARIO] [--scale N] [--out DIR] [--image DIR] [--quiet]
int Live(int argc, char** argv) {
    handheld::LiveOptions options;
    options.out = "handheld-out";
    // One level above the runner's folder: for /x/bin/handheld this is /x/device-image.
    options.image = RunnerFolder().parent_path() / "device-image";
    for (int i = 2; i < argc; ++i) {
        // An option that needs a value but comes last fails the `i + 1 < argc` test and ends up in
        // the unknown-option branch.
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            options.out = argv[++i];
        } else if (!std::strcmp(argv[i], "--image") && i + 1 < argc) {
            options.image = argv[++i];
        } else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) {
            char* end = nullptr;
            long scale = std::strtol(argv[++i], &end, 10);
            // Leftover text such as the x in "4x" makes *end non-zero. An empty argument parses as
            // 0 and is refused by the lower bound.
            if (*end || scale < 1 || scale > 8) {
                std::fprintf(stderr, "handheld: --scale takes a whole number from 1 to 8, not '%s'\n", argv[i]);
                return kMalformed;
            }
            options.scale = static_cast<int>(scale);
        } else if (!std::strcmp(argv[i], "--quiet")) {
            options.quiet = true;
        } else if (argv[i][0] != '-' && options.scenario.empty()) {
            // Only the first bare argument is the scenario; a second one is reported as an unknown
            // option.
            options.scenario = argv[i];
        } else {
            std::fprintf(stderr, "handheld: unknown option '%s'\n", argv[i]);
            return Usage();
        }
    }
    return handheld::RunLive(options);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(handheld::HelpText(), stdout);
        return 0;
    }
    if (command == "schema") {
        if (argc != 2) return Usage();
        std::fputs(ce::TraceSchemaMarkdown().c_str(), stdout);
        return 0;
    }
    // Leaves before the shared parsing below, because Live has its own options and its scenario
    // may be omitted.
    if (command == "live") return Live(argc, argv);
    fs::path scenarioFile;
    // Index of the first option: 2 for demo, 3 once run or check has taken the scenario's path.
    int next = 2;
    if (command == "run" || command == "check") {
        if (argc < 3) return Usage();
        scenarioFile = argv[2];
        next = 3;
    } else if (command == "demo") {
        scenarioFile = DemoScenario();
    } else {
        std::fprintf(stderr, "handheld: unknown command '%s'\n", command.c_str());
        return Usage();
    }
    handheld::RunOptions options;
    options.out = "handheld-out";
    options.image = RunnerFolder().parent_path() / "device-image";
    for (int i = next; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            options.out = argv[++i];
        } else if (!std::strcmp(argv[i], "--image") && i + 1 < argc) {
            options.image = argv[++i];
        } else if (!std::strcmp(argv[i], "--quiet")) {
            options.quiet = true;
        } else {
            std::fprintf(stderr, "handheld: unknown option '%s'\n", argv[i]);
            return Usage();
        }
    }

    std::string error;
    auto scenario = handheld::ParseScenarioFile(scenarioFile, &error);
    if (!scenario) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kMalformed;
    }
    // Parsing was the whole check, so no device is started and no expectation is tested. Options
    // given to check have been parsed by now, and an unknown one has already ended in Usage.
    if (command == "check") return 0;

    // Relative paths are resolved against the folder the person started in, before the runner gets
    // them.
    options.out = fs::absolute(options.out);
    options.image = fs::absolute(options.image);
    handheld::Runner runner(*scenario, options);
    handheld::RunResult result = runner.Run();
    // --quiet hides only a clean result. With 12 checked and 2 failed the line still appears and
    // says 10 of 12 held.
    if (!options.quiet || result.failed || result.error)
        std::printf("handheld: %s: %d of %d expectations held%s\n", scenarioFile.string().c_str(),
                    result.checked - result.failed, result.checked,
                    result.error ? "; the run stopped early" : "");
    if (command == "demo" && !options.quiet)
        std::printf("handheld: the demo's output is in %s (trace.jsonl, the screenshots, tarnbit.txt)\n",
                    options.out.c_str());
    // An early stop counts as a failure even when each expectation checked so far held.
    return result.failed || result.error ? kFailed : 0;
}
