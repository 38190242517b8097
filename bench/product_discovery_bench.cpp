// One discovery pass over the Bluetooth stack's tree with 1, 10 and 100 paired devices.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>

#include "link/discovery.h"
#include "platform/kernel/device.h"
#include "platform/registry/reg_file.h"

namespace {

// Builds one registry text with a subkey per paired device, imports it in a single call and then
// times FindPairedMouse over the result. The records differ only in their key name, so the number
// of devices is what changes between the runs.
void BM_DiscoveryPass(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    std::string tree = "REGEDIT4\n\n";
    for (int i = 0; i < state.range(0); ++i) {
        char name[16];
        // Twelve hex digits and the terminator fit the 16 characters. The names run from
        // 000000001000 to 000000001063 for 100 devices, so no two records merge into one key.
        std::snprintf(name, sizeof name, "%012X", 0x1000 + i);
        tree += std::string("[HKEY_LOCAL_MACHINE\\software\\microsoft\\bluetooth\\device\\HID\\") + name +
                "]\n\"active\"=dword:00000001\n\"name\"=\"Mouse\"\n\"port_name\"=\"BHI0:\"\n"
                "\"channel\"=dword:00000011\n\"service_id\"=\"{00001124-0000-1000-8000-00805F9B34FB}\"\n"
                "\"sdp_record\"=hex:35,03,09,00,01\n";
    }
    auto result = ce::ImportRegText(device.Registry(), tree, "bench.reg");
    // After an error is set the timed loop runs no iterations.
    if (!result.ok) state.SkipWithError(result.error.c_str());
    for (auto _ : state) {
        FindPairedMouse();
        benchmark::DoNotOptimize(MouseFound);
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_device_us"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_DiscoveryPass)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
