// The tree view with many children under one item: inserting n texts in text order
// (TVI_SORT) as a directory listing arrives (already sorted, and shuffled), deleting them one
// by one from the first as a collapse does, and painting the expanded tree.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/device.h"

namespace {

// Measures a tree view holding one root item with n children: filling it, emptying it child by
// child and repainting it. Names supplies the texts, MakeTree the window and Insert the items, and
// the benchmarks differ in which of these steps they leave inside the timing. Each one creates its
// device before the window and destroys the window before the device goes out of scope. Item
// handles pass through window messages as plain integers, hence the conversions around
// SendMessageW.
std::vector<std::u16string> Names(int n, bool shuffled) {
    std::vector<std::u16string> names;
    for (int i = 0; i < n; ++i) {
        // Starting at 100000 keeps six digits up to the largest run (109999), so text order equals
        // number order.
        std::string ascii = "File " + std::to_string(100000 + i) + ".exe";
        names.emplace_back(ascii.begin(), ascii.end());
    }
    // The fixed seed repeats the same shuffle each time the library calls the benchmark again.
    if (shuffled) std::shuffle(names.begin(), names.end(), std::mt19937(7));
    return names;
}

HWND MakeTree() {
    return CreateWindowExW(0, WC_TREEVIEW, u"TreeView", WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                           0, 0, 240, 280, nullptr, nullptr, nullptr, nullptr);
}

// Sends one insert message and returns the new item's handle. The structure and the text need to
// live only for the call's duration as far as the caller is concerned, so a temporary string such
// as the root's will do.
HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const std::u16string& text) {
    TVINSERTSTRUCTW is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    // Only the fields named in the mask are read from the item, so a new field needs its flag here
    // too.
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    is.item.pszText = const_cast<WCHAR*>(text.c_str());
    is.item.iImage = is.item.iSelectedImage = 2;
    return HTREEITEM(static_cast<uint32_t>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is))));
}

void SortedInserts(benchmark::State& state, bool shuffled) {
    ce::Device device(ce::DeviceConfig{});
    HWND tree = MakeTree();
    auto names = Names(static_cast<int>(state.range(0)), shuffled);
    for (auto _ : state) {
        HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, u"\\");
        // TVI_SORT makes the control find the place by text, whereas TVI_LAST would simply append.
        for (const auto& name : names) Insert(tree, root, TVI_SORT, name);
        state.PauseTiming();
        // Deleting TVI_ROOT removes all items, so the next iteration starts with an empty tree.
        SendMessageW(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT.value));
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    DestroyWindow(tree);
}

void BM_SortedInsertInOrder(benchmark::State& state) {
    SortedInserts(state, false);
}
// Runs 10, 100, 1000 and 10000 names; Complexity without an argument lets the library pick the
// best-fitting curve.
BENCHMARK(BM_SortedInsertInOrder)->RangeMultiplier(10)->Range(10, 10000)->Complexity()->Unit(benchmark::kMicrosecond);

void BM_SortedInsertShuffled(benchmark::State& state) {
    SortedInserts(state, true);
}
BENCHMARK(BM_SortedInsertShuffled)->RangeMultiplier(10)->Range(10, 10000)->Complexity()->Unit(benchmark::kMicrosecond);

// What a collapse that empties a node does: the first child, then each next sibling in turn.
void BM_DeleteChildrenFromTheFirst(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    HWND tree = MakeTree();
    auto names = Names(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, u"\\");
        for (const auto& name : names) Insert(tree, root, TVI_LAST, name);
        // Expanded only after the inserts, because an item without children has nothing to expand.
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(root.value));
        state.ResumeTiming();
        auto next = [tree](UINT how, HTREEITEM item) {
            return HTREEITEM(
                static_cast<uint32_t>(SendMessageW(tree, TVM_GETNEXTITEM, how, static_cast<LPARAM>(item.value))));
        };
        for (HTREEITEM child = next(TVGN_CHILD, root); child;) {
            // The sibling must be read while child still exists. These lookups are timed too: 10
            // children cost 11 lookups and 10 deletes.
            HTREEITEM following = next(TVGN_NEXT, child);
            SendMessageW(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(child.value));
            child = following;
        }
        state.PauseTiming();
        SendMessageW(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT.value));
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    DestroyWindow(tree);
}
BENCHMARK(BM_DeleteChildrenFromTheFirst)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// Painting shows a window's worth of rows whatever the tree holds.
void BM_PaintExpanded(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    HWND tree = MakeTree();
    HTREEITEM root = Insert(tree, TVI_ROOT, TVI_LAST, u"\\");
    for (const auto& name : Names(static_cast<int>(state.range(0)), false)) Insert(tree, root, TVI_LAST, name);
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(root.value));
    for (auto _ : state) {
        // Without a fresh invalid area UpdateWindow would send no paint message, and the loop
        // would time nothing.
        InvalidateRect(tree, nullptr, FALSE);
        UpdateWindow(tree);
    }
    state.SetComplexityN(state.range(0));
    DestroyWindow(tree);
}
BENCHMARK(BM_PaintExpanded)->RangeMultiplier(10)->Range(10, 10000)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
