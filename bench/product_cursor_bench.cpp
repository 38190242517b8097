// The program's own software cursor (DrawCursor) with its own strip, moved over the desktop:
// the time per move, the heap allocations per move and the framebuffer bytes read and
// written per move, next to the least a save-under cursor needs: one cell read (the save)
// and two cells written (the restore and the paint). An unmoved redraw touches nothing.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>

#include "allocation_counter.h"
#include "product_device.h"
#include "link/cursor.h"

namespace {

struct Size {
    int screenWidth, screenHeight;
};
constexpr Size kSizes[] = {{240, 320}, {480, 640}};

void ReportTraffic(benchmark::State& state, long allocationsBefore) {
    auto counters = ce::probe::ScreenCounters();
    double moves = static_cast<double>(state.iterations());
    double cell = static_cast<double>(DRAX(20) / 2) * (DRAY(32) / 2) * 3;
    state.counters["read_bytes"] = static_cast<double>(counters.bytesRead) / moves;
    state.counters["written_bytes"] = static_cast<double>(counters.bytesWritten) / moves;
    state.counters["min_read_bytes"] = cell;
    state.counters["min_written_bytes"] = 2 * cell;
    state.counters["heap_allocations"] = static_cast<double>(HeapAllocations() - allocationsBefore) / moves;
}

void BM_DrawCursorMove(benchmark::State& state) {
    const Size& size = kSizes[state.range(0)];
    bench::ProductDevice device(size.screenWidth, size.screenHeight);
    if (!device.Ready()) return state.SkipWithError("the program's cursor strip did not load");
    PointerState.x = 1;
    PointerState.y = 1;
    DrawCursor(&PointerState);
    ce::probe::ResetScreenCounters();
    long before = HeapAllocations();
    int step = 0;
    for (auto _ : state) {
        ++step;
        PointerState.x = step * 7 % (size.screenWidth - 10);
        PointerState.y = step * 3 % (size.screenHeight - 16);
        DrawCursor(&PointerState);
    }
    ReportTraffic(state, before);
    state.SetLabel(std::to_string(size.screenWidth) + "x" + std::to_string(size.screenHeight));
}
BENCHMARK(BM_DrawCursorMove)->Arg(0)->Arg(1);

void BM_DrawCursorUnmoved(benchmark::State& state) {
    bench::ProductDevice device(240, 320);
    if (!device.Ready()) return state.SkipWithError("the program's cursor strip did not load");
    PointerState.x = 100;
    PointerState.y = 100;
    DrawCursor(&PointerState);
    ce::probe::ResetScreenCounters();
    long before = HeapAllocations();
    for (auto _ : state) DrawCursor(&PointerState);
    ReportTraffic(state, before);
}
BENCHMARK(BM_DrawCursorUnmoved);

}  // namespace
