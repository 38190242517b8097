// The "combobox" class as a drop-down list (CBS_DROPDOWNLIST): a field showing the chosen
// entry with an arrow at its right. A tap drops the list down below the field (above it when
// the screen ends first), as tall as the height the box was created with allows, with a
// scroll bar when the entries do not fit. A tap on an entry chooses it: CBN_SELCHANGE, then
// CBN_SELENDOK, then CBN_CLOSEUP; a tap anywhere else closes the list with CBN_SELENDCANCEL
// and CBN_CLOSEUP. The field's text (WM_GETTEXT, and the title other threads read) is the
// chosen entry's.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/combo_list.h"
#include "platform/controls/control_look.h"
#include "platform/crt/fold_case.h"
#include "platform/controls/standard_classes.h"

namespace ce {

namespace {

// Gives CB_ADDSTRING its strict order: entries that differ in case alone compare as equal, so
// neither comes before the other.
bool LessNoCase(const std::u16string& a, const std::u16string& b) {
    return CompareNoCase(a, b) < 0;
}

// The length test comes first and decides the mode: an exact match needs equal lengths, a prefix
// match needs text at least as long as the prefix. After it, one comparison of the first
// prefix.size() characters serves both modes.
bool StartsNoCase(const std::u16string& text, const std::u16string& prefix, bool exact) {
    if (exact ? text.size() != prefix.size() : text.size() < prefix.size()) return false;
    return EqualsNoCase(std::u16string_view(text).substr(0, prefix.size()), prefix);
}

// Copies the caller's zero-terminated string, so the entry doesn't depend on the caller's buffer
// afterwards. A null pointer gives an empty string.
std::u16string FromParam(LPARAM lParam) {
    auto* text = reinterpret_cast<const WCHAR*>(lParam);
    return text ? std::u16string(text) : std::u16string();
}

// Keeps the stored title equal to the chosen entry, so every reader of the text agrees.
void SyncTitle(HWND hwnd, const ComboState& state) {
    std::u16string text = state.cur >= 0 ? state.items[state.cur].text : std::u16string();
    // Goes straight to DefWindowProcW, because WM_SETTEXT sent to the box would reach ComboProc,
    // which searches the entries and calls Choose, and so would come back here.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The index must be valid or -1, as SyncTitle reads the entry without a check. No notification is
// sent here: Step adds its own after a key press, while messages such as CB_SETCURSEL change the
// choice silently.
void Choose(HWND hwnd, ComboState& state, int index) {
    state.cur = index;
    SyncTitle(hwnd, state);
}

// Searches circularly, beginning with the entry after `after` and testing that entry itself last.
// With 4 entries and after = 2 the order is 3, 0, 1, 2. Returns the index found, or CB_ERR.
int Find(const ComboState& state, WPARAM after, LPARAM lParam, bool exact) {
    std::u16string wanted = FromParam(lParam);
    int n = static_cast<int>(state.items.size());
    if (n == 0) return CB_ERR;
    int start = static_cast<int>(static_cast<INT_PTR>(after));
    // An index out of range counts as -1, which makes the search begin at entry 0. This also keeps
    // start + k from being negative, so the remainder is a valid index.
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (StartsNoCase(state.items[i].text, wanted, exact)) return i;
    }
    return CB_ERR;
}

// Covers the whole client area from the paper up, which is why WM_ERASEBKGND can report the
// background as done and the InvalidateRect calls pass FALSE. At scale 1 a box 100 wide and 20
// high has its button at x 87 to 100 and its field at 1 to 87.
void Paint(HWND hwnd, const ComboState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    int s = look::Scale();
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    COLORREF ink = enabled ? look::kInk : look::kGrey;
    look::Fill(dc, client, look::kPaper);
    look::Frame(dc, client, ink, s);
    RECT button{client.right - combo::ButtonWidth(), client.top, client.right, client.bottom};
    look::Frame(dc, button, ink, s);
    look::ArrowDown(dc, button, ink);
    RECT field{client.left + s, client.top + s, button.left, client.bottom - s};
    // The field is highlighted only while the list is closed; once it is open, the highlight
    // belongs to the list's lit entry.
    bool lit = enabled && state.focused && !state.list;
    if (lit) look::Fill(dc, RECT{field.left + s, field.top + s, field.right - s, field.bottom - s}, look::kHighlight);
    if (state.cur >= 0) {
        HFONT font = look::ControlFont();
        RECT text{field.left + 2 * s, field.top, field.right - s, field.bottom};
        look::Text(dc, state.items[state.cur].text.c_str(), text, DT_LEFT | DT_VCENTER,
                   lit ? look::kPaper : ink, font);
        // ControlFont makes a new font for each call, so it must be deleted here or every repaint
        // would leak one. look::Text has already put the old font back into the DC.
        DeleteObject(font);
    }
    EndPaint(hwnd, &ps);
}

// With the list open an arrow key just moves the light and the choice waits for Enter. With it
// closed the choice changes at once and the parent is told, without CBN_CLOSEUP as no list closes.
void Step(HWND hwnd, ComboState& state, int delta) {
    if (state.list) {
        combo::MoveHot(hwnd, state, delta);
        return;
    }
    int n = static_cast<int>(state.items.size());
    if (n == 0) return;
    // With nothing chosen, either direction takes entry 0. Otherwise the step stops at the ends:
    // with 5 entries, cur 4 and delta 1 give 4 again, and the next line returns without notifying.
    int next = std::clamp(state.cur < 0 ? 0 : state.cur + delta, 0, n - 1);
    if (next == state.cur) return;
    Choose(hwnd, state, next);
    NotifyParent(hwnd, CBN_SELCHANGE);
    NotifyParent(hwnd, CBN_SELENDOK);
}

LRESULT OnKey(HWND hwnd, ComboState& state, WPARAM key) {
    switch (key) {
        case VK_DOWN:
            Step(hwnd, state, 1);
            break;
        case VK_UP:
            Step(hwnd, state, -1);
            break;
        case VK_RETURN:
            // If no entry is lit, hot is -1 and Pick turns the call into a Cancel.
            if (state.list)
                combo::Pick(hwnd, state, state.hot);
            else
                combo::Open(hwnd, state);
            break;
        case VK_ESCAPE:
            if (state.list) combo::Cancel(hwnd, state);
            break;
        default:
            break;
    }
    return 0;
}

// Handles the messages that work on the entries. Those that insert or delete keep cur on the same
// entry as the indexes shift, then call Refresh so an open list shows the change.
LRESULT OnStringMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    int n = static_cast<int>(state.items.size());
    // Going through INT_PTR keeps the sign, so a wParam of -1 arrives as -1 and the range checks
    // below can catch it.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
        case CB_ADDSTRING: {
            ComboEntry entry{FromParam(lParam), 0};
            int at = n;
            if (GetWindowLongW(hwnd, GWL_STYLE) & CBS_SORT)
                at = static_cast<int>(std::upper_bound(state.items.begin(), state.items.end(), entry,
                                                       [](const ComboEntry& a, const ComboEntry& b) {
                                                           return LessNoCase(a.text, b.text);
                                                       }) -
                                      state.items.begin());
            state.items.insert(state.items.begin() + at, std::move(entry));
            // An entry inserted at or before the chosen one pushes it down by one: cur 2 and at 1
            // give cur 3. With no choice, cur is -1 and below any position, so it stays.
            if (state.cur >= at) ++state.cur;
            combo::Refresh(state);
            return at;
        }
        case CB_INSERTSTRING: {
            // Here -1 means the end and n is a valid position too. CBS_SORT isn't consulted, so
            // the caller's position stands even in a sorted box.
            if (index < -1 || index > n) return CB_ERR;
            int at = index == -1 ? n : index;
            state.items.insert(state.items.begin() + at, ComboEntry{FromParam(lParam), 0});
            if (state.cur >= at) ++state.cur;
            combo::Refresh(state);
            return at;
        }
        case CB_DELETESTRING:
            if (index < 0 || index >= n) return CB_ERR;
            state.items.erase(state.items.begin() + index);
            // Deleting the chosen entry leaves no choice and clears the title. Deleting an earlier
            // one moves cur back: cur 3 with entry 1 deleted becomes 2, and the title needs no
            // update because the entry is the same.
            if (state.cur == index)
                Choose(hwnd, state, -1);
            else if (state.cur > index)
                --state.cur;
            combo::Refresh(state);
            // n was taken before the erase, so this is the number of entries left.
            return n - 1;
        case CB_RESETCONTENT:
            // The list is closed while its entries still exist; the parent gets CBN_SELENDCANCEL
            // and CBN_CLOSEUP before they are cleared.
            if (state.list) combo::Cancel(hwnd, state);
            state.items.clear();
            Choose(hwnd, state, -1);
            return CB_OKAY;
        case CB_GETCOUNT:
            return n;
        case CB_GETCURSEL:
            return state.cur;
        case CB_SETCURSEL:
            // An index out of range, -1 included, clears the choice and still returns CB_ERR, so
            // that result also follows a deliberate clearing.
            if (index < 0 || index >= n) {
                Choose(hwnd, state, -1);
                return CB_ERR;
            }
            Choose(hwnd, state, index);
            state.hot = index;
            combo::Refresh(state);
            return index;
        case CB_GETLBTEXT: {
            auto* out = reinterpret_cast<WCHAR*>(lParam);
            if (index < 0 || index >= n || !out) return CB_ERR;
            const std::u16string& text = state.items[index].text;
            // The message carries no buffer size: the caller must provide room for the length from
            // CB_GETLBTEXTLEN plus one for the terminator. The returned length leaves the
            // terminator out.
            std::copy(text.begin(), text.end(), out);
            out[text.size()] = 0;
            return static_cast<LRESULT>(text.size());
        }
        case CB_GETLBTEXTLEN:
            if (index < 0 || index >= n) return CB_ERR;
            return static_cast<LRESULT>(state.items[index].text.size());
        case CB_FINDSTRING:
            return Find(state, wParam, lParam, false);
        case CB_FINDSTRINGEXACT:
            return Find(state, wParam, lParam, true);
        case CB_SELECTSTRING: {
            int found = Find(state, wParam, lParam, false);
            // A failed search leaves the earlier choice as it was.
            if (found != CB_ERR) Choose(hwnd, state, found);
            return found;
        }
        case CB_GETITEMDATA:
            if (index < 0 || index >= n) return CB_ERR;
            return state.items[index].data;
        case CB_SETITEMDATA:
            if (index < 0 || index >= n) return CB_ERR;
            state.items[index].data = lParam;
            return CB_OKAY;
        default:
            return CB_ERR;
    }
}

