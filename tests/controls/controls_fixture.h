// What the control tests share: a full-screen parent window that writes down every
// WM_COMMAND its controls send (with the check state the sender shows at that moment), taps
// on the touch panel, and the screen's pixels.
#pragma once

#include <windows.h>
#include <aygshell.h>
#include <commctrl.h>

#include <vector>

#include "platform/probe/screen_probe.h"
#include "tests/support/device_fixture.h"
#include "tests/support/stylus.h"

namespace controls_test {

struct Command {
    int id;
    int code;
    UINT checkThen;  // BM_GETCHECK of the sender as it notified

    bool operator==(const Command& o) const { return id == o.id && code == o.code; }
};

inline std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        HWND from = HWND(static_cast<uint32_t>(lParam));
        UINT check = from ? static_cast<UINT>(SendMessageW(from, BM_GETCHECK, 0, 0)) : 0;
        Commands().push_back({LOWORD(wParam), HIWORD(wParam), check});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline constexpr const WCHAR* kParentClass = u"ControlsParent";

class ControlsTest : public ce::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Commands().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = kParentClass;
        ASSERT_TRUE(RegisterClassW(&wc));
        parent_ = CreateWindowExW(0, kParentClass, u"Parent", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent_);
        Pump();
    }

    // The controls keep their records until they are destroyed, so the page goes first.
    void TearDown() override {
        if (IsWindow(parent_)) DestroyWindow(parent_);
        Pump();
        DeviceTest::TearDown();
    }

    static int Pump() { return ce::testing::PumpMessages(); }
    static int Width() { return GetSystemMetrics(SM_CXSCREEN); }
    static int Height() { return GetSystemMetrics(SM_CYSCREEN); }
    static int Scale() { return GetSystemMetrics(SM_CXICON) >= 64 ? 2 : 1; }
    static DWORD Abs(int p, int size) { return ce::testing::AbsoluteCoordinate(p, size); }

    // The stylus down and up at a screen point, each handled before the next.
    static void Down(int x, int y) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Abs(x, Width()),
                    Abs(y, Height()), 0, 0);
        ce::probe::RunFor(20);
        Pump();
    }
    static void Up(int x, int y) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, Abs(x, Width()),
                    Abs(y, Height()), 0, 0);
        ce::probe::RunFor(20);
        Pump();
    }
    static void Tap(int x, int y) {
        Down(x, y);
        Up(x, y);
    }
    static POINT Centre(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static void TapCentre(HWND hwnd) {
        POINT p = Centre(hwnd);
        Tap(p.x, p.y);
    }

    // A child control of the parent at client coordinates.
    HWND Make(const WCHAR* cls, const WCHAR* text, DWORD style, int id, int x, int y, int w, int h) {
        HWND c = CreateWindowExW(0, cls, text, style, x, y, w, h, parent_, HMENU(static_cast<uint32_t>(id)), nullptr,
                                 nullptr);
        Pump();
        return c;
    }

    // Pixels of the screen inside a window's rectangle that have exactly this colour.
    static int CountColour(HWND hwnd, COLORREF colour) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return CountColourIn(r, colour);
    }
    static int CountColourIn(const RECT& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += ce::probe::ScreenPixel(x, y) == colour;
        return n;
    }

    std::vector<int> Codes(int id) const {
        std::vector<int> out;
        for (const Command& c : Commands())
            if (c.id == id) out.push_back(c.code);
        return out;
    }

    HWND parent_{};
};

// A device thread that taps the screen at the given points after `delayMs` of device time:
// what a user does while the test's own thread is inside a modal loop.
class Tapper {
public:
    Tapper(std::vector<POINT> points, DWORD delayMs) : points_(std::move(points)), delay_(delayMs) {
        handle_ = CreateThread(nullptr, 0, Body, this, 0, nullptr);
    }
    ~Tapper() {
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
    }

private:
    static DWORD Body(LPVOID arg) {
        auto* self = static_cast<Tapper*>(arg);
        Sleep(self->delay_);
        for (POINT p : self->points_) {
            DWORD ax = Abs(p.x, GetSystemMetrics(SM_CXSCREEN)), ay = Abs(p.y, GetSystemMetrics(SM_CYSCREEN));
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, ax, ay, 0, 0);
            Sleep(30);
            mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, ax, ay, 0, 0);
            Sleep(30);
        }
        return 0;
    }
    static DWORD Abs(int p, int size) { return ce::testing::AbsoluteCoordinate(p, size); }

    std::vector<POINT> points_;
    DWORD delay_;
    HANDLE handle_{};
};

}  // namespace controls_test
