// Window classes and windows as programs see them: registration, creation and destruction,
// the window tree, text, long values, rectangles, invalidation and the default procedure.
#include <algorithm>
#include <cstring>

#include "ce/user.h"
#include "platform/gdi/painting.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/sync_objects.h"

using namespace ce;

namespace {

constexpr DWORD kErrorTlwWithWsChild = 1406;
constexpr DWORD kErrorInvalidIndex = 1413;
constexpr DWORD kErrorControlIdNotFound = 1421;

// The window, with the error set when there is none.
std::shared_ptr<Window> Lookup(WindowSystem& ws, HWND hwnd) {
    auto w = ws.Find(hwnd.value);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Compares Thread pointers, not ids. Callers use it to choose between sending a message and
// reading stored state, and to keep focus changes on the thread that owns the window.
bool OnCallingThread(const Window& w) {
    return w.thread == CurrentThread();
}

// In screen coordinates. It takes no lock itself, so the caller holds it while the window's place
// is read.
POINT ClientOrigin(WindowSystem& ws, const Window& w) {
    RECT c = ws.ClientScreenRect(w);
    return POINT{c.left, c.top};
}

// WM_MOVE's position: the client area's origin in the parent's client area (or the screen).
LPARAM MovePosition(WindowSystem& ws, const Window& w) {
    // Both origins are in screen coordinates, so their difference is the place within the parent.
    // With the window's client area at (30, 70) and the parent's at (10, 26), the result packs
    // (20, 44). If the parent can no longer be found, the screen position is used as it is.
    POINT o = ClientOrigin(ws, w);
    if (w.parent)
        if (auto parent = ws.Find(w.parent)) {
            POINT p = ClientOrigin(ws, *parent);
            o.x -= p.x;
            o.y -= p.y;
        }
    return MAKELPARAM(o.x, o.y);
}

// Turns what a program passes as a procedure into one that can be called. It takes the lock itself
// and has released it by the time it returns, so CallWindowProcW makes the call unlocked.
WNDPROC ResolveProc(WindowSystem& ws, WNDPROC proc) {
    auto value = reinterpret_cast<uintptr_t>(proc);
    // A value with bits above the low 32 cannot be a token, so it is taken as a real pointer
    // without a lookup. A smaller value is looked up, and comes back unchanged when no token
    // matches.
    if (value >> 32) return proc;
    auto lock = ws.Lock();
    auto it = ws.procTokens.find(static_cast<uint32_t>(value));
    return it == ws.procTokens.end() ? proc : it->second;
}

// On this 64-bit host a procedure does not fit a LONG: GetWindowLongW hands out a 32-bit
// token for it that SetWindowLongW and CallWindowProcW accept back.
LONG TokenFor(WindowSystem& ws, WNDPROC proc) {
    // Runs with the lock held by the caller, since it reads and may extend procTokens. No
    // procedure gives 0, which is also what GetWindowLongW returns for a missing window.
    if (!proc) return 0;
    // An existing entry is reused, so a procedure keeps one token however often it is asked for,
    // and programs can compare the values they get.
    for (auto& [token, p] : ws.procTokens)
        if (p == proc) return static_cast<LONG>(token);
    uint32_t token = ws.nextProcToken;
    ws.nextProcToken += 4;
    ws.procTokens[token] = proc;
    return static_cast<LONG>(token);
}

}  // namespace

// --- Classes ---------------------------------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wndClass) {
    if (!wndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& ws = Gwes();
    auto lock = ws.Lock();
    uint32_t error = 0;
    // Classes are registered per process id. Register reports the reason for a failure through
    // `error`, which becomes the thread's last error below.
    auto cls = ws.classes.Register(*wndClass, CurrentProcessId(), &error);
    if (!cls) {
        SetLastError(error);
        return 0;
    }
    return cls->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    // Unregister returns an error code, with 0 for success. The instance argument plays no part;
    // the class is found by name and calling process.
    if (uint32_t error = ws.classes.Unregister(className, CurrentProcessId())) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, LPWNDCLASSW wndClass) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto cls = ws.classes.Find(className, CurrentProcessId());
    // Two failures share this branch. A missing class is reported first, even when the output
    // pointer is null as well.
    if (!cls || !wndClass) {
        SetLastError(cls ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wndClass = cls->info;
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w || !className || maxCount <= 0) return 0;
    // One place is kept for the terminator: with maxCount 5, "Button" is cut to "Butt" and 4 is
    // returned. The check above rules out a maxCount of 0, for which the terminator would land
    // before the buffer.
    int n = std::min<int>(static_cast<int>(w->cls->name.size()), maxCount - 1);
    std::copy_n(w->cls->name.data(), n, className);
    className[n] = 0;
    return n;
}

// --- Creation and destruction ----------------------------------------------------------------

// CW_USEDEFAULT places a top-level window at the left edge just below the taskbar and sizes
// it to the rest of the screen; a child window gets 0 for each defaulted value.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto& ws = Gwes();
    Device& device = ws.Dev();
    Thread& self = Self();
    // The injected failure comes before anything is built or linked, so there is nothing to undo.
    if (device.Faults().Hit(fault::kWindowCreate)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // This reference keeps the object alive to the end of the call, even if a message handler
    // destroys the window. Whether the window still exists is therefore asked through
    // ws.Find(hwnd), not through this pointer.
    auto win = std::make_shared<Window>();
    uint32_t hwnd = 0;
    {
        // Class lookup, linking and handle assignment happen under one hold of the lock, so other
        // threads see either no window or one with its fields set. The messages follow after the
        // lock is released, because they run program code.
        auto lock = ws.Lock();
        uint32_t pid = self.Owner().Id();
        auto cls = ws.classes.Find(className, pid);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        std::shared_ptr<Window> parentWindow;
        if (parent) {
            parentWindow = ws.Find(parent.value);
            if (!parentWindow) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        bool child = (style & WS_CHILD) != 0;
        if (child && !parentWindow) {
            SetLastError(kErrorTlwWithWsChild);
            return nullptr;
        }
        if (child) {
            if (x == CW_USEDEFAULT) x = 0;
            if (y == CW_USEDEFAULT) y = 0;
            if (width == CW_USEDEFAULT) width = 0;
            if (height == CW_USEDEFAULT) height = 0;
        } else {
            // A defaulted x decides y too, and a defaulted width decides height, even when the
            // caller gave a number for the second one. On a 240 × 320 screen with a 26-pixel
            // taskbar, defaults give position (0, 26) and size 240 × 294. Position is settled
            // first because the size is computed from it.
            int top = ws.display.TaskbarHeight();
            if (x == CW_USEDEFAULT) {
                x = 0;
                y = top;
            } else if (y == CW_USEDEFAULT) {
                y = top;
            }
            if (width == CW_USEDEFAULT) {
                width = ws.display.Width() - x;
                height = ws.display.Height() - y;
            } else if (height == CW_USEDEFAULT) {
                height = ws.display.Height() - y;
            }
        }
        win->cls = cls;
        win->title = CopyString(windowName);
        win->style = style & ~static_cast<DWORD>(WS_VISIBLE);  // shown once created, as ShowWindow does
        win->exStyle = exStyle;
        // A negative size becomes 0, so the rectangle is never inverted. This also covers a
        // defaulted width when x lies beyond the screen: x = 300 on a 240-pixel display gives -60,
        // stored as width 0.
        win->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        // The same parent argument means two things: the parent of a child window, or the owner of
        // a top-level one. For an owner it is first taken up to its top-level window, so naming a
        // control makes the window around it the owner.
        if (child)
            win->parent = parentWindow->handle;
        else if (parentWindow)
            win->owner = ws.TopLevelOf(parentWindow->handle);
        // The window gets its own copy of the class procedure, so replacing it through GWL_WNDPROC
        // affects this window and not others of the class.
        win->proc = cls->info.lpfnWndProc;
        win->instance = instance ? instance : cls->info.hInstance;
        // For a child, the menu argument carries the control id that GetDlgItem searches for. A
        // top-level window gets id 0.
        win->id = child ? menu.value : 0;
        win->extraBytes = cls->info.cbWndExtra;
        win->thread = &self;
        win->threadId = self.Id();
        win->processId = pid;
        win->gestures = (cls->info.style & CS_TAPANDHOLD) != 0;
        // The handle has to exist before the window goes into the window map or its parent's child
        // list, since both refer to it by handle.
        hwnd = device.Handles().Insert(win, pid);
        win->handle = hwnd;
        ws.windows[hwnd] = win;
        ws.PaintableChanged();
        ++cls->liveWindows;
        if (child)
            parentWindow->children.push_back(hwnd);  // a new child goes behind its siblings
        else
            ws.Place(*win, (exStyle & WS_EX_TOPMOST) ? 0xFFFFFFFFu : 0u);
        ws.QueueOf(self);
    }
    // Carries the position and size after the defaults were resolved, so handlers see real numbers
    // instead of CW_USEDEFAULT. The style is the caller's, still with WS_VISIBLE. The structure
    // lives on this stack and is gone once creation returns, so a handler must not keep the
    // pointer.
    CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    // A zero answer refuses the window at the first step. It then gets WM_NCDESTROY and is removed
    // directly, without going through ws.Destroy as a refusal of WM_CREATE does. DefWindowProcW
    // answers TRUE, so a procedure that passes the message on is accepted.
    if (!ws.Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        ws.Send(hwnd, WM_NCDESTROY, 0, 0);
        auto lock = ws.Lock();
        ws.Remove(hwnd);
        return nullptr;
    }
    if (ws.Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        ws.Destroy(hwnd);
        return nullptr;
    }
    {
        auto lock = ws.Lock();
        win->created = true;
    }
    // Size and position are collected while locked and sent once the lock is released. The whole
    // window is also marked for painting with its background erased.
    LPARAM size = 0, position = 0;
    {
        auto lock = ws.Lock();
        if (!ws.Find(hwnd)) return nullptr;  // destroyed while being created
        RECT client = ws.ClientRect(*win);
        size = MAKELPARAM(client.right, client.bottom);
        position = MovePosition(ws, *win);
        ws.Invalidate(*win, nullptr, true);
    }
    ws.Send(hwnd, WM_SIZE, SIZE_RESTORED, size);
    ws.Send(hwnd, WM_MOVE, 0, position);
    // Tests the caller's style, because the bit was taken out of the stored one above. ShowWindow
    // thus finds a hidden window and does the whole job of showing it.
    if (style & WS_VISIBLE) ShowWindow(HWND(hwnd), SW_SHOW);
    {
        auto lock = ws.Lock();
        // The handlers for WM_SIZE, WM_MOVE or showing may have destroyed the window, so the
        // handle is returned only if it still names one.
        if (!ws.Find(hwnd)) return nullptr;
    }
    return HWND(hwnd);
}

BOOL DestroyWindow(HWND hwnd) {
    auto& ws = Gwes();
    {
        auto lock = ws.Lock();
        // Any thread may destroy any window, as on the device; the window's own thread gets
        // WM_DESTROY and WM_NCDESTROY through its queue as the window goes.
        if (!Lookup(ws, hwnd)) return FALSE;
    }
    if (ws.Destroy(hwnd.value)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // gone, or already on its way
    return FALSE;
}

// --- State -----------------------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    // A window being destroyed still counts as long as it is in the map, whereas FindWindowW
    // passes over it.
    return ws.windows.contains(hwnd.value) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = ws.Find(hwnd.value);
    // Uses Find instead of Lookup: an unknown handle is simply not visible, and the last error
    // stays as it was.
    return w && ws.IsVisible(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    return w && ws.IsEnabled(*w) ? TRUE : FALSE;
}

// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto& ws = Gwes();
    bool wasDisabled = false;
    {
        auto lock = ws.Lock();
        auto w = Lookup(ws, hwnd);
        if (!w) return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Nothing to change: no message, no repaint. With enable TRUE on an enabled window, both
        // sides are false and FALSE is returned. `!enable` also brings any nonzero BOOL down to a
        // plain bool for the comparison.
        if (wasDisabled == !enable) return wasDisabled;
        if (enable)
            w->style &= ~static_cast<uint32_t>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
        ws.Invalidate(*w, nullptr, true);
    }
    ws.Send(hwnd.value, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if (!enable) {
        bool hadFocus = false;
        {
            auto lock = ws.Lock();
            auto w = ws.Find(hwnd.value);
            // The window is looked up again because its WM_ENABLE handler ran unlocked and may
            // have destroyed it or moved the focus. OwnQueue is the calling thread's queue, so its
            // focus says something only about windows of that thread.
            if (w && OnCallingThread(*w)) hadFocus = ws.OwnQueue()->focus == hwnd.value;
        }
        if (hadFocus) ws.ChangeFocus(0);  // a disabled window keeps no keyboard focus
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = ws.Find(hwnd.value);
    // A window is not its own child, and one without a parent is nobody's child. An owned
    // top-level window therefore gives FALSE for its owner.
    return w && w->parent && parent.value != hwnd.value && ws.IsDescendant(hwnd.value, parent.value) ? TRUE
                                                                                                     : FALSE;
}

HWND GetDesktopWindow() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    return HWND(ws.desktop);
}

// Top-level windows only, front to back, hidden ones too; names compare without case.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    for (uint32_t h : ws.topLevel) {
        auto w = ws.Find(h);
        if (!w || w->destroying) continue;
        if (className) {
            // A class name may be an atom carried in the pointer value. It must be recognised
            // before the name comparison, which would otherwise read it as an address.
            if (IS_INTRESOURCE(className)) {
                if (w->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))) continue;
            } else if (!SameName(w->cls->name, className)) {
                continue;
            }
        }
        // Compares the stored title without sending WM_GETTEXT, so no window procedure runs under
        // the lock. A null name matches any title.
        if (windowName && !SameName(w->title, windowName)) continue;
        return HWND(h);
    }
    return nullptr;
}