// The window owns its ComboState: WM_NCCREATE makes it and WM_NCDESTROY deletes it, clearing the
// window's pointer first. The first switch holds these two because they must run without a state
// or end its life.
LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = ControlState<ComboState>(hwnd);
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ComboState));
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, 0, 0);
            delete state;
            return 0;
        default:
            break;
    }
    // Messages can arrive before WM_NCCREATE or after WM_NCDESTROY, when there is no state; the
    // cases below all use it unchecked.
    if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            // The height asked for is the field's and the dropped list's together.
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // Setting the size again sends WM_WINDOWPOSCHANGING, where the height is split. The
            // zero position is ignored because of SWP_NOMOVE.
            SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, cs->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_WINDOWPOSCHANGING: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            if (pos && !(pos->flags & SWP_NOSIZE)) {
                // Keeps the full height for the list and shrinks the window to the field. At scale
                // 1 a requested height of 100 is stored as droppedHeight while the window becomes
                // 20 high. Each later resize passes here too, so it also sets a new dropped
                // height.
                state->droppedHeight = pos->cy;
                pos->cy = combo::FieldHeight();
            }
            return 0;
        }
        case WM_DESTROY:
            if (state->list) {
                HWND list = state->list;
                // Cleared before the list is destroyed, so ListProc no longer takes the list for
                // the current one and hands its last messages to DefWindowProcW. No CBN_
                // notification is sent on this path.
                state->list = HWND();
                DestroyWindow(list);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(hwnd, *state);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Focus comes first, so a parent sees CBN_SETFOCUS before the CBN_DROPDOWN that Open
            // sends.
            SetFocus(hwnd);
            if (!state->list) combo::Open(hwnd, *state);
            return 0;
        case WM_KEYDOWN:
            return OnKey(hwnd, *state, wParam);
        case WM_SETFOCUS:
            state->focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyParent(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            state->focused = false;
            // The list can't stay open without the focus: it holds the capture and the box takes
            // its keys. The cancel notifications precede CBN_KILLFOCUS.
            if (state->list) combo::Cancel(hwnd, *state);
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyParent(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            if (!wParam && state->list) combo::Cancel(hwnd, *state);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<WCHAR*>(lParam);
            if (!out || wParam == 0) return 0;
            std::u16string text = state->cur >= 0 ? state->items[state->cur].text : std::u16string();
            // wParam counts the terminator, so at most wParam - 1 characters are copied. For
            // "Monday" and wParam 4 the caller gets "Mon" and the result 3.
            size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
            std::copy_n(text.data(), n, out);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return state->cur >= 0 ? static_cast<LRESULT>(state->items[state->cur].text.size()) : 0;
        case WM_SETTEXT: {
            // A drop-down list shows only its entries: the text must be one of them.
            int found = Find(*state, static_cast<WPARAM>(-1), lParam, true);
            if (found == CB_ERR) return CB_ERR;
            Choose(hwnd, *state, found);
            return TRUE;
        }
        case CB_SHOWDROPDOWN:
            if (wParam && !state->list) combo::Open(hwnd, *state);
            if (!wParam && state->list) combo::Cancel(hwnd, *state);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return state->list ? TRUE : FALSE;
        case CB_GETITEMHEIGHT:
            return combo::ItemHeight();
        case CB_GETDROPPEDCONTROLRECT: {
            auto* out = reinterpret_cast<RECT*>(lParam);
            if (!out) return CB_ERR;
            GetWindowRect(hwnd, out);
            // The rectangle covers field and list together; the maximum keeps it at least as tall
            // as the field when a smaller height was asked for.
            out->bottom = out->top + std::max(state->droppedHeight, combo::FieldHeight());
            return TRUE;
        }
        case CB_GETTOPINDEX:
            return state->top;
        case CB_SETTOPINDEX:
            if (static_cast<INT_PTR>(wParam) < 0 || static_cast<size_t>(wParam) >= state->items.size()) return CB_ERR;
            // Any valid entry is accepted, and an open list then clamps it: with 10 entries and 4
            // rows, 8 becomes 6. For a closed list, Open does the clamping.
            state->top = static_cast<int>(wParam);
            combo::Refresh(*state);
            return CB_OKAY;
        case WM_GETDLGCODE:
            return 0;
        default:
            // Messages in this range that have no case above go to OnStringMessage, which answers
            // CB_ERR to those it doesn't know instead of passing them on.
            if (message >= CB_GETEDITSEL && message <= CB_FINDSTRINGEXACT)
                return OnStringMessage(hwnd, *state, message, wParam, lParam);
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW ComboBoxClass() {
    WNDCLASSW wc{};
    // With CS_DBLCLKS the second of two quick taps arrives as WM_LBUTTONDBLCLK, which ComboProc
    // treats like a plain tap.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ComboProc;
    wc.lpszClassName = WC_COMBOBOX;
    return wc;
}

}  // namespace ce
