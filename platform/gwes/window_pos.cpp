// Where windows are and whether they show: SetWindowPos and what is built on it (ShowWindow,
// MoveWindow, BringWindowToTop), and the foreground window.
#include <algorithm>

#include "ce/user.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/sync_objects.h"

using namespace ce;

namespace {

constexpr uint32_t kHwndBottom = 1;

// Edges that only touch do not count: a rectangle ending at 100 and one starting at 100 do not
// intersect.
bool Intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What a hidden or moved window uncovers must be painted again.
void InvalidateBeneath(WindowSystem& ws, const Window& w, const RECT& area) {
    // A child uncovers its parent, which is invalidated as a whole; the area is used only for
    // top-level windows.
    if (w.parent) {
        if (auto parent = ws.Find(w.parent)) ws.Invalidate(*parent, nullptr, true);
        return;
    }
    for (uint32_t h : ws.topLevel) {
        auto other = ws.Find(h);
        // Order is not consulted, so an overlapping window in front is repainted as well.
        if (!other || other.get() == &w || !(other->style & WS_VISIBLE)) continue;
        // Its controls lie under the uncovered area too, and paint themselves.
        if (Intersects(other->rect, area)) ws.InvalidateTree(*other);
    }
}

// The lock is released on return, so the window may be gone by the time the caller acts; SetPos
// looks it up again for that reason.
bool CheckWindow(WindowSystem& ws, HWND hwnd) {
    auto lock = ws.Lock();
    if (ws.Find(hwnd.value)) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace

// Works in two locked stages. The first completes the record, the second applies it;
// WM_WINDOWPOSCHANGING goes out between them and WM_WINDOWPOSCHANGED after, both outside this
// function's locks because a window procedure may call back in here. The window is looked up again
// in the second stage, and the result is false if it is missing in either.
bool WindowSystem::SetPos(uint32_t hwnd, uint32_t insertAfter, int x, int y, int cx, int cy, UINT flags,
                          bool traceShowHide) {
    WINDOWPOS pos{HWND(hwnd), HWND(insertAfter), x, y, cx, cy, flags};
    {
        auto lock = Lock();
        auto w = Find(hwnd);
        if (!w) return false;
        // The record a window receives describes the whole new state.
        if (flags & SWP_NOMOVE) {
            pos.x = w->rect.left;
            pos.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = w->Width();
            pos.cy = w->Height();
        }
        pos.cx = std::max(pos.cx, 0);
        pos.cy = std::max(pos.cy, 0);
        bool visible = (w->style & WS_VISIBLE) != 0;
        // A request to show a visible window, or hide a hidden one, is dropped so that the record
        // reports only real changes.
        if ((pos.flags & SWP_SHOWWINDOW) && visible) pos.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
        if ((pos.flags & SWP_HIDEWINDOW) && !visible) pos.flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
    }
    if (!(flags & SWP_NOSENDCHANGING)) Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));

