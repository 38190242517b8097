// What the drawing tests share: a booted device whose desktop has painted the screen, a
// window class with a chosen background brush, a pump, and screen reads through the probe.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/probe/screen_probe.h"
#include "platform/programs/shell32.h"
#include "tests/support/device_fixture.h"

namespace gdi_test {

inline constexpr const WCHAR* kPlainClass = u"GdiPlain";  // background: COLOR_WINDOW (white)
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A test may take over one message of the class's windows.
inline std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>& Hook() {
    static std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> hook;
    return hook;
}

inline LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Hook())
        if (auto r = Hook()(hwnd, message, wParam, lParam)) return *r;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class GdiTest : public ce::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Hook() = nullptr;
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = kPlainClass;
        ASSERT_TRUE(RegisterClassW(&wc));
        WaitForDesktop();
        ce::probe::ResetScreenCounters();
    }
    void TearDown() override {
        Hook() = nullptr;
        DeviceTest::TearDown();
    }

    // The shell paints the desktop on its own thread once it is up.
    static void WaitForDesktop() {
        SIZE s = ce::probe::ScreenSize();
        ASSERT_TRUE(ce::probe::RunUntil(
            [&] {
                return Pixel(0, 0) == ce::kDesktopColour && Pixel(s.cx - 1, s.cy - 1) == ce::kDesktopColour;
            },
            5000));
    }

    static COLORREF Pixel(int x, int y) { return ce::probe::ScreenPixel(x, y); }

    static int Pump() { return ce::testing::PumpMessages(); }

    static HWND MakeAt(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE,
                       HWND parent = nullptr) {
        return CreateWindowExW(0, kPlainClass, u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    }

    // A memory context holding a new bitmap filled with one colour; the bitmap's handle in `bitmap`.
    static HDC MemoryFilled(int w, int h, COLORREF colour, HBITMAP* bitmap) {
        HDC screen = GetDC(nullptr);
        *bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, *bitmap);
        RECT all{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        return dc;
    }
};

}  // namespace gdi_test
