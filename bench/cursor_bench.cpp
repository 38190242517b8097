// The software cursor's drawing sequence on the device's screen: put back the cell saved
// under the last image, save the cell under the new position, read the four probe pixels and
// paint the 20 x 32 strip cell at the drawn size with TransparentImage (10 x 16 on a 240 x 320
// screen, 20 x 32 on 480 x 640). Reports the time per move and the framebuffer bytes read and
// written per move, next to the least a save-under cursor needs: one cell read (the save) and
// two cells written (the restore and the paint).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>

#include "platform/kernel/device.h"
#include "platform/probe/probe.h"
#include "platform/probe/screen_probe.h"
#include "platform/programs/shell32.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

struct Size {
    int screenWidth, screenHeight, cellWidth, cellHeight;
};
constexpr Size kSizes[] = {{240, 320, 10, 16}, {480, 640, 20, 32}};

// The strip: fifteen 20 x 32 cells, each an arrow-like wedge on magenta.
HBITMAP MakeStrip() {
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 300, 32);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, strip);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 300; ++x) SetPixel(dc, x, y, x % 20 <= y / 2 ? RGB(20, 40, 200) : kMagenta);
    SelectObject(dc, old);
    DeleteDC(dc);
    return strip;
}

class Cursor {
public:
    Cursor(int w, int h, HBITMAP strip) : w_(w), h_(h), strip_(strip) {}
    ~Cursor() {
        if (saveDC_) {
            SelectObject(saveDC_, saveOld_);
            DeleteDC(saveDC_);
            DeleteObject(saveBitmap_);
        }
    }

    void Draw(int x, int y) {
        HDC screen = GetDC(nullptr);
        if (saveDC_) {
            COLORREF a = GetPixel(screen, drawnX_ + w_ - 3, drawnY_ + 3);
            COLORREF b = GetPixel(screen, drawnX_ + 3, drawnY_ + h_ - 3);
            if (a == probe1_ || b == probe2_)
                BitBlt(screen, drawnX_, drawnY_, w_, h_, saveDC_, 0, 0, SRCCOPY);
            SelectObject(saveDC_, saveOld_);
            DeleteDC(saveDC_);
            DeleteObject(saveBitmap_);
            saveDC_ = nullptr;
        }
        saveBitmap_ = CreateCompatibleBitmap(screen, w_, h_);
        if (saveBitmap_) {
            saveDC_ = CreateCompatibleDC(screen);
            saveOld_ = SelectObject(saveDC_, saveBitmap_);
            BitBlt(saveDC_, 0, 0, w_, h_, screen, x, y, SRCCOPY);
            probe1_ = GetPixel(screen, x + w_ - 3, y + 3);
            probe2_ = GetPixel(screen, x + 3, y + h_ - 3);
        }
        HDC cursorDC = CreateCompatibleDC(screen);
        HGDIOBJ cursorOld = SelectObject(cursorDC, strip_);
        TransparentImage(screen, x, y, w_, h_, HANDLE(cursorDC), 0, 0, 20, 32, kMagenta);
        SelectObject(cursorDC, cursorOld);
        DeleteDC(cursorDC);
        drawnX_ = x;
        drawnY_ = y;
        ReleaseDC(nullptr, screen);
    }

private:
    int w_, h_;
    HBITMAP strip_{};
    HDC saveDC_{};
    HBITMAP saveBitmap_{};
    HGDIOBJ saveOld_{};
    COLORREF probe1_ = 0, probe2_ = 0;
    int drawnX_ = 0, drawnY_ = 0;
};

void BM_CursorMove(benchmark::State& state) {
    const Size& size = kSizes[state.range(0)];
    ce::DeviceConfig config;
    config.screenWidth = size.screenWidth;
    config.screenHeight = size.screenHeight;
    auto device = std::make_unique<ce::Device>(config);
    // The desktop paints the screen once the shell is up; the cursor moves over it.
    ce::probe::RunUntil(
        [&] {
            return ce::probe::ScreenPixel(size.screenWidth - 1, size.screenHeight - 1) == ce::kDesktopColour;
        },
        5000);
    HBITMAP strip = MakeStrip();
    {
        Cursor cursor(size.cellWidth, size.cellHeight, strip);
        cursor.Draw(1, 1);
        ce::probe::ResetScreenCounters();
        int step = 0;
        for (auto _ : state) {
            ++step;
            cursor.Draw(step * 7 % (size.screenWidth - size.cellWidth),
                        step * 3 % (size.screenHeight - size.cellHeight));
        }
        auto counters = ce::probe::ScreenCounters();
        double moves = static_cast<double>(state.iterations());
        double cell = static_cast<double>(size.cellWidth) * size.cellHeight * 3;
        state.counters["read_bytes"] = static_cast<double>(counters.bytesRead) / moves;
        state.counters["written_bytes"] = static_cast<double>(counters.bytesWritten) / moves;
        state.counters["min_read_bytes"] = cell;
        state.counters["min_written_bytes"] = 2 * cell;
    }
    DeleteObject(strip);
    state.SetLabel(std::to_string(size.screenWidth) + "x" + std::to_string(size.screenHeight));
}
BENCHMARK(BM_CursorMove)->Arg(0)->Arg(1);

}  // namespace