// A child's parent; a top-level window's owner.
HWND GetParent(HWND hwnd) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w) return nullptr;
    return HWND(w->IsChild() ? w->parent : w->owner);
}

HWND SetParent(HWND child, HWND newParent) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, child);
    if (!w) return nullptr;
    std::shared_ptr<Window> p;
    if (newParent) {
        p = Lookup(ws, newParent);
        if (!p) return nullptr;
        // A window must not move beneath one of its own descendants, since the parent links would
        // then form a loop and walks up the tree, like the one in SetFocus, would not end.
        if (ws.IsDescendant(newParent.value, child.value)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    // Returned on success. It is 0 for a window that had no parent, so a null result alone does
    // not mean failure.
    uint32_t old = w->parent;
    // The order matters: Unlink runs while the window still describes its old place, Place after
    // it describes the new one. The rectangle keeps its numbers but changes meaning: a window at
    // (10, 40) on the screen ends up at (10, 40) in the new parent's client area.
    ws.Unlink(*w);
    if (p) {
        w->parent = p->handle;
        w->style |= WS_CHILD;
        w->owner = 0;
    } else {
        w->parent = 0;
        w->style &= ~static_cast<uint32_t>(WS_CHILD);
    }
    ws.PaintableChanged();
    ws.Place(*w, 0);
    ws.Invalidate(*w, nullptr, true);
    return HWND(old);
}

HWND GetWindow(HWND hwnd, UINT command) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w) return nullptr;
    // Owner and first child come from the window itself, so they are answered before the sibling
    // list is needed. The child list runs front to back, which makes its first entry the
    // frontmost.
    if (command == GW_OWNER) return HWND(w->owner);
    if (command == GW_CHILD) return HWND(w->children.empty() ? 0u : w->children.front());
    auto& list = ws.SiblingsOf(*w);
    // If the window is not in the list, `at` is the end. Both neighbour cases test for that before
    // stepping, because moving past the end or before the beginning is undefined.
    auto at = std::find(list.begin(), list.end(), hwnd.value);
    switch (command) {
        case GW_HWNDFIRST:
            return HWND(list.empty() ? 0u : list.front());
        case GW_HWNDLAST:
            return HWND(list.empty() ? 0u : list.back());
        case GW_HWNDNEXT:
            // In a list A, B, C the next of B is C, behind it, and the next of C is 0.
            return HWND(at == list.end() || std::next(at) == list.end() ? 0u : *std::next(at));
        case GW_HWNDPREV:
            return HWND(at == list.begin() || at == list.end() ? 0u : *std::prev(at));
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, dialog);
    if (!w) return nullptr;
    // Looks at direct children only, front to back, so the frontmost wins when two share an id.
    for (uint32_t c : w->children)
        if (auto child = ws.Find(c); child && child->id == static_cast<uint32_t>(id)) return HWND(c);
    SetLastError(kErrorControlIdNotFound);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    return w && w->IsChild() ? static_cast<int>(w->id) : 0;
}

