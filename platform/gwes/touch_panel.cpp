// mouse_event on the touch panel: the stylus position, taps to the window under the stylus,
// drags to the window it went down on, the wheel to the focus window, the extra buttons of
// a pointing device, capture, and the shell's tap-and-hold.
#include "platform/gwes/touch_panel.h"

#include <algorithm>
#include <cstdlib>

#include "ce/user.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/thread.h"

using namespace ce;

namespace ce {

int AbsoluteToPixel(int64_t value, int size) {
    value = std::clamp<int64_t>(value, 0, 65535);
    return static_cast<int>(value * size / 65536);
}

}  // namespace ce

namespace {

// With the lock held: the window mouse messages go to — the capture, the window the stylus
// went down on while it is down, otherwise the one under the point.
uint32_t MouseTarget(WindowSystem& ws) {
    if (ws.stylus.capture && ws.Find(ws.stylus.capture)) return ws.stylus.capture;
    if (ws.stylus.down && ws.stylus.target && ws.Find(ws.stylus.target)) return ws.stylus.target;
    return ws.HitTest(ws.stylus.pos);
}

WPARAM ButtonState(const WindowSystem& ws) {
    WPARAM keys = 0;
    if (ws.stylus.down) keys |= MK_LBUTTON;
    if (ws.stylus.rightDown) keys |= MK_RBUTTON;
    if (ws.stylus.middleDown) keys |= MK_MBUTTON;
    if (ws.keys.down[VK_SHIFT]) keys |= MK_SHIFT;
    if (ws.keys.down[VK_CONTROL]) keys |= MK_CONTROL;
    return keys;
}

// With the lock held: queues a mouse message with the point in the window's client area.
void PostMouse(WindowSystem& ws, uint32_t hwnd, UINT message, WPARAM keys) {
    auto w = ws.Find(hwnd);
    if (!w) return;
    RECT client = ws.ClientScreenRect(*w);
    POINT p = ws.stylus.pos;
    ws.PostInput(*w, message, keys, MAKELPARAM(p.x - client.left, p.y - client.top), p);
}

// A tap on a window of another top-level window brings that one forward, as the shell does
// (not while a window holds the capture: the tap is that window's).
void ActivateUnder(WindowSystem& ws, uint32_t hwnd) {
    uint32_t top = 0;
    {
        auto lock = ws.Lock();
        top = ws.TopLevelOf(hwnd);
        auto w = ws.Find(top);
        if (!w || top == ws.foreground || (w->exStyle & WS_EX_NOACTIVATE)) return;
    }
    ws.Activate(ws.BringForward(top, false));
}

// With the lock held: the stylus has been still long enough on a window that asked for
// gestures; it gets WM_CONTEXTMENU (once per down) ahead of anything that follows.
void CheckHold(WindowSystem& ws) {
    TouchPanel& s = ws.stylus;
    if (!s.down || s.held || s.strayed) return;
    if (ws.Dev().Clock().NowMs() - s.downTime < kHoldMs) return;
    auto w = ws.Find(s.target);
    if (!w || !w->gestures) return;
    s.held = true;
    ws.PostInput(*w, WM_CONTEXTMENU, static_cast<WPARAM>(w->handle), MAKELPARAM(s.pos.x, s.pos.y), s.pos);
    ws.Dev().TraceLog().Record("gesture", {{"type", "tapandhold"},
                                           {"hwnd", w->handle},
                                           {"x", s.pos.x},
                                           {"y", s.pos.y},
                                           {"class", w->cls->name}});
}

// With the lock held: WM_LBUTTONDBLCLK when this down completes a double tap on `target`,
// else WM_LBUTTONDOWN (and the down is remembered as a possible first tap).
UINT DownMessage(WindowSystem& ws, uint32_t target, uint64_t now) {
    TouchPanel& s = ws.stylus;
    auto w = ws.Find(target);
    bool wants = w && w->cls && (w->cls->info.style & CS_DBLCLKS);
    int half = kDoubleTapSide * ws.Scale() / 2;
    bool second = wants && s.firstTapTarget == target && now - s.firstTapTime <= kDoubleTapMs &&
                  std::abs(s.pos.x - s.firstTapPos.x) <= half && std::abs(s.pos.y - s.firstTapPos.y) <= half;
    if (second) {
        s.firstTapTarget = 0;
        return WM_LBUTTONDBLCLK;
    }
    s.firstTapTarget = target;
    s.firstTapTime = now;
    s.firstTapPos = s.pos;
    return WM_LBUTTONDOWN;
}

}  // namespace

UINT GetDoubleClickTime() {
    return static_cast<UINT>(kDoubleTapMs);
}

