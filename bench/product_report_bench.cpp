// The report path: one TranslateReport of a plain motion report, and the heap allocations
// made while it runs (the product's own and the simulator's trace of the injected input).
#include <benchmark/benchmark.h>
#include <windows.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/pointer_state.h"
#include "app/report.h"
#include "app/scale.h"
#include "app/settings.h"
#include "platform/kernel/device.h"

static std::atomic<long> allocations{0};

// The replacements stay out of line: inlined, GCC sees malloc on one side and operator delete
// on the other (or operator new and free) and reports a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

void Prepare() {
    memset(&PointerState, 0, sizeof(PointerState));
    PointerState.screenWidth = 240;
    PointerState.screenHeight = 320;
    UpdateScaleFactors(240, 320);
    for (int slot = 1; slot <= 9; ++slot) SettingsTable[slot].NumVal = DefaultSettingValue(slot);
    SettingsTable[SLOT_SPEED].NumVal = 3;
}

// Motion back and forth, so the pointer keeps moving and the cursor is redrawn each time.
void BM_TranslateMotionReport(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    Prepare();
    long before = allocations.load();
    int64_t reports = 0;
    for (auto _ : state) {
        int dx = (reports & 1) ? -3 : 3;
        TranslateReport(&PointerState, (WPARAM)((DWORD)(BYTE)dx << 16), 0);
        ++reports;
        if ((reports & 1023) == 0) {
            state.PauseTiming();
            device.TraceLog().Clear();  // keep the trace from growing without end
            state.ResumeTiming();
        }
    }
    state.counters["heap_allocations_per_report"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(reports));
}
BENCHMARK(BM_TranslateMotionReport);

}  // namespace

namespace {

// A report that does not move the pointer: no cursor drawing, only the injected input.
void BM_TranslateUnmovedReport(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    Prepare();
    PointerState.x = 240;  // pinned at the right edge
    long before = allocations.load();
    int64_t reports = 0;
    for (auto _ : state) {
        TranslateReport(&PointerState, (WPARAM)((DWORD)(BYTE)3 << 16), 0);
        ++reports;
        if ((reports & 1023) == 0) {
            state.PauseTiming();
            device.TraceLog().Clear();
            state.ResumeTiming();
        }
    }
    state.counters["heap_allocations_per_report"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(reports));
}
BENCHMARK(BM_TranslateUnmovedReport);

}  // namespace
