// TrackPopupMenuEx: the menu is a window in front of everything, placed by the alignment
// flags around the given point and kept on the screen. It holds the stylus while it is
// open; a loop of its own runs the thread's messages until the user lifts the stylus on an
// enabled command (whose WM_COMMAND is then posted to the owner) or taps outside the menu.
// Separators and grayed items keep the menu open; a popup item opens its menu at its side.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_look.h"
#include "platform/controls/menu.h"
#include "platform/controls/standard_classes.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/sync_objects.h"

namespace ce {

namespace {

// Track creates its windows by this name and PopupMenuClass registers it; the two must agree.
constexpr const WCHAR* kPopupClass = u"PopupMenu";

// One open menu level. It lives on the stack of its Track call, and the window holds only a
// pointer to it in slot 0, so Track must clear that slot before it returns. The fields done and
// command are written under the kernel lock.
struct Session {
    std::vector<MenuItem> items;
    std::vector<RECT> rects;  // client coordinates, one per item
    HWND owner{};
    HWND window{};
    // Index of the item under the stylus, -1 for none.
    int hot = -1;
    // Set by a press inside the menu. A lift without it is ignored, so lifting the stylus from the
    // tap that opened the menu chooses nothing.
    bool tracking = false;
    bool done = false;
    // The chosen item's id; 0 means the menu closed without a choice.
    UINT command = 0;
    // 0 for the menu TrackPopupMenuEx opens, one more for each submenu.
    int depth = 0;
};

int ItemHeight() {
    return 18 * look::Scale();
}

int SeparatorHeight() {
    return 7 * look::Scale();
}

// Lays the items out top to bottom; the menu's size.
SIZE Layout(Session& session) {
    int s = look::Scale();
    HDC dc = GetDC(HWND());
    HFONT font = look::ControlFont();
    // The width starts at a minimum of 60 units and y one unit down, to leave room for the frame.
    // At scale 1 a text 50 wide needs 50 + 24 = 74, or 86 with a submenu arrow.
    int width = 60 * s, y = s;
    for (const MenuItem& item : session.items) {
        if (!item.IsSeparator()) {
            SIZE text = look::TextSize(dc, item.text.c_str(), font);
            width = std::max<int>(width, text.cx + 24 * s + (item.IsPopup() ? 12 * s : 0));
        }
    }
    DeleteObject(font);
    ReleaseDC(HWND(), dc);
    for (const MenuItem& item : session.items) {
        int h = item.IsSeparator() ? SeparatorHeight() : ItemHeight();
        // Appends one rect per item, separators too, so that one index serves both vectors; Layout
        // must therefore run once per session. At scale 1 an item and a separator take rows 1 to
        // 19 and 19 to 26, and the menu is 27 high.
        session.rects.push_back(RECT{s, y, width - s, y + h});
        y += h;
    }
    return SIZE{width, y + s};
}

// The text as the menu shows it: "&" marks the next letter and is not drawn ("&&" is one).
std::u16string Shown(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and copies what follows it. A "&" at the very end has nothing to mark and
        // is kept: "A&&B&" shows as "A&B&".
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

void Paint(HWND hwnd, Session& session) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    int s = look::Scale();
    look::Fill(dc, client, look::kPaper);
    look::Frame(dc, client, look::kInk, s);
    HFONT font = look::ControlFont();
    for (size_t i = 0; i < session.items.size(); ++i) {
        const MenuItem& item = session.items[i];
        const RECT& r = session.rects[i];
        if (item.IsSeparator()) {
            int mid = (r.top + r.bottom) / 2;
            look::Fill(dc, RECT{r.left + 2 * s, mid, r.right - 2 * s, mid + s}, look::kLine);
            continue;
        }
        // A grayed item can be hot but is not lit, so it keeps its grey ink on plain paper.
        bool lit = static_cast<int>(i) == session.hot && item.Enabled();
        if (lit) look::Fill(dc, r, look::kHighlight);
        COLORREF ink = !item.Enabled() ? look::kGrey : lit ? look::kPaper : look::kInk;
        if (item.flags & MF_CHECKED) look::Check(dc, RECT{r.left + 3 * s, r.top + 4 * s, r.left + 13 * s, r.bottom - 4 * s}, ink);
        RECT text{r.left + 16 * s, r.top, r.right - 4 * s, r.bottom};
        look::Text(dc, Shown(item.text).c_str(), text, DT_LEFT | DT_VCENTER, ink, font);
        if (item.IsPopup()) look::ArrowRight(dc, RECT{r.right - 12 * s, r.top, r.right - 2 * s, r.bottom}, ink);
    }
    DeleteObject(font);
    EndPaint(hwnd, &ps);
}

// The right and bottom edges are excluded, so a point on the border between two rows belongs to
// the lower one alone. The margins around the items give -1.
int ItemAt(const Session& session, POINT p) {
    for (size_t i = 0; i < session.rects.size(); ++i) {
        const RECT& r = session.rects[i];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(i);
    }
    return -1;
}

// Declared ahead because Release opens submenus through it, and its windows call Release in turn.
UINT Track(const std::shared_ptr<Menu>& menu, UINT flags, int x, int y, HWND owner, int depth);

// Under the kernel lock, as the menu's loop reads the session there while it waits.
void Finish(Session& session, UINT command) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    // Both fields change under one lock, so the loop cannot see the session done with an old
    // command.
    session.done = true;
    session.command = command;
    ws.Dev().Sched().WakeAll();
}

// Acts on a lift at p. A command ends the session; the margin, a separator or a grayed item leaves
// it open. A popup item runs the submenu's whole loop inside this call, so this level's window
// procedure returns only after the submenu has closed.
void Release(HWND hwnd, Session& session, POINT p) {
    int i = ItemAt(session, p);
    if (i < 0) return;
    const MenuItem& item = session.items[i];
    if (item.IsSeparator() || !item.Enabled()) return;
    if (!item.IsPopup()) {
        Finish(session, item.id);
        return;
    }
    auto sub = FindMenu(HMENU(item.popup));
    // The submenu may have been destroyed since the items were read, and nesting stops at depth 8;
    // in both cases the tap does nothing and this menu stays.
    if (!sub || session.depth >= 8) return;
    // The submenu's top left corner goes to the item's top right one. Track takes screen
    // coordinates, hence the conversion.
    POINT corner{session.rects[i].right, session.rects[i].top};
    ClientToScreen(hwnd, &corner);
    UINT command = Track(sub, TPM_LEFTALIGN | TPM_TOPALIGN, corner.x, corner.y, session.owner, session.depth + 1);
    // A choice in the submenu ends this level with the same command, and so on up to depth 0. With
    // 0 only the submenu was dismissed, so this level goes on and needs the capture again to hear
    // taps outside it.
    if (command) {
        Finish(session, command);
    } else if (IsWindow(hwnd)) {
        SetCapture(hwnd);  // back to this level
    }
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Ties the window to the Session that Track passed to CreateWindowExW; later messages find
        // it in slot 0.
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* session = ControlState<Session>(hwnd);
    // There is no session before WM_NCCREATE, nor once Track has cleared the slot for
    // DestroyWindow.
    if (!session) return DefWindowProcW(hwnd, message, wParam, lParam);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_ERASEBKGND:
            // Paint fills the whole client area itself, so erasing first would only flicker.
            return 1;
        case WM_PAINT:
            Paint(hwnd, *session);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            RECT client{};
            GetClientRect(hwnd, &client);
            // The capture brings taps from outside the window here too, with coordinates that are
            // negative or beyond the client area. Such a tap dismisses this level.
            if (p.x < client.left || p.x >= client.right || p.y < client.top || p.y >= client.bottom) {
                Finish(*session, 0);
                return 0;
            }
            session->tracking = true;
            session->hot = ItemAt(*session, p);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (session->tracking) {
                int i = ItemAt(*session, p);
                // Repaints only when the stylus crosses to another item; off the items the index
                // is -1 and the highlight goes.
                if (i != session->hot) {
                    session->hot = i;
                    InvalidateRect(hwnd, nullptr, FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (!session->tracking) return 0;
            // Cleared before Release, which may run a submenu's loop that dispatches more messages
            // to this window.
            session->tracking = false;
            Release(hwnd, *session, p);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) Finish(*session, 0);
            return 0;
        case WM_CANCELMODE:
            Finish(*session, 0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The items as one line for the trace, with "&" marks left in: "&Open|-|Save (grayed)".
std::u16string Describe(const std::vector<MenuItem>& items) {
    std::u16string out;
    for (const MenuItem& item : items) {
        if (!out.empty()) out += u"|";
        if (item.IsSeparator()) {
            out += u"-";
            continue;
        }
        out += item.text;
        if (!item.Enabled()) out += u" (grayed)";
    }
    return out;
}

// Runs the thread's messages until the session ends or the owner goes.
void RunUntilDone(Session& session) {
    auto& ws = Gwes();
    Thread& self = Self();
    for (;;) {
        uint64_t seen = 0;
        std::shared_ptr<MessageQueue> queue;
        {
            auto lock = ws.Lock();
            if (session.done) return;
            // If either window has gone nobody can choose or receive a command, so the session
            // ends as dismissed.
            if (!ws.Find(session.window.value) || !ws.Find(session.owner.value)) {
                session.done = true;
                session.command = 0;
                return;
            }
            queue = ws.OwnQueue();
            // The count is read before the queue is looked at. A message that arrives between
            // PeekMessageW and the wait makes changes differ from seen, so the wait ends at once
            // instead of missing it.
            seen = queue->changes;
        }
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));  // the program's own loop ends on it
                // Open submenus unwind one level at a time: each outer loop takes the reposted
                // WM_QUIT again and ends too.
                Finish(session, 0);
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        auto lock = ws.Lock();
        // Messages sent from other threads wait in queue->sent and must end the wait as well,
        // since their senders are blocked until the next PeekMessageW handles them.
        ws.Dev().Sched().WaitUntil(
            lock, self, [&] { return session.done || queue->changes != seen || !queue->sent.empty(); },
            Scheduler::kForever, {queue.get()});  // the session ends with a wake of every waiter
    }
}

UINT Track(const std::shared_ptr<Menu>& menu, UINT flags, int x, int y, HWND owner, int depth) {
    Session session;
    // A copy, so changes to the menu's list while it is open cannot upset the indices shared with
    // rects.
    session.items = menu->Items();
    session.owner = owner;
    session.depth = depth;
    SIZE size = Layout(session);
    int left = x, top = y;
    // Left and top alignment are the zero flags and need no test. For x = 200 and a width of 80,
    // right alignment gives 120 and centring 160.
    if (flags & TPM_RIGHTALIGN)
        left = x - size.cx;
    else if (flags & TPM_CENTERALIGN)
        left = x - size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        top = y - size.cy;
    else if (flags & TPM_VCENTERALIGN)
        top = y - size.cy / 2;
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 240 wide, a menu 80 wide at 200 moves to 160. The inner max keeps the upper
    // bound from falling below 0, which std::clamp forbids; a menu larger than the screen starts
    // at 0.
    left = std::clamp(left, 0, std::max(0, screenW - static_cast<int>(size.cx)));
    top = std::clamp(top, 0, std::max(0, screenH - static_cast<int>(size.cy)));
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, u"", WS_POPUP, left, top, size.cx,
                                size.cy, owner, nullptr, nullptr, &session);
    if (!hwnd) return 0;
    // Must be set before RunUntilDone, which ends the session at once if it cannot find this
    // window.
    session.window = hwnd;
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    SetCapture(hwnd);
    RunUntilDone(session);
    UINT command = 0;
    {
        auto lock = Gwes().Lock();
        command = session.command;
    }
    if (IsWindow(hwnd)) {
        // The session dies with this call, so the window lets go of it before the messages of its
        // destruction arrive.
        SetWindowLongPtrW(hwnd, 0, 0);
        DestroyWindow(hwnd);
    }
    // One record per top-level menu: the command may come from a submenu, but the items are those
    // of the first level.
    if (depth == 0)
        Device::Current().TraceLog().Record("menu", {{"owner", static_cast<int64_t>(owner.value)},
                                                     {"items", std::u16string_view(Describe(session.items))},
                                                     {"x", left},
                                                     {"y", top},
                                                     {"command", command}});
    return command;
}

}  // namespace

// Slot 0 for the session pointer comes from RegisterStandardControls, as cbWndExtra stays 0 here.
WNDCLASSW PopupMenuClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = kPopupClass;
    return wc;
}

}  // namespace ce

using namespace ce;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    auto m = FindMenu(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    UINT command = Track(m, flags, x, y, owner, 0);
    // With TPM_RETURNCMD the result is the command id, 0 when dismissed, and nothing is posted.
    // Otherwise the result is TRUE even for a dismissed menu.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    // Posted, not sent, so the owner handles the command after this call has returned.
    if (command && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return TRUE;
}
