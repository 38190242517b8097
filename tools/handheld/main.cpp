// The runner of the simulated handheld. For now it boots a device, reports what it did,
// and shuts it down again.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/probe/probe.h"

namespace {

int Usage(FILE* out) {
    std::fputs(
        "usage: handheld COMMAND [options]\n"
        "\n"
        "commands:\n"
        "  demo [--out DIR]    boot the simulated handheld and report what ran\n"
        "  --help              show this text\n"
        "\n"
        "options:\n"
        "  --out DIR           folder for the run's output (default: handheld-out)\n"
        "  --device DIR        keep the device (object store and registry) in DIR between runs\n",
        out);
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(stderr);
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") return Usage(stdout);
    std::filesystem::path out = "handheld-out";
    std::filesystem::path deviceFolder;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            out = argv[++i];
        } else if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
            deviceFolder = argv[++i];
        } else {
            std::fprintf(stderr, "handheld: unknown option '%s'\n", argv[i]);
            return Usage(stderr);
        }
    }
    if (command != "demo") {
        std::fprintf(stderr, "handheld: unknown command '%s'\n", command.c_str());
        return Usage(stderr);
    }

    std::filesystem::create_directories(out);
    if (deviceFolder.empty()) deviceFolder = out / "device";
    ce::DeviceConfig config;
    config.folder = deviceFolder;
    {
        ce::Device device(config);
        std::printf("handheld: booted a %dx%d device in %s\n", config.screenWidth, config.screenHeight,
                    std::filesystem::absolute(deviceFolder).c_str());
        ce::probe::RunFor(1000);
        auto processes = device.Processes().LiveProcesses();
        std::printf("handheld: ran 1000 ms of device time; %zu process(es) running:", processes.size());
        for (auto& p : processes) std::printf(" %s", ce::Utf16ToUtf8(p->ExeName()).c_str());
        std::printf("\n");
        std::FILE* trace = std::fopen((out / "trace.jsonl").c_str(), "w");
        if (trace) {
            std::fputs(device.TraceLog().ToJsonLines().c_str(), trace);
            std::fclose(trace);
        }
    }
    std::printf("handheld: shut down; trace in %s\n", std::filesystem::absolute(out / "trace.jsonl").c_str());
    return 0;
}
