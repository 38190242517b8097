// The "button" class: push buttons, check boxes and group boxes. A tap presses a button
// while the stylus stays on it; lifting it there clicks: a check box toggles first, then
// the parent hears BN_CLICKED. Space or the action key clicks the focused button.
#include <windows.h>

#include <algorithm>

#include "platform/controls/control_look.h"
#include "platform/controls/standard_classes.h"

namespace ce {

namespace {

// One per window, held in the window's extra data at offset 0 from WM_NCCREATE to WM_NCDESTROY.
// While tracking is set, pressed follows the stylus: sliding off clears it and sliding back sets
// it again.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pressed = false;   // drawn pushed in
    bool tracking = false;  // the stylus went down on it and is still down
    bool focused = false;
};

UINT TypeOf(HWND hwnd) {
    return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

// Takes in the types that are not automatic too: they show a mark, but a click does not change it.
bool IsCheckType(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

bool IsAutomatic(UINT type) {
    return type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// The common end of a tap, a key press and BM_CLICK. The mark changes before the parent is
// notified, so a handler that sends BM_GETCHECK reads the new one. For a type that is not
// automatic, the parent sets the mark itself with BM_SETCHECK.
void Click(HWND hwnd, ButtonState& state) {
    UINT type = TypeOf(hwnd);
    if (type == BS_GROUPBOX) return;
    if (type == BS_AUTOCHECKBOX) state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    // Steps through unchecked, checked and indeterminate (0, 1, 2), then back to 0.
    if (type == BS_AUTO3STATE) state.check = (state.check + 1) % 3;
    if (type == BS_AUTORADIOBUTTON) state.check = BST_CHECKED;
    if (IsAutomatic(type)) InvalidateRect(hwnd, nullptr, FALSE);
    // Must stay last: if the parent destroys this window in reply, state is already freed. The
    // callers do not touch it after Click either.
    NotifyParent(hwnd, BN_CLICKED);
}

void PaintPush(HDC dc, const RECT& client, const std::u16string& text, bool enabled, bool pressed,
               HFONT font) {
    int s = look::Scale();
    COLORREF ink = enabled ? look::kInk : look::kGrey;
    look::Fill(dc, client, pressed ? look::kInk : look::kPaper);
    look::Frame(dc, client, ink, s);
    look::Text(dc, text.c_str(), client, DT_CENTER | DT_VCENTER, pressed ? look::kPaper : ink, font);
}

void PaintCheck(HDC dc, const RECT& client, const std::u16string& text, bool enabled, UINT check,
                bool radio, HFONT font) {
    int s = look::Scale();
    COLORREF ink = enabled ? look::kInk : look::kGrey;
    look::Fill(dc, client, look::kPaper);
    // The box shrinks to fit a low window and is centred vertically. At scale 1 in a window 20
    // high, size is 13 and top is (0 + 20 - 13) / 2 = 3.
    int size = std::min<int>(13 * s, client.bottom - client.top);
    int top = (client.top + client.bottom - size) / 2;
    RECT box{client.left, top, client.left + size, top + size};
    look::Frame(dc, box, ink, s);
    if (check == BST_CHECKED) {
        if (radio) {
            RECT dot{box.left + 4 * s, box.top + 4 * s, box.right - 4 * s, box.bottom - 4 * s};
            look::Fill(dc, dot, ink);
        } else {
            look::Check(dc, RECT{box.left + s, box.top + s, box.right - s, box.bottom - s}, ink);
        }
    } else if (check == BST_INDETERMINATE) {
        look::Fill(dc, RECT{box.left + 3 * s, box.top + 3 * s, box.right - 3 * s, box.bottom - 3 * s}, look::kGrey);
    }
    RECT label{box.right + 4 * s, client.top, client.right, client.bottom};
    look::Text(dc, text.c_str(), label, DT_LEFT | DT_VCENTER, ink, font);
}

void PaintGroup(HDC dc, const RECT& client, const std::u16string& text, bool enabled, HFONT font) {
    int s = look::Scale();
    SIZE size = look::TextSize(dc, text.c_str(), font);
    // Windows clip their children, so the parent never paints under the group: it lays its own
    // paper; the controls it groups sit in front of it and are not painted over.
    look::Fill(dc, client, look::kPaper);
    // The frame's top edge runs through the middle of the caption's height; the paper laid under
    // the caption afterwards interrupts the line there.
    RECT frame{client.left, client.top + size.cy / 2, client.right, client.bottom};
    look::Frame(dc, frame, look::kLine, s);
    if (text.empty()) return;
    // The extra 4 units leave 2 on each side of the text, which starts 2 units in. The right edge
    // is then held within the window.
    RECT caption{client.left + 6 * s, client.top, client.left + 6 * s + size.cx + 4 * s, client.top + size.cy};
    caption.right = std::min(caption.right, client.right);
    look::Fill(dc, caption, look::kPaper);
    RECT inner{caption.left + 2 * s, caption.top, caption.right, caption.bottom};
    look::Text(dc, text.c_str(), inner, DT_LEFT | DT_TOP, enabled ? look::kInk : look::kGrey, font);
}

void Paint(HWND hwnd, ButtonState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    std::u16string text = look::TextOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    HFONT font = look::ControlFont();
    UINT type = TypeOf(hwnd);
    if (type == BS_GROUPBOX)
        PaintGroup(dc, client, text, enabled, font);
    else if (IsCheckType(type))
        PaintCheck(dc, client, text, enabled, state.check, type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON,
                   font);
    else
        PaintPush(dc, client, text, enabled, state.pressed, font);
    // ControlFont is asked for a font on every paint, so it is deleted here, once nothing draws
    // with it.
    DeleteObject(font);
    EndPaint(hwnd, &ps);
}

// The right and bottom edges count as outside. Under capture the stylus can be left of or above
// the window, so the coordinates must be read as signed.
bool Inside(HWND hwnd, LPARAM lParam) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
}

// Returns early when nothing changes, so moves that stay on one side of the edge cause no repaint.
void SetPressed(HWND hwnd, ButtonState& state, bool pressed) {
    if (state.pressed == pressed) return;
    state.pressed = pressed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The first switch handles the two messages that create and free the state. The second relies on a
// state being there; a message that arrives before creation or after destruction gets the default
// handling.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = ControlState<ButtonState>(hwnd);
    switch (message) {
        case WM_NCCREATE: {
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ButtonState));
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // Decided once, from the creation style; a later change of the window's style does not
            // revisit it.
            if ((static_cast<UINT>(cs->style) & BS_TYPEMASK) == BS_GROUPBOX) SetTapThrough(hwnd, true);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_NCDESTROY:
            // The slot is cleared before the delete, so a later message finds null and not a freed
            // state.
            SetWindowLongPtrW(hwnd, 0, 0);
            delete state;
            return 0;
        default:
            break;
    }
    if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_PAINT:
            Paint(hwnd, *state);
            return 0;
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second of two quick taps arrives as this message. Treating it as a
        // plain press lets each tap click.
        case WM_LBUTTONDBLCLK:
            if (TypeOf(hwnd) == BS_GROUPBOX) return 0;
            SetFocus(hwnd);
            // Capture keeps the moves and the lift coming here after the stylus has left the
            // window.
            SetCapture(hwnd);
            state->tracking = true;
            SetPressed(hwnd, *state, true);
            return 0;
        case WM_MOUSEMOVE:
            if (state->tracking) SetPressed(hwnd, *state, Inside(hwnd, lParam));
            return 0;
        case WM_LBUTTONUP: {
            if (!state->tracking) return 0;
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler
            // would otherwise take the finished tap for a cancelled one. Click waits until capture
            // is released, so the parent's handler does not run with it still held.
            state->tracking = false;
            bool inside = Inside(hwnd, lParam);
            SetPressed(hwnd, *state, false);
            ReleaseCapture();
            if (inside) Click(hwnd, *state);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Capture was lost in the middle of a tap: the button is drawn released and no click
            // follows.
            if (state->tracking) {
                state->tracking = false;
                SetPressed(hwnd, *state, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE || wParam == VK_RETURN) Click(hwnd, *state);
            return 0;
        case WM_SETFOCUS:
            state->focused = true;
            return 0;
        case WM_KILLFOCUS:
            state->focused = false;
            // Losing the focus also abandons a tap, with tracking cleared before the release for
            // the same reason as in WM_LBUTTONUP.
            if (state->tracking) {
                state->tracking = false;
                SetPressed(hwnd, *state, false);
                ReleaseCapture();
            }
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETTEXT: {
            // The default handler stores the new text first; the repaint then reads it back from
            // the window.
            LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case BM_GETCHECK:
            return IsCheckType(TypeOf(hwnd)) ? state->check : BST_UNCHECKED;
        case BM_SETCHECK: {
            UINT type = TypeOf(hwnd);
            if (!IsCheckType(type)) return 0;
            UINT check = static_cast<UINT>(wParam);
            // Indeterminate on a two-state type becomes checked, and a number above 2 becomes
            // unchecked: a BS_CHECKBOX turns 2 into 1 and 7 into 0.
            if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE))
                check = check == BST_INDETERMINATE ? BST_CHECKED : BST_UNCHECKED;
            // Setting the mark by message repaints but does not notify the parent.
            if (state->check != check) {
                state->check = check;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        }
        case BM_GETSTATE:
            // The check value fills the low two bits, with the pushed and focus flags above them:
            // checked and focused gives 1 | 8 = 9.
            return (IsCheckType(TypeOf(hwnd)) ? state->check : 0) | (state->pressed ? BST_PUSHED : 0) |
                   (state->focused ? BST_FOCUS : 0);
        case BM_SETSTATE:
            // Changes only the drawing; tracking stays as it was, so this alone leads to no click.
            SetPressed(hwnd, *state, wParam != 0);
            return 0;
        case BM_CLICK:
            // A sent message reaches a disabled window too, unlike stylus input, so the test is
            // made here.
            if (IsWindowEnabled(hwnd)) Click(hwnd, *state);
            return 0;
        case WM_GETDLGCODE:
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW ButtonClass() {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ButtonProc;
    wc.lpszClassName = WC_BUTTON;
    return wc;
}

}  // namespace ce