HWND WindowFromPoint(POINT point) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    return HWND(ws.HitTest(point));
}

// The child (hidden and disabled ones included) under a point of the parent's client area;
// the parent when no child is there; NULL outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, parent);
    if (!w) return nullptr;
    RECT client = ws.ClientRect(*w);
    if (!PointIn(client, point)) return nullptr;
    // A child's rectangle is already in the parent's client coordinates, so the point needs no
    // conversion. The first hit is the frontmost, and the search does not go down into that
    // child's own children.
    for (uint32_t c : w->children)
        if (auto child = ws.Find(c); child && PointIn(child->rect, point)) return HWND(c);
    return parent;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w) return 0;
    if (processId) *processId = w->processId;
    return w->threadId;
}

// --- Long values -----------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            // The cast to LONG keeps the 32-bit view of the value: a style of 0x80000000 comes
            // back as a negative number, not as a large positive one.
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE:
            return static_cast<LONG_PTR>(w->instance.value);
        case GWL_HWNDPARENT:
            return static_cast<LONG_PTR>(w->IsChild() ? w->parent : w->owner);
        case GWL_ID:
            return static_cast<LONG_PTR>(w->id);
        case GWL_USERDATA:
            return w->userData;
        default:
            break;
    }
    // Each slot counts as 4 bytes against the size the class asked for, though it holds a
    // host-sized value. With 8 extra bytes, offsets 0 and 4 pass, while 8 fails because 12 exceeds
    // 8.
    if (index < 0 || index + 4 > w->extraBytes) {
        SetLastError(kErrorInvalidIndex);
        return 0;
    }
    // A slot that was not written yet reads as 0 and is not created by reading.
    auto it = w->extra.find(index);
    return it == w->extra.end() ? 0 : it->second;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
        case GWL_STYLE:
            old = static_cast<LONG>(w->style);
            // Replaces the whole style, so a caller changing one bit must read the rest first. The
            // visible bit may be among those that changed, hence the call to PaintableChanged.
            w->style = static_cast<uint32_t>(value);
            ws.PaintableChanged();
            return old;
        case GWL_EXSTYLE:
            old = static_cast<LONG>(w->exStyle);
            w->exStyle = static_cast<uint32_t>(value);
            return old;
        case GWL_WNDPROC:
            if (w->processId != CurrentProcessId()) {  // no process subclasses another's window
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
            }
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_HINSTANCE:
            old = static_cast<LONG_PTR>(w->instance.value);
            w->instance = HINSTANCE(static_cast<uint32_t>(value));
            return old;
        case GWL_HWNDPARENT:
            // This index changes the owner of a top-level window. A child's parent is changed
            // through SetParent, which also relinks the window in the tree.
            if (w->IsChild()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = w->owner;
            w->owner = static_cast<uint32_t>(value);
            return old;
        case GWL_ID:
            old = w->id;
            w->id = static_cast<uint32_t>(value);
            return old;
        case GWL_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        default:
            break;
    }
    if (index < 0 || index + 4 > w->extraBytes) {
        SetLastError(kErrorInvalidIndex);
        return 0;
    }
    // Indexing creates a missing slot with 0, so the first write returns 0 as the old value.
    old = w->extra[index];
    w->extra[index] = value;
    return old;
}