// Coordinates: with MOUSEEVENTF_ABSOLUTE, dx and dy are 0..65535 across the screen and set the
// stylus position (with or without MOUSEEVENTF_MOVE); without it, MOUSEEVENTF_MOVE moves the
// position by dx, dy pixels (signed), clamped to the screen. The panel has no hover: moving
// with nothing pressed changes the position and sends nothing.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR) {
    auto& ws = Gwes();
    Device& device = ws.Dev();
    device.TraceLog().Record("mouse_event", {{"flags", flags},
                                             {"dx", static_cast<int32_t>(dx)},
                                             {"dy", static_cast<int32_t>(dy)},
                                             {"data", static_cast<int32_t>(data)}});
    uint32_t activate = 0;
    {
        auto lock = ws.Lock();
        TouchPanel& s = ws.stylus;
        const auto [width, height] = ws.display.Size();
        POINT before = s.pos;
        if (flags & MOUSEEVENTF_ABSOLUTE) {
            s.pos.x = AbsoluteToPixel(static_cast<int32_t>(dx), width);
            s.pos.y = AbsoluteToPixel(static_cast<int32_t>(dy), height);
        } else if (flags & MOUSEEVENTF_MOVE) {
            s.pos.x = std::clamp<LONG>(s.pos.x + static_cast<int32_t>(dx), 0, width - 1);
            s.pos.y = std::clamp<LONG>(s.pos.y + static_cast<int32_t>(dy), 0, height - 1);
        }
        bool moved = s.pos.x != before.x || s.pos.y != before.y;
        if (moved && s.down) {
            if (std::abs(s.pos.x - s.downPos.x) > kHoldTolerance ||
                std::abs(s.pos.y - s.downPos.y) > kHoldTolerance)
                s.strayed = true;
            CheckHold(ws);
            PostMouse(ws, MouseTarget(ws), WM_MOUSEMOVE, ButtonState(ws));
        } else if (moved && (s.capture || s.rightDown || s.middleDown)) {
            if (uint32_t t = MouseTarget(ws)) PostMouse(ws, t, WM_MOUSEMOVE, ButtonState(ws));
        }

        if ((flags & MOUSEEVENTF_LEFTDOWN) && !s.down) {
            uint32_t target = MouseTarget(ws);
            s.down = true;
            s.target = target;
            s.downTime = device.Clock().NowMs();
            s.downPos = s.pos;
            s.strayed = false;
            s.held = false;
            if (target) {
                PostMouse(ws, target, DownMessage(ws, target, s.downTime), ButtonState(ws));
                if (!s.capture) activate = target;
            }
        }
        if ((flags & MOUSEEVENTF_LEFTUP) && s.down) {
            CheckHold(ws);
            uint32_t target = MouseTarget(ws);
            s.down = false;
            s.target = 0;
            if (target) PostMouse(ws, target, WM_LBUTTONUP, ButtonState(ws));
        }
        struct Button {
            DWORD downFlag, upFlag;
            bool TouchPanel::*state;
            UINT downMessage, upMessage;
        };
        static constexpr Button buttons[] = {
            {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, &TouchPanel::rightDown, WM_RBUTTONDOWN,
             WM_RBUTTONUP},
            {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, &TouchPanel::middleDown, WM_MBUTTONDOWN,
             WM_MBUTTONUP},
        };
        for (const Button& b : buttons) {
            if (flags & b.downFlag) {
                s.*b.state = true;
                if (uint32_t t = MouseTarget(ws)) {
                    PostMouse(ws, t, b.downMessage, ButtonState(ws));
                    if (!activate && !s.capture) activate = t;
                }
            }
            if (flags & b.upFlag) {
                s.*b.state = false;
                if (uint32_t t = MouseTarget(ws)) PostMouse(ws, t, b.upMessage, ButtonState(ws));
            }
        }
        if (flags & MOUSEEVENTF_WHEEL) {
            uint32_t target = 0;
            if (auto fg = ws.Find(ws.foreground)) {
                auto q = ws.QueueIfAny(fg->threadId);
                target = q && q->focus && ws.Find(q->focus) ? q->focus : fg->handle;
            }
            if (auto w = ws.Find(target)) {
                auto delta = static_cast<int16_t>(static_cast<int32_t>(data));
                WPARAM wParam = MAKEWPARAM(static_cast<WORD>(ButtonState(ws)), static_cast<WORD>(delta));
                ws.PostInput(*w, WM_MOUSEWHEEL, wParam, MAKELPARAM(s.pos.x, s.pos.y), s.pos);
            }
        }
    }
    if (activate) ActivateUnder(ws, activate);
}

// The capture belongs to a window of the calling thread; mouse messages go to it until it
// is released, wherever the stylus is.
HWND SetCapture(HWND hwnd) {
    auto& ws = Gwes();
    uint32_t old = 0;
    {
        auto lock = ws.Lock();
        auto w = ws.Find(hwnd.value);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        old = ws.stylus.capture;
        ws.stylus.capture = hwnd.value;
    }
    if (old && old != hwnd.value) ws.Notify(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd.value));
    return HWND(old);
}

BOOL ReleaseCapture() {
    auto& ws = Gwes();
    uint32_t old = 0;
    {
        auto lock = ws.Lock();
        old = ws.stylus.capture;
        ws.stylus.capture = 0;
    }
    if (old) ws.Notify(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = ws.Find(ws.stylus.capture);
    return w && w->thread == CurrentThread() ? HWND(w->handle) : HWND();
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& ws = Gwes();
    auto lock = ws.Lock();
    *point = ws.stylus.pos;
    return TRUE;
}
