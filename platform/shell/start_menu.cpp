// The Start menu window. It belongs to the taskbar (its owner), is in front of everything,
// and goes away once it is used or another window is brought forward.
#include "platform/shell/start_menu.h"

#include <iterator>

#include "platform/shell/shell_look.h"

namespace ce {

namespace {

constexpr const WCHAR* kSettingsProgram = u"\\Windows\\ctlpnl.exe";
constexpr int kEntryHeight = 24;
constexpr int kMenuWidth = 100;

// One per menu window, made in OpenStartMenu and freed at WM_NCDESTROY; the window's GWL_USERDATA
// holds the only lasting pointer to it.
struct MenuState {
    HWND bar{};
    int pressed = -1;  // the entry the stylus went down on
};

MenuState* StateOf(HWND menu) {
    return reinterpret_cast<MenuState*>(GetWindowLongPtrW(menu, GWL_USERDATA));
}

// The sign of y is tested as well, because integer division rounds toward zero and would place y =
// -5 in entry 0. At scale 1, y = 30 gives entry 1, and y = 48 gives 2, past the two entries, so
// -1.
int EntryAt(int y) {
    int index = y / (kEntryHeight * ShellScale());
    return y >= 0 && index < static_cast<int>(std::size(kStartEntries)) ? index : -1;
}

// Settings is the control-panel host; nothing happens on a device image without it.
void StartSettings() {
    if (GetFileAttributesW(kSettingsProgram) == INVALID_FILE_ATTRIBUTES) return;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpFile = kSettingsProgram;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}

void Run(StartEntry entry) {
    switch (entry) {
        case StartEntry::Today:
            SetForegroundWindow(GetDesktopWindow());
            break;
        case StartEntry::Settings:
            StartSettings();
            break;
    }
}

void Paint(HWND menu, const MenuState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(menu, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(menu, &client);
    int s = ShellScale();
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = MakeShellFont(12, false);
    for (int i = 0; i < static_cast<int>(std::size(kStartEntries)); ++i) {
        RECT row{0, i * kEntryHeight * s, client.right, (i + 1) * kEntryHeight * s};
        bool lit = i == state.pressed;
        if (lit) {
            HBRUSH brush = CreateSolidBrush(RGB(0x1C, 0x3C, 0x8C));
            FillRect(dc, &row, brush);
            DeleteObject(brush);
        }
        // Indented only after the fill, so the highlight spans the full width.
        row.left += 8 * s;
        DrawShellText(dc, StartEntryText(kStartEntries[i]), row, DT_LEFT | DT_VCENTER,
                      lit ? RGB(0xFF, 0xFF, 0xFF) : RGB(0, 0, 0), font);
    }
    DeleteObject(font);
    EndPaint(menu, &ps);
}

LRESULT CALLBACK StartMenuProc(HWND menu, UINT message, WPARAM wParam, LPARAM lParam) {
    MenuState* state = StateOf(menu);
    // Messages sent while CreateWindowExW is still running come before the state is attached.
    if (!state) return DefWindowProcW(menu, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing first would only flicker.
            return 1;
        case WM_PAINT:
            Paint(menu, *state);
            return 0;
        case WM_LBUTTONDOWN:
            state->pressed = EntryAt(static_cast<int16_t>(HIWORD(lParam)));
            InvalidateRect(menu, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP: {
            int entry = EntryAt(static_cast<int16_t>(HIWORD(lParam)));
            // Only a stylus lifted on the entry it went down on counts. The test for entry >= 0
            // keeps a press and release both outside the entries, -1 and -1, from matching.
            bool chosen = entry >= 0 && entry == state->pressed;
            state->pressed = -1;
            if (!chosen) {
                InvalidateRect(menu, nullptr, FALSE);
                return 0;
            }
            // This deletes the state through WM_NCDESTROY, so nothing after it may use `state`;
            // `entry` is a local and stays valid.
            DestroyWindow(menu);  // closed first, so what starts comes forward over nothing of it
            Run(kStartEntries[entry]);
            return 0;
        }
        case WM_ACTIVATE:
            // Posted rather than destroyed here, so the change of activation finishes before the
            // window goes.
            if (LOWORD(wParam) == WA_INACTIVE) PostMessageW(menu, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE:
            DestroyWindow(menu);
            return 0;
        case WM_DESTROY:
            InvalidateRect(state->bar, nullptr, FALSE);  // the Start area shows it closed
            return 0;
        case WM_NCDESTROY:
            // Cleared before the delete, so a later message finds null and not a freed state.
            SetWindowLongPtrW(menu, GWL_USERDATA, 0);
            delete state;
            return 0;
        default:
            return DefWindowProcW(menu, message, wParam, lParam);
    }
}

}  // namespace

const WCHAR* StartEntryText(StartEntry entry) {
    switch (entry) {
        case StartEntry::Today:
            return u"Today";
        case StartEntry::Settings:
            return u"Settings";
    }
    return u"";
}

HWND OpenStartMenu(HWND bar) {
    WNDCLASSW wc{};
    // The class stays registered after the menu closes, so later openings skip the registration.
    if (!GetClassInfoW(nullptr, kStartMenuClass, &wc)) {
        wc.lpfnWndProc = StartMenuProc;
        wc.lpszClassName = kStartMenuClass;
        if (!RegisterClassW(&wc)) return HWND();
    }
    int s = ShellScale();
    RECT barRect{};
    GetWindowRect(bar, &barRect);
    // Two rows at scale 1 make 2 * 24 + 2 = 50; the extra 2 covers the one-pixel border above and
    // below.
    int height = static_cast<int>(std::size(kStartEntries)) * kEntryHeight * s + 2;
    HWND menu = CreateWindowExW(WS_EX_TOPMOST, kStartMenuClass, kStartMenuTitle, WS_POPUP | WS_BORDER, 0,
                                barRect.bottom, kMenuWidth * s, height, bar, nullptr, nullptr, nullptr);
    if (!menu) return HWND();
    SetWindowLongPtrW(menu, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new MenuState{bar}));
    // Shown only now that the state is attached, so the first paint finds it. SWP_NOACTIVATE is
    // left out, so the menu becomes active and later gets the WM_ACTIVATE that closes it.
    SetWindowPos(menu, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return menu;
}

}  // namespace ce