LONG GetWindowLongW(HWND hwnd, int index) {
    auto& ws = Gwes();
    if (index == GWL_WNDPROC) {
        // GetWindowLongPtrW takes and releases the lock itself. For an unknown window it gives a
        // null procedure and sets the error, and TokenFor turns that into 0.
        auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, index));
        auto lock = ws.Lock();
        return TokenFor(ws, proc);
    }
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    auto& ws = Gwes();
    if (index == GWL_WNDPROC) {
        WNDPROC proc = nullptr;
        {
            auto lock = ws.Lock();
            auto it = ws.procTokens.find(static_cast<uint32_t>(value));
            if (it == ws.procTokens.end()) {  // only a value GetWindowLongW gave out names a procedure
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            // The procedure is copied out so that the lock can be released before
            // SetWindowLongPtrW takes it again.
            proc = it->second;
        }
        auto old =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, index, reinterpret_cast<LONG_PTR>(proc)));
        auto lock = ws.Lock();
        // The previous procedure is handed back as a token too, so a subclassing program can keep
        // the 32-bit value and pass it to CallWindowProcW.
        return TokenFor(ws, old);
    }
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

// --- Text ------------------------------------------------------------------------------------

// A window of the calling thread is asked (WM_GETTEXT), so a control may answer itself;
// another thread's window answers from its stored title without blocking the caller.
int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    auto& ws = Gwes();
    {
        auto lock = ws.Lock();
        auto w = Lookup(ws, hwnd);
        if (!w || !text || maxCount <= 0) return 0;
        if (!OnCallingThread(*w)) {
            int n = std::min<int>(static_cast<int>(w->title.size()), maxCount - 1);
            std::copy_n(w->title.data(), n, text);
            text[n] = 0;
            return n;
        }
    }
    // Sent with the lock released, since the window procedure may call back into these functions.
    // maxCount includes the terminator, as DefWindowProcW expects in wParam.
    return static_cast<int>(
        ws.Send(hwnd.value, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd) {
    auto& ws = Gwes();
    {
        auto lock = ws.Lock();
        auto w = Lookup(ws, hwnd);
        if (!w) return 0;
        if (!OnCallingThread(*w)) return static_cast<int>(w->title.size());
    }
    return static_cast<int>(ws.Send(hwnd.value, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    auto& ws = Gwes();
    {
        auto lock = ws.Lock();
        if (!Lookup(ws, hwnd)) return FALSE;
    }
    return ws.Send(hwnd.value, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// --- Rectangles ------------------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w || !rect) return FALSE;
    *rect = ws.ScreenRect(*w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w || !rect) return FALSE;
    *rect = ws.ClientRect(*w);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w || !point) return FALSE;
    POINT o = ClientOrigin(ws, *w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w || !point) return FALSE;
    POINT o = ClientOrigin(ws, *w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    POINT a{}, b{};
    if (from) {
        auto w = Lookup(ws, from);
        if (!w) return 0;
        a = ClientOrigin(ws, *w);
    }
    if (to) {
        auto w = Lookup(ws, to);
        if (!w) return 0;
        b = ClientOrigin(ws, *w);
    }
    // Null stands for the screen, whose origin stays (0, 0). With client origins (10, 50) and (4,
    // 30) the offset is (6, 20), so point (1, 2) becomes (7, 22), and the result packs 6 in the
    // low word and 20 in the high one.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// --- Painting --------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    if (!hwnd) {
        // Without a window, every window in the map is invalidated whole; the rectangle is
        // ignored.
        for (auto& [h, w] : ws.windows) ws.Invalidate(*w, nullptr, erase != FALSE);
        return TRUE;
    }
    auto w = Lookup(ws, hwnd);
    if (!w) return FALSE;
    ws.Invalidate(*w, rect, erase != FALSE);
    return TRUE;
}

// Validating part of the update rectangle leaves it as it is unless the part covers it all.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w) return FALSE;
    if (!w->invalid) return TRUE;
    // For an update area of (10, 10, 50, 50), validating (0, 0, 60, 60) clears it. Validating (10,
    // 10, 50, 40) changes nothing, and the full area is still due for painting.
    bool covers = !rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                            rect->right >= w->update.right && rect->bottom >= w->update.bottom);
    if (covers) {
        ws.SetInvalid(*w, false);
        w->erase = false;
        w->update = RECT{};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = Lookup(ws, hwnd);
    if (!w) return FALSE;
    // The area is empty when nothing needs painting. The unnamed last argument is ignored, so
    // asking neither erases the background nor changes the paint state.
    if (rect) *rect = w->invalid ? w->update : RECT{};
    return w->invalid ? TRUE : FALSE;
}

// --- Focus -----------------------------------------------------------------------------------

// Only a window of the calling thread takes the focus, and not while it or a window it lies in
// is disabled (the owner of a modal window keeps none); NULL takes it away.
HWND SetFocus(HWND hwnd) {
    auto& ws = Gwes();
    if (hwnd) {
        auto lock = ws.Lock();
        auto w = Lookup(ws, hwnd);
        if (!w) return nullptr;
        if (!OnCallingThread(*w)) return nullptr;
        // Climbs the parent links from the window itself to its top-level window, where parent is
        // 0. One disabled window on the way is enough to refuse the focus.
        for (auto at = w; at; at = at->parent ? ws.Find(at->parent) : nullptr)
            if (!ws.IsEnabled(*at)) return nullptr;
    }
    return HWND(ws.ChangeFocus(hwnd.value));
}

HWND GetFocus() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    return HWND(ws.OwnQueue()->focus);
}

// --- The default window procedure ------------------------------------------------------------

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC real = ResolveProc(Gwes(), proc);
    return real ? real(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& ws = Gwes();
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off before comparing, so 0xF063 still
            // counts as 0xF060. WM_CLOSE is sent instead of destroying the window here, which lets
            // the window's own procedure refuse to close.
            if ((wParam & 0xFFF0) == SC_CLOSE) ws.Send(hwnd.value, WM_CLOSE, 0, 0);
            return 0;
        case WM_SETTEXT: {
            auto lock = ws.Lock();
            auto w = Lookup(ws, hwnd);
            if (!w) return FALSE;
            // This stored title is what GetWindowTextW copies for callers on other threads and
            // what FindWindowW compares.
            w->title = CopyString(reinterpret_cast<LPCWSTR>(lParam));
            return TRUE;
        }
        case WM_GETTEXT: {
            auto lock = ws.Lock();
            auto w = Lookup(ws, hwnd);
            auto* out = reinterpret_cast<WCHAR*>(lParam);
            if (!w || !out || wParam == 0) return 0;
            // wParam counts the terminator. The zero check above has to come first, because 0 - 1
            // would wrap to a huge count and lift the limit on the copy.
            size_t n = std::min(w->title.size(), static_cast<size_t>(wParam - 1));
            std::copy_n(w->title.data(), n, out);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            auto lock = ws.Lock();
            auto w = Lookup(ws, hwnd);
            return w ? static_cast<LRESULT>(w->title.size()) : 0;
        }
        case WM_PAINT:
            return DefaultPaint(hwnd);
        case WM_ERASEBKGND:
            return DefaultEraseBackground(hwnd, HDC(static_cast<uint32_t>(wParam)));
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos) return 0;
            // Only the flags are taken from the message; size and position are read from the
            // window as it is now. A procedure that handles this message without passing it on
            // does not get the WM_MOVE and WM_SIZE sent here.
            LPARAM size = 0, position = 0;
            {
                auto lock = ws.Lock();
                auto w = ws.Find(hwnd.value);
                if (!w) return 0;
                RECT client = ws.ClientRect(*w);
                size = MAKELPARAM(client.right, client.bottom);
                position = MovePosition(ws, *w);
            }
            if (!(pos->flags & SWP_NOMOVE)) ws.Send(hwnd.value, WM_MOVE, 0, position);
            if (!(pos->flags & SWP_NOSIZE)) ws.Send(hwnd.value, WM_SIZE, SIZE_RESTORED, size);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                bool mine = false;
                {
                    auto lock = ws.Lock();
                    auto w = ws.Find(hwnd.value);
                    // Focus follows activation only for an enabled window of the calling thread.
                    // The answer is kept in a local so that ChangeFocus runs after the lock is
                    // released.
                    mine = w && OnCallingThread(*w) && ws.IsEnabled(*w);
                }
                if (mine) ws.ChangeFocus(hwnd.value);
            }
            return 0;
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL: {
            // If the parent's procedure also falls through to this default, the message climbs
            // another level. It ends at a procedure that handles it or at a window that is no
            // child, where the result is 0.
            uint32_t parent = 0;
            {
                auto lock = ws.Lock();
                auto w = ws.Find(hwnd.value);
                if (w && w->IsChild()) parent = w->parent;
            }
            // A child that does not use these hands them to its parent.
            return parent ? ws.Send(parent, message, wParam, lParam) : 0;
        }
        default:
            return 0;
    }
}
