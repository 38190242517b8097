// The shell: a program like any other on the device's API. It owns the desktop window
// ("DesktopExplorerWindow", full screen, behind everything when it starts) and runs its
// message loop until the device shuts down. The desktop follows the screen when the
// display turns, paints itself in one plain light colour wherever it shows, and closing it
// does nothing.
#include "platform/programs/shell32.h"

#include <windows.h>

#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace ce {

namespace {

constexpr const WCHAR* kShellPath = u"\\Windows\\shell32.exe";
constexpr const WCHAR* kDesktopClass = u"DesktopExplorerWindow";

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTINGCHANGE:
            if (wParam == SETTINGCHANGE_RESET)
                MoveWindow(hwnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills everything it is asked to
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(hwnd, &ps)) {
                HBRUSH background = CreateSolidBrush(kDesktopColour);
                FillRect(dc, &ps.rcPaint, background);
                DeleteObject(background);
                EndPaint(hwnd, &ps);
            }
            return 0;
        }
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
