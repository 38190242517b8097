// The shell: a program like any other on the device's API. It owns the desktop window
// ("DesktopExplorerWindow", full screen, behind everything when it starts) and the taskbar
// (platform/shell/taskbar.h), and runs its message loop until the device shuts down. The
// desktop follows the screen when the display turns, shows the Today screen
// (platform/shell/today.h) over one plain light colour, and closing it does nothing.
#include "platform/programs/shell32.h"

#include <windows.h>

#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/shell/taskbar.h"
#include "platform/shell/today.h"

namespace ce {

namespace {

constexpr const WCHAR* kShellPath = u"\\Windows\\shell32.exe";
constexpr const WCHAR* kDesktopClass = u"DesktopExplorerWindow";

// The desktop's state, in its user data: whether it shows the Today rows, and whether the
// owner row is lit (the stylus is down on it).
constexpr LONG_PTR kShowsToday = 1;
constexpr LONG_PTR kOwnerRowLit = 2;

bool ShowsToday(HWND desktop) {
    return (GetWindowLongPtrW(desktop, GWL_USERDATA) & kShowsToday) != 0;
}

bool OwnerRowLit(HWND desktop) {
    return (GetWindowLongPtrW(desktop, GWL_USERDATA) & kOwnerRowLit) != 0;
}

// HKEY_LOCAL_MACHINE\Software\Shell "Taskbar" (DWORD, nonzero): the shell shows the taskbar
// and the Today screen. Without it the desktop is plain and covers the whole screen.
bool TaskbarWanted() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shell", 0, 0, &key) != ERROR_SUCCESS) return false;
    DWORD value = 0, type = 0, size = sizeof(value);
    LONG r = RegQueryValueExW(key, u"Taskbar", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_DWORD && value != 0;
}

RECT OwnerRow(HWND desktop) {
    RECT client{};
    GetClientRect(desktop, &client);
    return TodayOwnerRow(client.right, client.bottom);
}

bool InOwnerRow(HWND desktop, LPARAM lParam) {
    RECT row = OwnerRow(desktop);
    int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    return x >= row.left && x < row.right && y >= row.top && y < row.bottom;
}

void LightOwnerRow(HWND desktop, bool lit) {
    LONG_PTR flags = GetWindowLongPtrW(desktop, GWL_USERDATA) & ~kOwnerRowLit;
    SetWindowLongPtrW(desktop, GWL_USERDATA, lit ? flags | kOwnerRowLit : flags);
    RECT row = OwnerRow(desktop);
    InvalidateRect(desktop, &row, FALSE);
}

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTINGCHANGE:
            if (wParam == SETTINGCHANGE_RESET) {
                MoveWindow(hwnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
                InvalidateRect(hwnd, nullptr, FALSE);  // the Today rows move with the edges
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills everything it is asked to
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(hwnd, &ps)) {
                RECT client{};
                GetClientRect(hwnd, &client);
                if (ShowsToday(hwnd)) {
                    PaintToday(dc, ps.rcPaint, client.right, client.bottom, OwnerRowLit(hwnd));
                } else {
                    HBRUSH background = CreateSolidBrush(kDesktopColour);
                    FillRect(dc, &ps.rcPaint, background);
                    DeleteObject(background);
                }
                EndPaint(hwnd, &ps);
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (ShowsToday(hwnd) && InOwnerRow(hwnd, lParam)) LightOwnerRow(hwnd, true);
            return 0;
        case WM_LBUTTONUP:
            if (OwnerRowLit(hwnd)) {
                LightOwnerRow(hwnd, false);
                if (InOwnerRow(hwnd, lParam))
                    Device::Current().TraceLog().Record("today", {{"item", "owner"}});
            }
            return 0;
        case WM_CLOSE:
            return 0;  // the desktop stays
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

int ShellMain(const std::u16string&) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DesktopProc;
    wc.hbrBackground = nullptr;  // it paints its own background
    wc.lpszClassName = kDesktopClass;
    if (!RegisterClassW(&wc)) return static_cast<int>(GetLastError());
    HWND desktop = CreateWindowExW(0, kDesktopClass, u"Desktop", 0, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                   GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
    if (!desktop) return static_cast<int>(GetLastError());
    SetWindowPos(desktop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The taskbar is in front of everything but is never the foreground window.
    if (TaskbarWanted()) {
        SetWindowLongPtrW(desktop, GWL_USERDATA, kShowsToday);
        InvalidateRect(desktop, nullptr, FALSE);
        if (!CreateTaskbar()) return static_cast<int>(GetLastError());
    }
    auto& ws = Gwes();
    bool nothingForeground = false;
    {
        auto lock = ws.Lock();
        nothingForeground = ws.foreground == 0;
    }
    // It stays at the back, but it is what the user sees. The boot goes on once the desktop
    // is published, so no program's window can come forward before this.
    if (nothingForeground) ws.Activate(desktop.value);
    {
        auto lock = ws.Lock();
        ws.desktop = desktop.value;
        ws.Dev().Sched().WakeAll();
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

void RegisterShellProgram(Kernel& kernel) {
    kernel.RegisterBuiltin(kShellPath, ShellMain);
}

void StartShell(Device& device) {
    uint32_t error = 0;
    auto shell = device.Processes().StartProgram(kShellPath, u"", &error);
    Thread* self = CurrentThread();
    if (!shell || !self) return;
    auto& ws = Gwes();
    auto lock = device.Sched().Lock();
    device.Sched().WaitUntil(
        lock, *self, [&] { return ws.desktop != 0 || shell->exited; }, Scheduler::kForever);
}

}  // namespace ce