    bool shown = false, hidden = false, raised = false, child = false, visibleNow = false;
    {
        auto lock = Lock();
        auto w = Find(hwnd);
        if (!w) return false;
        // From here on the record counts, not the parameters: the window received a pointer to it
        // and may have changed position, order or flags.
        UINT f = pos.flags;
        child = w->IsChild();
        // Taken before the rectangle is replaced, since the old place is what gets uncovered.
        RECT before = ScreenRect(*w);
        RECT next{f & SWP_NOMOVE ? w->rect.left : pos.x, f & SWP_NOMOVE ? w->rect.top : pos.y, 0, 0};
        // The size is kept by moving the right edge along: a window from 10 to 110 moved to 30
        // ends at 130. Sizes are clamped again because the handler may have made them negative.
        next.right = next.left + (f & SWP_NOSIZE ? w->Width() : std::max(pos.cx, 0));
        next.bottom = next.top + (f & SWP_NOSIZE ? w->Height() : std::max(pos.cy, 0));
        bool moved = next.left != w->rect.left || next.top != w->rect.top || next.right != w->rect.right ||
                     next.bottom != w->rect.bottom;
        if (moved) {
            w->rect = next;
            if ((w->style & WS_VISIBLE) && !(f & SWP_NOREDRAW)) {
                InvalidateBeneath(*this, *w, before);
                Invalidate(*w, nullptr, true);
            }
        }
        if (!(f & SWP_NOZORDER)) {
            // A copy, because comparing the live list with itself after Place would never show a
            // difference.
            std::vector<uint32_t> order = SiblingsOf(*w);
            Place(*w, pos.hwndInsertAfter.value);
            // Coming forward shows what the windows in front hid.
            if (order != SiblingsOf(*w) && (w->style & WS_VISIBLE) && !(f & SWP_NOREDRAW))
                Invalidate(*w, nullptr, true);
            // True for any target but the bottom, even if the order came out the same; it decides
            // activation below.
            raised = pos.hwndInsertAfter.value != kHwndBottom;
            // Moved by a special value (top, bottom, topmost), the window hears the window it
            // now sits behind (its own menu bar aside), or null at the very top.
            uint32_t given = pos.hwndInsertAfter.value;
            if (given == 0 || given == kHwndBottom || given == 0xFFFFFFFFu || given == 0xFFFFFFFEu) {
                auto& list = SiblingsOf(*w);
                auto at = std::find(list.begin(), list.end(), hwnd);
                uint32_t before = 0;
                // Keeps the last window passed on the way from the front. With the order 5, 8, 12
                // and window 12, the result is 8, or 5 if 8 is owned by 12 and follows it. A
                // window missing from the list yields null.
                for (auto it = list.begin(); it != at && at != list.end(); ++it) {
                    auto x = Find(*it);
                    if (x && !(x->followsOwner && x->owner == hwnd)) before = *it;
                }
                pos.hwndInsertAfter = HWND(before);
            }
        }
        // The style is tested again, since the handler may have shown or hidden the window in the
        // meantime.
        if ((f & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            PaintableChanged();
            shown = true;
            // Shown, a window paints with everything inside it, however those were placed.
            if (!(f & SWP_NOREDRAW)) InvalidateTree(*w);
        }
        if ((f & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~static_cast<uint32_t>(WS_VISIBLE);
            PaintableChanged();
            hidden = true;
            if (!(f & SWP_NOREDRAW)) InvalidateBeneath(*this, *w, ScreenRect(*w));
        }
        if (f & SWP_FRAMECHANGED) Invalidate(*w, nullptr, true);
        if ((shown || hidden) && !w->IsChild()) PlaceFollowers(*w);
        visibleNow = (w->style & WS_VISIBLE) != 0;
    }
    if (!child) {
        if (traceShowHide && shown) TraceWindow(hwnd, "show");
        if (traceShowHide && hidden) TraceWindow(hwnd, "hide");
        // Activation needs a visible top-level window that was just shown or placed anywhere but
        // the bottom. A plain move with SWP_NOZORDER therefore activates nothing.
        if (!(pos.flags & SWP_NOACTIVATE) && visibleNow && (shown || raised)) Activate(hwnd);
        if (hidden) ForegroundLeaving(hwnd);
    }
    // Sent even when nothing changed, with the flags and insert position as they stand by now.
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return true;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto& ws = Gwes();
    if (!CheckWindow(ws, hwnd)) return FALSE;
    {
        auto lock = ws.Lock();
        uint32_t after = insertAfter.value;
        // These values are positions rather than handles, so they are not looked up.
        bool special = after == 0 || after == 1 || after == 0xFFFFFFFFu || after == 0xFFFFFFFEu;
        if (!(flags & SWP_NOZORDER) && !special && !ws.Find(after)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!(flags & SWP_NOZORDER) && after == hwnd.value) flags |= SWP_NOZORDER;  // after itself: stays
    }
    return ws.SetPos(hwnd.value, insertAfter.value, x, y, cx, cy, flags) ? TRUE : FALSE;
}

// SWP_NOZORDER makes the null insertAfter meaningless here; without it, null would mean the top.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out, so a visible top-level window is activated as well as raised.
BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Pocket PC has no minimised state: minimising sends a top-level window behind every other
// one, where it stays visible and gives up the foreground.
BOOL ShowWindow(HWND hwnd, int command) {
    auto& ws = Gwes();
    if (command < SW_HIDE || command > 11) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool wasVisible = false, child = false, isForeground = false;
    {
        auto lock = ws.Lock();
        auto w = ws.Find(hwnd.value);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Read before any message is sent, because the return value reports the earlier
        // visibility, not the outcome.
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = w->IsChild();
        isForeground = ws.foreground == hwnd.value;
    }
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    uint32_t h = hwnd.value;
    switch (command) {
        case SW_HIDE:
            if (!wasVisible) break;
            ws.Send(h, WM_SHOWWINDOW, FALSE, 0);
            ws.SetPos(h, 0, 0, 0, 0, 0, keep | SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case 11:  // SW_FORCEMINIMIZE
            // A child has no place behind the other windows to go to, so it is simply shown where
            // it is.
            if (child) {
                if (!wasVisible) ws.Send(h, WM_SHOWWINDOW, TRUE, 0);
                ws.SetPos(h, 0, 0, 0, 0, 0, keep | SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
                break;
            }
            if (!wasVisible) ws.Send(h, WM_SHOWWINDOW, TRUE, 0);
            ws.SetPos(h, kHwndBottom, 0, 0, 0, 0, keep | SWP_SHOWWINDOW | SWP_NOACTIVATE);
            // SetPos gives up the foreground only for a window it hides, and this one stays
            // visible, so it is done here.
            if (isForeground) ws.ForegroundLeaving(h);
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            if (wasVisible) break;
            ws.Send(h, WM_SHOWWINDOW, TRUE, 0);
            // For a top-level window, SW_SHOWNOACTIVATE also moves it to the top, while SW_SHOWNA
            // keeps its place in the order. A child keeps its place either way.
            ws.SetPos(
                h, 0, 0, 0, 0, 0,
                keep | SWP_SHOWWINDOW | SWP_NOACTIVATE | (command == SW_SHOWNA || child ? SWP_NOZORDER : 0));
            break;
        default:  // SW_SHOWNORMAL, SW_SHOWMAXIMIZED, SW_SHOW, SW_RESTORE, SW_SHOWDEFAULT
            if (!wasVisible) {
                ws.Send(h, WM_SHOWWINDOW, TRUE, 0);
                ws.SetPos(h, 0, 0, 0, 0, 0,
                          keep | SWP_SHOWWINDOW | (child ? SWP_NOZORDER | SWP_NOACTIVATE : 0));
            } else if (!child && !isForeground) {
                // With neither SWP_NOZORDER nor SWP_NOACTIVATE, the zero insertAfter means the
                // top, which SetPos counts as raised and follows with activation.
                ws.SetPos(h, 0, 0, 0, 0, 0, keep);  // already showing: it comes forward and is activated
            }
            break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    auto& ws = Gwes();
    bool paint = false;
    {
        auto lock = ws.Lock();
        auto w = ws.Find(hwnd.value);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Paints at once by sending WM_PAINT directly, but only if something is invalid and the
        // window can be seen. Otherwise the call succeeds without a message.
        paint = w->invalid && ws.IsVisible(*w);
    }
    if (paint) ws.Send(hwnd.value, WM_PAINT, 0, 0);
    return TRUE;
}

// A handle with its lowest bit set asks for the window's owned windows (its dialogs) to
// come forward with it; the frontmost visible one of them becomes the foreground window.
BOOL SetForegroundWindow(HWND hwnd) {
    auto& ws = Gwes();
    uint32_t raw = hwnd.value;
    bool withOwned = (raw & 1u) != 0;
    // Both low bits are cleared though only the lowest is read: 0x105 becomes 0x104 with withOwned
    // true.
    raw &= ~3u;
    uint32_t top = 0;
    {
        auto lock = ws.Lock();
        top = ws.TopLevelOf(raw);
        if (!top) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    // The window to activate is the one BringForward returns, which may be an owned dialog instead
    // of top itself.
    uint32_t front = ws.BringForward(top, withOwned);
    ws.Activate(front);
    return TRUE;
}

HWND GetForegroundWindow() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    return HWND(ws.foreground);
}

HWND SetActiveWindow(HWND hwnd) {
    auto& ws = Gwes();
    uint32_t old = 0;
    {
        auto lock = ws.Lock();
        auto w = ws.Find(hwnd.value);
        // Only a top-level window of the calling thread is accepted; a child or another thread's
        // window fails like a bad handle.
        if (!w || w->IsChild() || w->thread != &Self()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Read before Activate runs, since that may replace the value to be returned.
        old = ws.OwnQueue()->active;
    }
    ws.Activate(ws.BringForward(hwnd.value, false));
    return HWND(old);
}

HWND GetActiveWindow() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    // Answers from the calling thread's own queue, so it can differ from the foreground window,
    // which is held once for the whole system.
    return HWND(ws.OwnQueue()->active);
}
