// A device whose shell shows the taskbar and the Today screen (they are turned on in the
// registry, then the device restarts its shell), a window that owns notification icons,
// and taps on the touch panel.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/gdi/icon.h"
#include "platform/probe/screen_probe.h"
#include "platform/programs/shell32.h"
#include "platform/shell/notify_icons.h"
#include "platform/shell/start_menu.h"
#include "platform/shell/taskbar.h"
#include "platform/shell/today.h"
#include "tests/support/device_fixture.h"
#include "tests/support/stylus.h"

namespace shell_test {

inline constexpr const WCHAR* kOwnerClass = u"TrayOwner";
// Data() puts this message into each record and Callbacks() takes out just this one, so the two
// must agree.
inline constexpr UINT kCallback = WM_USER + 7;

// The shell looks at this value when it starts, so SetUp has to call this before the restart.
inline void TurnOnTaskbar() {
    HKEY key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shell", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    DWORD on = 1;
    ASSERT_EQ(RegSetValueExW(key, u"Taskbar", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class ShellTest : public ce::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (WithTaskbar()) {
            TurnOnTaskbar();
            // Remembered so that the wait can tell the restarted shell from the old one: it needs
            // a different desktop window as well as a taskbar.
            HWND before = GetDesktopWindow();
            KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
            ASSERT_TRUE(ce::probe::RunUntil(
                [&] { return GetDesktopWindow() != before && FindWindowW(ce::kTaskbarClass, nullptr); },
                5000));
            ce::probe::RunFor(50);  // the shell has painted
        }
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kOwnerClass;
        ASSERT_TRUE(RegisterClassW(&wc));
        // Made after the restart and without WS_VISIBLE; a test that wants it on the screen shows
        // it itself.
        owner_ = CreateWindowExW(0, kOwnerClass, u"Owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_TRUE(owner_);
    }
    // SetUp calls this, not the constructor, so a derived test's override takes effect.
    virtual bool WithTaskbar() { return true; }

    static int Width() { return GetSystemMetrics(SM_CXSCREEN); }
    static int Height() { return GetSystemMetrics(SM_CYSCREEN); }
    // mouse_event takes absolute positions on a 0 to 65535 scale across the screen, not in pixels.
    static DWORD Abs(int p, int size) { return ce::testing::AbsoluteCoordinate(p, size); }
    static void Down(int x, int y) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, Abs(x, Width()),
                    Abs(y, Height()), 0, 0);
        // Lets the device take in the press before the test looks at its effect.
        ce::probe::RunFor(20);
    }
    static void Up(int x, int y) {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, Abs(x, Width()), Abs(y, Height()), 0, 0);
        ce::probe::RunFor(20);
    }
    static void Tap(int x, int y) {
        Down(x, y);
        Up(x, y);
    }
    static void TapCentre(const RECT& r) { Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    // A valid record for owner_, which tests then change or spoil. With no icon given it uses the
    // stock application icon.
    NOTIFYICONDATA Data(UINT id, UINT flags = NIF_MESSAGE | NIF_ICON | NIF_TIP, HICON icon = HICON()) {
        NOTIFYICONDATA d{};
        d.cbSize = sizeof d;
        d.hWnd = owner_;
        d.uID = id;
        d.uFlags = flags;
        d.uCallbackMessage = kCallback;
        d.hIcon = icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
        wcscpy(d.szTip, u"Tip");
        return d;
    }
    // The callback messages waiting in the owner's queue, taken out: (wParam, lParam) each.
    std::vector<std::pair<WPARAM, LPARAM>> Callbacks() {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        MSG msg;
        // PM_REMOVE takes the messages out, so each call returns what came since the last one.
        while (PeekMessageW(&msg, owner_, kCallback, kCallback, PM_REMOVE))
            out.emplace_back(msg.wParam, msg.lParam);
        return out;
    }
    std::vector<ce::TraceEvent> Events(const char* name) { return device().TraceLog().EventsNamed(name); }
    static bool Ok(const ce::TraceEvent& e) {
        // A missing field, or one that is no bool, counts as false. The type is checked first
        // because std::get throws on a mismatch.
        const ce::TraceField* f = e.Find("ok");
        return f && std::holds_alternative<bool>(f->value) && std::get<bool>(f->value);
    }
    // Either side counts, so turning the screen keeps the scale: 240 x 320 gives 1, 480 x 640 and
    // 640 x 480 give 2.
    static int Scale() { return Width() >= 480 || Height() >= 480 ? 2 : 1; }

    HWND owner_{};
};

}  // namespace shell_test
