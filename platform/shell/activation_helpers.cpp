// The shell's helpers for a top-level window's WM_ACTIVATE and WM_SETTINGCHANGE.
#include <windows.h>
#include <aygshell.h>

namespace {

bool IsWithin(HWND hwnd, HWND window) {
    return hwnd && (hwnd == window || IsChild(window, hwnd));
}

}  // namespace

// Leaving, the window's focused control is remembered; coming back, it gets the focus again
// (when it is still there and enabled).
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
    if (!info || info->cbSize != sizeof(SHACTIVATEINFO) || !IsWindow(hwnd)) return FALSE;
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (IsWithin(focus, hwnd)) info->hwndLastFocus = focus;
        info->fActive = 0;
        return TRUE;
    }
    info->fActive = 1;
    HWND last = info->hwndLastFocus;
    if (IsWindow(last) && IsWithin(last, hwnd) && IsWindowEnabled(last)) SetFocus(last);
    return TRUE;
}

// After the screen changed (SETTINGCHANGE_RESET) a window that filled the old work area, from
// the taskbar down to the bottom of the screen, is fitted to the new one.
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info) {
    if (!info || !IsWindow(hwnd)) return FALSE;
    if (wParam != SETTINGCHANGE_RESET) return TRUE;
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) return TRUE;
    int top = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYFULLSCREEN);
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (r.left == 0 && r.top == top)
        MoveWindow(hwnd, 0, top, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - top, TRUE);
    return TRUE;
}
