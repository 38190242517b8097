// The taskbar window. Its state (the notification icons, the open Start menu, the icon the
// stylus went down on) belongs to the window, so it lives and dies with it on the shell's
// thread; programs reach it by messages (Shell_NotifyIcon, the probe).
#include "platform/shell/taskbar.h"

#include <aygshell.h>

#include <cstdio>
#include <vector>

#include "platform/shell/full_screen.h"
#include "platform/shell/shell_look.h"
#include "platform/shell/start_menu.h"
#include "platform/gwes/window_system.h"

namespace ce {

namespace {

struct TaskbarState {
    NotifyIconSet icons;
    // Not cleared when the menu closes itself, so it may name a dead window; check IsWindow before
    // using it.
    HWND menu{};
    bool pressed = false;  // the stylus went down on an icon: its UP goes to the same owner
    // A copy, so the UP still reaches the owner if the icon leaves the set while the stylus is
    // down.
    NotifyIcon pressedIcon;
    HWND okPressed{};  // the stylus went down on the ok button of this window
    bool startHidden = false;  // the foreground window asked for no Start icon
};

// The foreground window when it asks for an ok button in the title bar.
HWND OkButtonOwner() {
    HWND fg = GetForegroundWindow();
    return fg && (static_cast<DWORD>(GetWindowLongW(fg, GWL_EXSTYLE)) & WS_EX_CAPTIONOKBTN) ? fg : HWND();
}

// The ok button takes the bar's right end; the icons and the clock move left of it.
RECT OkButtonRect(int barWidth, int barHeight, int s) {
    // At scale 1 on a 240-pixel bar this is x 212 to 240, the full height of the bar.
    return RECT{barWidth - kOkWidth * s, 0, barWidth, barHeight};
}
// Painting, hit-testing and listing all take the icons' right edge from here; if one differed,
// taps would land on the wrong icon.
int IconsRight(int barWidth, int s, bool ok) {
    return ok ? barWidth - kOkWidth * s : barWidth;
}

TaskbarState* StateOf(HWND bar) {
    return reinterpret_cast<TaskbarState*>(GetWindowLongPtrW(bar, GWL_USERDATA));
}

// Paints the background first and the clock last, because the clock's place depends on how many
// icons there are.
void Paint(HWND bar, TaskbarState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(bar, &client);
    int s = ShellScale();
    HBRUSH background = CreateSolidBrush(kTaskbarColour);
    FillRect(dc, &client, background);
    DeleteObject(background);

    RECT start{0, 0, kStartWidth * s, client.bottom};
    bool menuOpen = state.menu && IsWindow(state.menu);
    if (menuOpen) {
        HBRUSH lit = CreateSolidBrush(RGB(0x40, 0x70, 0xD0));
        FillRect(dc, &start, lit);
        DeleteObject(lit);
    }
    HFONT bold = MakeShellFont(12, true);
    if (!state.startHidden) DrawShellText(dc, u"Start", start, DT_CENTER | DT_VCENTER, RGB(0xFF, 0xFF, 0xFF), bold);

    bool ok = OkButtonOwner() != nullptr;
    int right = IconsRight(client.right, s, ok);
    if (ok) {
        RECT box = OkButtonRect(client.right, client.bottom, s);
        DrawShellText(dc, u"ok", box, DT_CENTER | DT_VCENTER, RGB(0xFF, 0xFF, 0xFF), bold);
    }
    const auto& icons = state.icons.Icons();
    // An icon without an image is skipped but keeps its slot, so the indexes stay the same as in
    // OnStylusDown.
    for (size_t i = 0; i < icons.size(); ++i)
        if (icons[i].image) PaintIcon(dc, *icons[i].image, NotifyIconImageRect(i, right, client.bottom, s));

    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR clock[16];
    _snwprintf(clock, 16, u"%d:%02d", now.wHour, now.wMinute);
    DeleteObject(bold);
    // The index one past the last icon names the first free slot, so the clock shifts as icons
    // come and go, ending 2 scaled pixels inside that slot's right edge.
    int clockRight = NotifyIconSlot(icons.size(), right, client.bottom, s).right - 2 * s;
    RECT clockBox{clockRight - kClockWidth * s, 0, clockRight, client.bottom};
    HFONT plain = MakeShellFont(12, false);
    DrawShellText(dc, clock, clockBox, DT_RIGHT | DT_VCENTER, RGB(0xFF, 0xFF, 0xFF), plain);
    DeleteObject(plain);
    EndPaint(bar, &ps);
}

// The bar is hidden while the foreground window wants the whole screen, and back when another
// window comes forward; the Start icon likewise.
void FollowForeground(HWND bar, TaskbarState& state) {
    // The menu hangs from the Start icon, so it is destroyed when either the bar or the icon is
    // hidden. The bar's visibility is compared with the wanted one, so a foreground change that
    // alters nothing doesn't show or hide it again.
    DWORD hides = ShellPartsHiddenByForeground();
    bool hide = (hides & SHFS_HIDETASKBAR) != 0;
    state.startHidden = (hides & SHFS_HIDESTARTICON) != 0;
    if ((hide || state.startHidden) && state.menu && IsWindow(state.menu)) DestroyWindow(state.menu);
    if (hide || state.startHidden) state.menu = HWND();
    bool visible = IsWindowVisible(bar) != FALSE;
    if (hide && visible)
        ShowWindow(bar, SW_HIDE);
    else if (!hide && !visible)
        SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(bar, nullptr, FALSE);
}

void PostCallback(const NotifyIcon& icon, UINT stylusMessage) {
    // An icon with callback message 0 gets no stylus events. For the others wParam carries the
    // icon's id and lParam the mouse message; posting keeps the shell from waiting on the owner.
    if (icon.callbackMessage)
        PostMessageW(HWND(icon.owner), icon.callbackMessage, icon.id, static_cast<LPARAM>(stylusMessage));
}

void OnStylusDown(HWND bar, TaskbarState& state, POINT p) {
    int s = ShellScale();
    RECT client{};
    GetClientRect(bar, &client);
    // Areas are tested in the order Start, ok, icons, and the first that contains the point takes
    // the stylus. Start needs x below 56 at scale 1 and below 112 at scale 2.
    if (p.x < kStartWidth * s) {
        if (state.startHidden) return;
        // The bar is WS_EX_NOACTIVATE, so tapping it doesn't take activation from an open menu;
        // the menu is still there, and a second tap on Start closes it.
        if (state.menu && IsWindow(state.menu)) {
            DestroyWindow(state.menu);
            state.menu = HWND();
        } else {
            state.menu = OpenStartMenu(bar);
        }
        InvalidateRect(bar, nullptr, FALSE);
        return;
    }
    HWND okOwner = OkButtonOwner();
    if (okOwner && p.x >= OkButtonRect(client.right, client.bottom, s).left) {
        state.okPressed = okOwner;
        // Capture brings the UP here even when the stylus slides off the bar; OnStylusUp releases
        // it.
        SetCapture(bar);
        return;
    }
    // Done before the hit test, because removing an icon shifts later ones to other slots.
    if (state.icons.DropDeadOwners()) InvalidateRect(bar, nullptr, FALSE);
    int right = IconsRight(client.right, s, okOwner != nullptr);
    const auto& icons = state.icons.Icons();
    for (size_t i = 0; i < icons.size(); ++i) {
        RECT slot = NotifyIconSlot(i, right, client.bottom, s);
        if (p.x >= slot.left && p.x < slot.right) {
            state.pressed = true;
            state.pressedIcon = icons[i];
            SetCapture(bar);
            PostCallback(icons[i], WM_LBUTTONDOWN);
            return;
        }
    }
}

void OnStylusUp(HWND bar, TaskbarState& state, POINT p) {
    if (state.okPressed) {
        // The button acts when the stylus comes up on it, for the window it went down for.
        HWND owner = state.okPressed;
        state.okPressed = HWND();
        ReleaseCapture();
        RECT client{};
        GetClientRect(bar, &client);
        RECT box = OkButtonRect(client.right, client.bottom, ShellScale());
        // Both must hold: lifting the stylus off the button cancels it, and so does another window
        // coming forward or the owner dropping its ok style meanwhile.
        if (PointIn(box, p) && OkButtonOwner() == owner) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return;
    }
    // A stylus that went down on Start or on an empty part left nothing to finish.
    if (!state.pressed) return;
    state.pressed = false;
    ReleaseCapture();
    // Posted wherever the stylus came up, so an owner that got the DOWN also gets its UP.
    PostCallback(state.pressedIcon, WM_LBUTTONUP);
}

LRESULT CALLBACK TaskbarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    TaskbarState* state = StateOf(bar);
    if (!state) return DefWindowProcW(bar, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            state->icons.DropDeadOwners();
            Paint(bar, *state);
            return 0;
        case WM_LBUTTONDOWN:
            OnStylusDown(bar, *state,
                         POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
            return 0;
        case WM_LBUTTONUP:
            OnStylusUp(bar, *state,
                       POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
            return 0;
        case WM_SETTINGCHANGE:
            if (wParam == SETTINGCHANGE_RESET) {
                // The menu was placed and sized for the old screen, so it is closed rather than
                // moved.
                if (state->menu && IsWindow(state->menu)) DestroyWindow(state->menu);
                MoveWindow(bar, 0, 0, GetSystemMetrics(SM_CXSCREEN), TaskbarHeightNow(), TRUE);
                InvalidateRect(bar, nullptr, FALSE);
            }
            return 0;
        case shell::kNotifyIconRequest: {
            // lParam points at the caller's request and the error is written back through it, so
            // this message has to be sent, not posted, with the request alive until it returns.
            auto* request = reinterpret_cast<shell::NotifyIconRequest*>(lParam);
            state->icons.DropDeadOwners();
            bool ok = state->icons.Apply(static_cast<DWORD>(wParam), request->data, &request->error);
            if (ok) InvalidateRect(bar, nullptr, FALSE);
            return ok;
        }
        case shell::kListNotifyIcons: {
            auto* out = reinterpret_cast<std::vector<probe::NotifyIconView>*>(lParam);
            state->icons.DropDeadOwners();
            RECT client{};
            GetClientRect(bar, &client);
            POINT origin{0, 0};
            // Icon rectangles are relative to the bar; the list reports them in screen
            // coordinates.
            ClientToScreen(bar, &origin);
            const auto& icons = state->icons.Icons();
            for (size_t i = 0; i < icons.size(); ++i) {
                int right = IconsRight(client.right, ShellScale(), OkButtonOwner() != nullptr);
                RECT r = NotifyIconImageRect(i, right, client.bottom, ShellScale());
                r = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
                out->push_back({HWND(icons[i].owner), icons[i].id, icons[i].callbackMessage, icons[i].tip,
                                icons[i].image != nullptr, r});
            }
            return TRUE;
        }
        case kForegroundChanged:
            FollowForeground(bar, *state);
            return 0;
        case WM_CLOSE:
            return 0;  // the bar stays
        case WM_NCDESTROY:
            SetWindowLongPtrW(bar, GWL_USERDATA, 0);
            delete state;
            return 0;
        default:
            return DefWindowProcW(bar, message, wParam, lParam);
    }
}

}  // namespace

HWND CreateTaskbar() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TaskbarProc;
    wc.lpszClassName = kTaskbarClass;
    if (!RegisterClassW(&wc)) return HWND();
    // Created hidden, so the state is in place before its first message that needs it.
    HWND bar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTaskbarClass, kTaskbarTitle, WS_POPUP, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), TaskbarHeightNow(), nullptr, nullptr, nullptr,
                               nullptr);
    if (!bar) return HWND();
    SetWindowLongPtrW(bar, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new TaskbarState));
    SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Set last, when the bar has its state and can act on kForegroundChanged; the lock covers the
    // write to the shared window system.
    auto& ws = Gwes();
    auto lock = ws.Lock();
    ws.foregroundWatcher = bar.value;
    return bar;
}

void RepaintTaskbar() {
    // Found by class, so callers need no handle; without a bar this does nothing.
    if (HWND bar = FindWindowW(kTaskbarClass, nullptr)) InvalidateRect(bar, nullptr, FALSE);
}

}  // namespace ce
