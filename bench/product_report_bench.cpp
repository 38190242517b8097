// The program's report path: TranslateReport of a plain motion report on a 240 x 320 device,
// with the program's own cursor strip, so a moving report also draws the cursor. Counts the
// heap allocations made while it runs (the product's own and the device's, such as the
// trace of the injected input).
#include <benchmark/benchmark.h>
#include <windows.h>

#include "app/report.h"
#include "allocation_counter.h"
#include "product_device.h"

namespace {

void Run(benchmark::State& state, bench::ProductDevice& device, bool moving) {
    long before = HeapAllocations();
    int64_t reports = 0;
    for (auto _ : state) {
        int dx = (moving && (reports & 1)) ? -3 : 3;
        TranslateReport(&PointerState, (WPARAM)((DWORD)(BYTE)dx << 16), 0);
        ++reports;
        if ((reports & 1023) == 0) {
            state.PauseTiming();
            device.Device().TraceLog().Clear();  // keep the trace from growing without end
            state.ResumeTiming();
        }
    }
    state.counters["heap_allocations_per_report"] =
        static_cast<double>(HeapAllocations() - before) / static_cast<double>(reports);
}

// Motion back and forth, so the pointer keeps moving and the cursor is redrawn each time.
void BM_TranslateMotionReport(benchmark::State& state) {
    bench::ProductDevice device(240, 320);
    if (!device.Ready()) return state.SkipWithError("the program's cursor strip did not load");
    PointerState.x = 120;
    PointerState.y = 160;
    Run(state, device, true);
}
BENCHMARK(BM_TranslateMotionReport);

// A report that does not move the pointer (pinned at the right edge): the injected input and
// an unmoved cursor, which draws nothing.
void BM_TranslateUnmovedReport(benchmark::State& state) {
    bench::ProductDevice device(240, 320);
    if (!device.Ready()) return state.SkipWithError("the program's cursor strip did not load");
    PointerState.x = 240;
    PointerState.y = 160;
    TranslateReport(&PointerState, (WPARAM)((DWORD)(BYTE)3 << 16), 0);  // the cursor is drawn once
    Run(state, device, false);
}
BENCHMARK(BM_TranslateUnmovedReport);

}  // namespace
