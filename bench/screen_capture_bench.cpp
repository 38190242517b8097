// Encoding a PNG capture of the whole screen over the desktop, as the runner's screenshots do,
// at both screen sizes; reports the encoded size.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/kernel/device.h"
#include "platform/probe/probe.h"
#include "platform/probe/screen_probe.h"
#include "platform/programs/shell32.h"

namespace {

void BM_EncodeScreenPng(benchmark::State& state) {
    ce::DeviceConfig config;
    config.screenWidth = state.range(0) ? 480 : 240;
    config.screenHeight = state.range(0) ? 640 : 320;
    ce::Device device(config);
    ce::probe::RunUntil(
        [&] {
            return ce::probe::ScreenPixel(config.screenWidth - 1, config.screenHeight - 1) == ce::kDesktopColour;
        },
        5000);
    size_t bytes = 0;
    for (auto _ : state) bytes = ce::probe::EncodeScreenPng().size();
    state.counters["png_bytes"] = static_cast<double>(bytes);
    state.SetLabel(std::to_string(config.screenWidth) + "x" + std::to_string(config.screenHeight));
}
BENCHMARK(BM_EncodeScreenPng)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
