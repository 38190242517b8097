// The device's pixel transfers between memory bitmaps: the cursor's cell shrunk with a
// transparent colour (20 x 32 to 10 x 16), the same cell copied one to one with it, a plain
// stretched copy of a screen-sized picture and an inverting stretch, which reads the destination;
// and each call a software cursor makes on the screen per move: the 10 x 16 restore and save,
// the halved cell painted with its transparent colour, and a probe pixel. The copies run with
// the device's eight-pixel groups (wide:1, where the host has them) and its four-pixel ones.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "platform/gdi/graphics.h"
#include "platform/kernel/device.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

struct Surfaces {
    HDC source = NULL, target = NULL;
    HBITMAP sourceBitmap = NULL, targetBitmap = NULL;
    HGDIOBJ oldSource = NULL, oldTarget = NULL;
    Surfaces(int w, int h) {
        HDC screen = GetDC(nullptr);
        sourceBitmap = CreateCompatibleBitmap(screen, w, h);
        targetBitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        source = CreateCompatibleDC(nullptr);
        target = CreateCompatibleDC(nullptr);
        oldSource = SelectObject(source, sourceBitmap);
        oldTarget = SelectObject(target, targetBitmap);
        for (int y = 0; y < 32 && y < h; ++y)
            for (int x = 0; x < 20 && x < w; ++x) SetPixel(source, x, y, x <= y / 2 ? RGB(20, 40, 200) : kMagenta);
    }
    ~Surfaces() {
        SelectObject(source, oldSource);
        SelectObject(target, oldTarget);
        DeleteDC(source);
        DeleteDC(target);
        DeleteObject(sourceBitmap);
        DeleteObject(targetBitmap);
    }
};

// The device's graphics on the row path the benchmark's argument names; false (having skipped
// the benchmark) where the host lacks it.
bool OnPath(benchmark::State& state, ce::Device& device) {
    const bool wide = state.range(0) != 0;
    if (device.Graphics().UseWideCopies(wide) == wide) return true;
    state.SkipWithError("the host has no 256-bit instructions");
    return false;
}

void BM_TransparentShrink(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    if (!OnPath(state, device)) return;
    Surfaces s(240, 320);
    for (auto _ : state) TransparentImage(s.target, 50, 50, 10, 16, s.source, 0, 0, 20, 32, kMagenta);
}
BENCHMARK(BM_TransparentShrink)->ArgName("wide")->Arg(1)->Arg(0);

void BM_TransparentOneToOne(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    if (!OnPath(state, device)) return;
    Surfaces s(240, 320);
    for (auto _ : state) TransparentImage(s.target, 50, 50, 20, 32, s.source, 0, 0, 20, 32, kMagenta);
}
BENCHMARK(BM_TransparentOneToOne)->ArgName("wide")->Arg(1)->Arg(0);

void BM_StretchCopy(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    Surfaces s(240, 320);
    for (auto _ : state) StretchBlt(s.target, 0, 0, 240, 320, s.source, 0, 0, 120, 160, SRCCOPY);
}
BENCHMARK(BM_StretchCopy)->Unit(benchmark::kMicrosecond);

void BM_StretchInvert(benchmark::State& state) {
    ce::Device device(ce::DeviceConfig{});
    Surfaces s(240, 320);
    for (auto _ : state) StretchBlt(s.target, 0, 0, 240, 320, s.source, 0, 0, 120, 160, SRCINVERT);
}
BENCHMARK(BM_StretchInvert)->Unit(benchmark::kMicrosecond);

// The screen's context and a 240 x 320 pair of memory surfaces for the cursor's calls.
struct ScreenCalls {
    ce::Device device{ce::DeviceConfig{}};
    Surfaces s{240, 320};
    HDC screen = GetDC(nullptr);
    ~ScreenCalls() { ReleaseDC(nullptr, screen); }
};

void BM_ScreenRestore(benchmark::State& state) {
    ScreenCalls c;
    if (!OnPath(state, c.device)) return;
    for (auto _ : state) BitBlt(c.screen, 50, 60, 10, 16, c.s.target, 0, 0, SRCCOPY);
}
BENCHMARK(BM_ScreenRestore)->ArgName("wide")->Arg(1)->Arg(0);

void BM_ScreenSave(benchmark::State& state) {
    ScreenCalls c;
    if (!OnPath(state, c.device)) return;
    for (auto _ : state) BitBlt(c.s.target, 0, 0, 10, 16, c.screen, 50, 60, SRCCOPY);
}
BENCHMARK(BM_ScreenSave)->ArgName("wide")->Arg(1)->Arg(0);

void BM_CursorPaint(benchmark::State& state) {
    ScreenCalls c;
    if (!OnPath(state, c.device)) return;
    for (auto _ : state) TransparentImage(c.screen, 50, 60, 10, 16, c.s.source, 0, 0, 20, 32, kMagenta);
}
BENCHMARK(BM_CursorPaint)->ArgName("wide")->Arg(1)->Arg(0);

void BM_ScreenProbe(benchmark::State& state) {
    ScreenCalls c;
    for (auto _ : state) benchmark::DoNotOptimize(GetPixel(c.screen, 57, 63));
}
BENCHMARK(BM_ScreenProbe);

}  // namespace
