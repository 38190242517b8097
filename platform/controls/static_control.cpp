// The "static" class: a line (or, with SS_LEFT, wrapped lines) of text. Taps pass through
// a label to what lies beneath unless it asks to hear them (SS_NOTIFY: STN_CLICKED).
#include <windows.h>

#include "platform/controls/control_look.h"
#include "platform/controls/standard_classes.h"

namespace ce {

namespace {

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    look::Fill(dc, client, look::kPaper);
    UINT style = static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE));
    std::u16string text = look::TextOf(hwnd);
    COLORREF ink = IsWindowEnabled(hwnd) ? look::kInk : look::kGrey;
    HFONT font = look::ControlFont();
    UINT type = style & SS_TYPEMASK;
    // DT_NOPREFIX draws "&" as it stands. DrawTextW centres vertically only together with
    // DT_SINGLELINE, so the two are set as a pair.
    UINT format = DT_NOPREFIX | ((style & SS_CENTERIMAGE) ? DT_VCENTER | DT_SINGLELINE : 0);
    if (type == SS_CENTER)
        format |= DT_CENTER | DT_WORDBREAK;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT | DT_WORDBREAK;
    else if (type == SS_LEFTNOWORDWRAP)
        format |= DT_LEFT | DT_SINGLELINE;
    else
        format |= DT_LEFT | DT_WORDBREAK;
    if (!text.empty()) {
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, ink);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text.c_str(), -1, &client, format);
        // The old font goes back before DeleteObject, because a font still selected into a device
        // context must not be deleted.
        SelectObject(dc, old);
    }
    DeleteObject(font);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // Without SS_NOTIFY the label lets taps through. The style is taken from the creation
            // record at this first message, before the window can be tapped.
            SetTapThrough(hwnd, !(static_cast<UINT>(cs->style) & SS_NOTIFY));
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so there is nothing to erase.
            return 1;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_LBUTTONUP:
            if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
            return 0;
        case WM_ENABLE:
            // The ink depends on whether the window is enabled, so a change needs a repaint.
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETTEXT: {
            // The default procedure stores the new text first; the repaint then reads it back
            // through TextOf.
            LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// The look comes wholly from StaticProc; no background brush is set.
WNDCLASSW StaticClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = StaticProc;
    wc.lpszClassName = WC_STATIC;
    return wc;
}

}  // namespace ce
