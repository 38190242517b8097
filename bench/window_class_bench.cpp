// A program that registers a window class for every opening of a window and never
// unregisters one: the cost of the next opening with 0, 1000 and 10000 classes already there.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>

#include "platform/kernel/device.h"

namespace {

LRESULT CALLBACK Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Register(int n) {
    WCHAR name[64];
    _snwprintf(name, 64, u"browseapplet:%X:%X", 0x1000 + n, n * 31);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

// One opening: a class of its own, a window of it found by class, the window gone again.
void BM_OpeningWithClassesAlreadyThere(benchmark::State& state) {
    auto device = std::make_unique<ce::Device>(ce::DeviceConfig{});
    int n = 0;
    for (; n < state.range(0); ++n)
        if (!Register(n)) state.SkipWithError("registration failed");
    for (auto _ : state) {
        state.PauseTiming();
        if (n >= 0x3000) {  // stay clear of the atoms' end: a fresh device with as many classes
            device.reset();
            device = std::make_unique<ce::Device>(ce::DeviceConfig{});
            for (n = 0; n < state.range(0); ++n) Register(n);
        }
        state.ResumeTiming();
        WCHAR name[64];
        _snwprintf(name, 64, u"browseapplet:%X:%X", 0x1000 + n, n * 31);
        if (!Register(n++)) state.SkipWithError("registration failed");
        HWND w = CreateWindowExW(0, name, u"Add Applet", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(FindWindowW(name, nullptr));
        DestroyWindow(w);
    }
}
BENCHMARK(BM_OpeningWithClassesAlreadyThere)->Arg(0)->Arg(1000)->Arg(10000)->Iterations(2000);

}  // namespace
