// Expanding a directory node of the program picker: ListDirectory over a folder of 10, 100 and
// 1000 programs into the device's tree view, sorted as they are inserted.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <cstdio>
#include <string>

#include "pickers/picker_context.h"
#include "pickers/program_search.h"
#include "platform/kernel/device.h"
#include "platform/filesys/object_store.h"

namespace {

// Fills a folder with small files, builds a tree of two items and times ListDirectory as it adds
// the folder's programs under the second one. With the clock paused, the new children are deleted
// again, so the next pass starts from an empty node. The device comes first, since the store and
// the window calls work on it.
void BM_ExpandDirectory(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    const int entries = static_cast<int>(state.range(0));
    // Names in an order unlike the sorted one, so each insertion searches its place.
    for (int i = 0; i < entries; ++i) {
        // 7919 shares no factor with 10, 100 or 1000, so each number below entries comes up once
        // and no file is written twice. With 1000 entries the sequence starts 0, 919, 838.
        const int scrambled = (i * 7919) % entries;
        std::u16string path = u"\\Bench\\prog";
        std::string digits = std::to_string(10000 + scrambled);
        path += std::u16string(digits.begin(), digits.end()) + u".exe";
        if (!device.Store().PutFile(path, "program")) state.SkipWithError("cannot write the folder");
    }
    memset(&pickerContext, 0, sizeof pickerContext);
    wcscpy(pickerContext.filterText, TEXT("exe.|knl."));
    HWND tree = CreateWindowExW(0, WC_TREEVIEW, TEXT("TreeView"),
                                WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 20, 240, 280,
                                NULL, NULL, NULL, NULL);
    if (!tree) state.SkipWithError("no tree view");
    HTREEITEM root = AddFileEntry(tree, TEXT("\\"), NULL, TRUE);
    HTREEITEM folder = AddFileEntry(tree, TEXT("Bench"), root, TRUE);
    for (auto _ : state) {
        ListDirectory(tree, TEXT("\\Bench\\*.*"), folder);
        state.PauseTiming();
        for (HTREEITEM child = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)folder); child;) {
            // Fetched before the delete, after which child is no longer a valid handle to step
            // from.
            HTREEITEM next = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)child);
            SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)child);
            child = next;
        }
        state.ResumeTiming();
    }
    // The root and the Bench item are the two that must remain.
    if (SendMessageW(tree, TVM_GETCOUNT, 0, 0) != 2) state.SkipWithError("the folder was not emptied");
    DestroyWindow(tree);
    state.SetComplexityN(entries);
    // Entries times iterations over the measured time, inverted, is seconds per entry: 1000
    // entries in 2 ms give 0.000002.
    state.counters["per_entry_us"] =
        benchmark::Counter(static_cast<double>(entries),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ExpandDirectory)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
