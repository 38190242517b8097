/*
 * Runs the popup list of a combo box: its layout, painting, scrolling and stylus handling, and the
 * steps that open and close it. The list window stores just the handle of its box and reaches the
 * shared ComboState through it, so box and list work on the same entries, choice and scroll
 * position. Open creates the window and gives it the capture; ListProc then turns taps into
 * scrolling, a Pick or a Cancel. Painting and hit testing both start from GeometryOf, so what is
 * drawn and what a tap hits agree. A list counts as live only while state.list holds its handle.
 */
#include "platform/controls/combo_list.h"

#include <algorithm>

#include "platform/controls/control_look.h"
#include "platform/controls/standard_classes.h"

namespace ce {

namespace {

constexpr const WCHAR* kListClass = u"ComboLBox";

struct ListGeometry {
    int rows = 1;        // entries shown at once
    bool scroll = false;  // more entries than rows
};

// Works out the rows from the height the box was given, less the field and the list's frame. At
// scale 1 a height of 100 leaves 78, so 4 rows of 16 fit: 10 entries show 4 rows with a scroll
// bar, 3 entries show 3 without. There is always at least one row, even with no entries or too
// little height.
ListGeometry GeometryOf(const ComboState& state) {
    int s = look::Scale();
    int room = state.droppedHeight - combo::FieldHeight() - 2 * s;
    ListGeometry g;
    g.rows = std::max(1, room / combo::ItemHeight());
    int n = static_cast<int>(state.items.size());
    // Must be decided before the next line cuts rows down to the number of entries.
    g.scroll = n > g.rows;
    g.rows = std::max(1, std::min(g.rows, n));
    return g;
}

void ClampTop(ComboState& state) {
    ListGeometry g = GeometryOf(state);
    int n = static_cast<int>(state.items.size());
    // The last allowed top fills the list to its end: 10 entries in 4 rows allow 0 to 6. When all
    // entries fit, top is 0.
    state.top = std::clamp(state.top, 0, std::max(0, n - g.rows));
}

// Brings the lit entry into view.
void Reveal(ComboState& state) {
    ListGeometry g = GeometryOf(state);
    if (state.hot >= 0 && state.hot < state.top) state.top = state.hot;
    // Scrolls just far enough to make the lit entry the last row: hot 7 with 4 rows gives top 4. A
    // hot of -1 changes nothing, which leaves the clamping alone.
    if (state.hot >= state.top + g.rows) state.top = state.hot - g.rows + 1;
    ClampTop(state);
}

HWND ComboOf(HWND list) {
    return HWND(static_cast<uint32_t>(GetWindowLongPtrW(list, 0)));
}

// Gives null when the list has no box handle, so callers must test the result.
ComboState* StateOfList(HWND list) {
    HWND combo = ComboOf(list);
    return combo ? ControlState<ComboState>(combo) : nullptr;
}

// The scroll bar's parts in the list's client area: the arrows, the track and the thumb.
struct ScrollParts {
    RECT bar, up, down, thumb;
};

// Used for both drawing and hit testing. For 10 entries in 4 rows at scale 1 the client is 66
// high, the arrows take 1 to 14 and 52 to 65, and the track between is 38. The thumb is 38 * 4 /
// 10 = 15 high; at top 6 its offset is 23 * 6 / 6 = 23, so it ends exactly at 52.
ScrollParts PartsOf(const RECT& client, const ComboState& state, const ListGeometry& g) {
    int s = look::Scale();
    int w = combo::ButtonWidth();
    ScrollParts p{};
    p.bar = RECT{client.right - s - w, client.top + s, client.right - s, client.bottom - s};
    p.up = RECT{p.bar.left, p.bar.top, p.bar.right, std::min(p.bar.bottom, p.bar.top + w)};
    p.down = RECT{p.bar.left, std::max(p.bar.top, p.bar.bottom - w), p.bar.right, p.bar.bottom};
    int track = p.down.top - p.up.bottom;
    int n = std::max(1, static_cast<int>(state.items.size()));
    // The minimum keeps a thumb visible in a long list. n and range are at least 1, so neither
    // division is by zero.
    int thumb = std::max(4 * s, track * g.rows / n);
    int range = std::max(1, n - g.rows);
    int offset = (track - thumb) * state.top / range;
    p.thumb = RECT{p.bar.left, p.up.bottom + offset, p.bar.right, p.up.bottom + offset + thumb};
    return p;
}

void Paint(HWND list) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(list, &client);
    int s = look::Scale();
    look::Fill(dc, client, look::kPaper);
    look::Frame(dc, client, look::kInk, s);
    if (ComboState* state = StateOfList(list)) {
        ListGeometry g = GeometryOf(*state);
        // The rows end where the scroll bar begins; EntryAt uses the same limit.
        int right = client.right - s - (g.scroll ? combo::ButtonWidth() : 0);
        HFONT font = look::ControlFont();
        for (int row = 0; row < g.rows; ++row) {
            int i = state->top + row;
            if (i >= static_cast<int>(state->items.size())) break;
            RECT r{client.left + s, client.top + s + row * combo::ItemHeight(), right,
                   client.top + s + (row + 1) * combo::ItemHeight()};
            bool lit = i == state->hot;
            if (lit) look::Fill(dc, r, look::kHighlight);
            RECT text{r.left + 2 * s, r.top, r.right - s, r.bottom};
            look::Text(dc, state->items[i].text.c_str(), text, DT_LEFT | DT_VCENTER, lit ? look::kPaper : look::kInk,
                       font);
        }
        DeleteObject(font);
        if (g.scroll) {
            ScrollParts p = PartsOf(client, *state, g);
            look::ScrollBar(dc, p.bar, p.up, p.down, p.thumb);
        }
    }
    EndPaint(list, &ps);
}

// The entry under a point of the list's client area, -1 for none (the frame, the scroll bar).
int EntryAt(HWND list, const ComboState& state, POINT p) {
    RECT client{};
    GetClientRect(list, &client);
    int s = look::Scale();
    ListGeometry g = GeometryOf(state);
    int right = client.right - s - (g.scroll ? combo::ButtonWidth() : 0);
    // Points above the first row must be refused before the division: it rounds toward zero, so a
    // point one pixel too high would otherwise count as row 0.
    if (p.x < client.left + s || p.x >= right || p.y < client.top + s) return -1;
    int row = (p.y - client.top - s) / combo::ItemHeight();
    if (row >= g.rows) return -1;
    int i = state.top + row;
    return i < static_cast<int>(state.items.size()) ? i : -1;
}

// Returns whether the point is on the scroll bar and, if so, sets delta to the rows to scroll: one
// for an arrow, a full page for the track on either side of the thumb, 0 on the thumb itself.
// delta is left alone when the result is false.
bool InScrollBar(HWND list, const ComboState& state, POINT p, int* delta) {
    ListGeometry g = GeometryOf(state);
    if (!g.scroll) return false;
    RECT client{};
    GetClientRect(list, &client);
    ScrollParts parts = PartsOf(client, state, g);
    auto in = [&](const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
    if (!in(parts.bar)) return false;
    if (in(parts.up))
        *delta = -1;
    else if (in(parts.down))
        *delta = 1;
    else if (p.y < parts.thumb.top)
        *delta = -g.rows;
    else if (p.y >= parts.thumb.bottom)
        *delta = g.rows;
    else
        *delta = 0;
    return true;
}

void Close(HWND combo, ComboState& state) {
    HWND list = state.list;
    // Cleared before DestroyWindow, so messages sent while the list is being destroyed fail
    // ListProc's check and can't pick or cancel again.
    state.list = HWND();
    state.tracking = false;
    if (list) DestroyWindow(list);
    InvalidateRect(combo, nullptr, FALSE);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // Stores the box's handle passed by Open; ComboOf reads it back from the same slot.
            SetWindowLongPtrW(list, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
            return DefWindowProcW(list, message, wParam, lParam);
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(list);
            return 0;
        default:
            break;
    }
    HWND combo = ComboOf(list);
    ComboState* state = StateOfList(list);
    // Lets stylus messages through for the current list alone. While CreateWindowExW is running,
    // state->list isn't set yet, so those messages take the default path too.
    if (!state || state->list != list) return DefWindowProcW(list, message, wParam, lParam);
    // The coordinates are signed: with the capture held, a point left of or above the list is
    // negative.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            RECT client{};
            GetClientRect(list, &client);
            bool inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
            // The capture brings taps from outside here as well. A tap on the box's own field
            // therefore closes the list and doesn't reach the box, which would open it again.
            if (!inside) {
                combo::Cancel(combo, *state);
                return 0;
            }
            int delta = 0;
            if (InScrollBar(list, *state, p, &delta)) {
                // May overshoot either end until ClampTop corrects it: with 10 entries in 4 rows,
                // a page down from 5 gives 9, then 6.
                state->top += delta;
                ClampTop(*state);
                InvalidateRect(list, nullptr, FALSE);
                return 0;
            }
            int i = EntryAt(list, *state, p);
            if (i >= 0) {
                state->hot = i;
                state->tracking = true;
                InvalidateRect(list, nullptr, FALSE);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (state->tracking) {
                int i = EntryAt(list, *state, p);
                // Off the entries the last light stays, though letting go there chooses nothing.
                if (i >= 0 && i != state->hot) {
                    state->hot = i;
                    InvalidateRect(list, nullptr, FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!state->tracking) return 0;
            state->tracking = false;
            int i = EntryAt(list, *state, p);
            // Chooses the entry under the stylus at release, not the one first touched. Released
            // elsewhere, the list stays open and waits for another tap.
            if (i >= 0) combo::Pick(combo, *state, i);
            return 0;
        }
        case WM_CAPTURECHANGED:
            return 0;
        default:
            return DefWindowProcW(list, message, wParam, lParam);
    }
}

}  // namespace

namespace combo {

int ItemHeight() {
    return 16 * look::Scale();
}

int FieldHeight() {
    return ItemHeight() + 4 * look::Scale();
}

int ButtonWidth() {
    return 13 * look::Scale();
}

void Open(HWND combo, ComboState& state) {
    if (state.list || !IsWindowEnabled(combo)) return;
    NotifyParent(combo, CBN_DROPDOWN);
    // The parent may answer CBN_DROPDOWN by opening the list itself with CB_SHOWDROPDOWN; a second
    // window must not follow. Geometry is worked out after this point, so entries added during the
    // notification count.
    if (state.list) return;
    RECT field{};
    GetWindowRect(combo, &field);
    int s = look::Scale();
    ListGeometry g = GeometryOf(state);
    int height = g.rows * ItemHeight() + 2 * s;
    int top = field.bottom;
    // Moves above the field only if the list fits there. On a screen 240 high, a field from 200 to
    // 220 and a list of 66 would end at 286, so top becomes 134. If neither side has room, it
    // stays below.
    if (top + height > GetSystemMetrics(SM_CYSCREEN) && field.top - height >= 0) top = field.top - height;
    state.hot = state.cur;
    // Done before the window exists, so its first painting already shows the chosen entry.
    Reveal(state);
    HWND list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kListClass, u"", WS_POPUP, field.left, top,
                                field.right - field.left, height, combo, nullptr, nullptr,
                                reinterpret_cast<LPVOID>(static_cast<uintptr_t>(combo.value)));
    if (!list) return;
    state.list = list;
    // Shown without activation so the box keeps the focus; losing it would make WM_KILLFOCUS
    // cancel the list.
    ShowWindow(list, SW_SHOWNOACTIVATE);
    SetCapture(list);
    InvalidateRect(combo, nullptr, FALSE);
}

// The list is closed and cur and the title are updated before the first notification, so a parent
// that asks for the selection gets the new one. Choosing the current entry again still notifies,
// unlike Step.
void Pick(HWND combo, ComboState& state, int index) {
    if (index < 0 || index >= static_cast<int>(state.items.size())) {
        Cancel(combo, state);
        return;
    }
    Close(combo, state);
    state.cur = index;
    std::u16string text = state.items[index].text;
    DefWindowProcW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    NotifyParent(combo, CBN_SELCHANGE);
    NotifyParent(combo, CBN_SELENDOK);
    NotifyParent(combo, CBN_CLOSEUP);
}

// Leaves cur as it was. The notifications go out whether or not a list was open, so call this only
// while one is.
void Cancel(HWND combo, ComboState& state) {
    Close(combo, state);
    NotifyParent(combo, CBN_SELENDCANCEL);
    NotifyParent(combo, CBN_CLOSEUP);
}

void MoveHot(HWND, ComboState& state, int delta) {
    int n = static_cast<int>(state.items.size());
    if (n == 0) return;
    // With nothing lit, either direction lights entry 0; otherwise the light stops at the first
    // and last entries.
    state.hot = std::clamp(state.hot < 0 ? 0 : state.hot + delta, 0, n - 1);
    Reveal(state);
    Refresh(state);
}

void Refresh(ComboState& state) {
    // Does nothing for a closed box, since Open clamps top before showing the list.
    if (state.list) {
        ClampTop(state);
        InvalidateRect(state.list, nullptr, FALSE);
    }
}

}  // namespace combo

WNDCLASSW ComboListClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ListProc;
    wc.lpszClassName = kListClass;
    return wc;
}

}  // namespace ce
