// A whole mouse report through the device at 240 x 320: the simulated mouse delivers it, the
// HID driver posts it, the tray program's pump takes it from its queue, TranslateReport moves
// the pointer (mouse_event, the touch panel) and redraws the cursor. Every report moves the
// cursor (3 counts right, then 3 left). Reports are scheduled in batches outside the timing,
// 8 ms apart, and the device runs through each batch on its virtual clock.
//
// Counters, per report and in steady state (after a warm-up batch):
//   heap_allocations_per_report  host heap allocations (allocation_counter.h)
//   context_switches_per_report  host context switches of the whole process (getrusage
//                                ru_nvcsw + ru_nivcsw); voluntary_switches_per_report: the
//                                first alone, as the second grows with the machine's load
// Host instructions per report: bench/report_instructions.sh runs this benchmark under
// callgrind, counting only while the batches run, and divides by the reports.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "allocation_counter.h"
#include "platform/filesys/object_store.h"
#include "platform/kernel/device.h"
#include "platform/probe/bluetooth_probe.h"
#include "platform/probe/probe.h"
#include "platform/registry/reg_file.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Instrumentation, unlike collection, is switched for every thread at once.
#define REPORT_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define REPORT_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define REPORT_COUNT_START()
#define REPORT_COUNT_STOP()
#endif

namespace {

namespace bt = ce::probe::bt;

constexpr int kBatch = 256;
constexpr uint64_t kIntervalMs = 8;
const char16_t* kTray = u"\\Program Files\\Wanderpad\\TarnbitTray.exe";

// Voluntary (a thread blocks) and involuntary (the host preempts it: the machine's load).
struct Switches {
    long voluntary = 0, involuntary = 0;
};
Switches ContextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// Schedules one batch of reports, the first one interval from now; returns the device time
// at which the last one has been handled.
uint64_t ScheduleBatch(int& direction) {
    uint64_t t = ce::probe::Now();
    for (int i = 0; i < kBatch; ++i) {
        t += kIntervalMs;
        bt::Move(bt::At::Time(t), 3 * direction, 0);
        direction = -direction;
    }
    return t + 1;
}

void BM_DeviceMotionReport(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    std::ifstream in(std::filesystem::path(WANDERPAD_MODULE_DIR) / "TarnbitTray.exe", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || !device.Store().PutFile(kTray, bytes)) return state.SkipWithError("no TarnbitTray.exe");
    device.Store().PutFile(u"\\wanderpad.dgb", "");
    ce::ImportRegText(device.Registry(),
                      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\ShowTray]\n"
                      "\"NumVal\"=dword:00000001\n",
                      "bench.reg");
    bt::SetRadioMode(1);
    bt::PairMouse();
    bt::InstallHidDriver();
    if (!ce::probe::StartProgram(kTray)) return state.SkipWithError("the tray program did not start");
    ce::probe::RunFor(500);
    if (!bt::ReportWindow()) return state.SkipWithError("the program set no report window");

    int direction = 1;
    // Warm-up: the queue, the trace and the drawing reach their steady sizes.
    ce::probe::RunFor(ScheduleBatch(direction) - ce::probe::Now());

    long allocations = 0, voluntary = 0, involuntary = 0;
    int64_t reports = 0;
    for (auto _ : state) {
        state.PauseTiming();
        device.TraceLog().Clear();  // keep the trace from growing without end
        const uint64_t until = ScheduleBatch(direction);
        const uint64_t ms = until - ce::probe::Now();
        const long a0 = HeapAllocations();
        const Switches s0 = ContextSwitches();
        state.ResumeTiming();
        REPORT_COUNT_START();
        ce::probe::RunFor(ms);
        REPORT_COUNT_STOP();
        state.PauseTiming();
        allocations += HeapAllocations() - a0;
        const Switches s1 = ContextSwitches();
        voluntary += s1.voluntary - s0.voluntary;
        involuntary += s1.involuntary - s0.involuntary;
        reports += kBatch;
        state.ResumeTiming();
    }
    if (device.TraceLog().EventsNamed("mouse_event").size() != static_cast<size_t>(kBatch))
        return state.SkipWithError("a report did not reach mouse_event");
    state.SetItemsProcessed(reports);
    state.counters["heap_allocations_per_report"] = static_cast<double>(allocations) / static_cast<double>(reports);
    const auto perReport = [&](long n) { return static_cast<double>(n) / static_cast<double>(reports); };
    state.counters["context_switches_per_report"] = perReport(voluntary + involuntary);
    state.counters["voluntary_switches_per_report"] = perReport(voluntary);
}
BENCHMARK(BM_DeviceMotionReport)->Unit(benchmark::kMicrosecond);
// A fixed count, for the instruction count under callgrind (bench/report_instructions.sh).
BENCHMARK(BM_DeviceMotionReport)->Unit(benchmark::kMicrosecond)->Iterations(8);

}  // namespace
