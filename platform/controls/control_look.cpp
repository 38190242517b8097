/*
 * Supplies the common drawing for the controls: scale, font, frames, text, arrows, scroll bar and
 * check mark. Shapes are built from solid rectangles through Fill, with sizes multiplied by Scale
 * so they grow with the screen. Right and bottom edges are exclusive throughout. Fonts come from
 * ControlFont and belong to the caller, who passes them to the text functions and deletes them
 * afterwards.
 */
#include "platform/controls/control_look.h"

#include <algorithm>
#include <string>

namespace ce::look {

int Scale() {
    return GetSystemMetrics(SM_CXICON) >= 64 ? 2 : 1;  // the screen's scale, as icons follow it
}

HFONT ControlFont(bool bold) {
    LOGFONTW font{};
    // A negative height asks for the height of the characters rather than of the line cell.
    font.lfHeight = -12 * Scale();
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = NONANTIALIASED_QUALITY;
    return CreateFontIndirectW(&font);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    // Empty or reversed rectangles draw nothing, so callers may pass what is left of a box too
    // small for its parts.
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The four strips lie inside r, so a frame never paints beyond its box.
void Frame(HDC dc, const RECT& r, COLORREF colour, int thickness) {
    Fill(dc, RECT{r.left, r.top, r.right, r.top + thickness}, colour);
    Fill(dc, RECT{r.left, r.bottom - thickness, r.right, r.bottom}, colour);
    Fill(dc, RECT{r.left, r.top, r.left + thickness, r.bottom}, colour);
    Fill(dc, RECT{r.right - thickness, r.top, r.right, r.bottom}, colour);
}

void Text(HDC dc, const WCHAR* text, RECT box, UINT format, COLORREF colour, HFONT font) {
    if (!text || !*text) return;
    HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ();
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &box, format | DT_SINGLELINE | DT_NOPREFIX);
    // The old font goes back in because a font still selected into a DC must not be deleted, and
    // callers delete theirs after this.
    if (font) SelectObject(dc, old);
}

SIZE TextSize(HDC dc, const WCHAR* text, HFONT font) {
    SIZE size{0, 0};
    if (!text) return size;
    HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ();
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
    if (font) SelectObject(dc, old);
    return size;
}

// Stacks rows that lose a pixel at each end: at scale 1 half is 3 and the rows are 7, 5, 3 and 1
// wide. The + 1 makes up for the exclusive right edge and keeps the tip one pixel wide.
void ArrowDown(HDC dc, const RECT& box, COLORREF colour) {
    int s = Scale();
    int half = 3 * s;
    int cx = (box.left + box.right) / 2, top = (box.top + box.bottom) / 2 - half / 2;
    for (int row = 0; row <= half; ++row)
        Fill(dc, RECT{cx - half + row, top + row, cx + half - row + 1, top + row + 1}, colour);
}

// The same triangle turned on its side: columns shrink from left to right, 7, 5, 3 and 1 high at
// scale 1.
void ArrowRight(HDC dc, const RECT& box, COLORREF colour) {
    int s = Scale();
    int half = 3 * s;
    int cy = (box.top + box.bottom) / 2, left = (box.left + box.right) / 2 - half / 2;
    for (int col = 0; col <= half; ++col)
        Fill(dc, RECT{left + col, cy - half + col, left + col + 1, cy + half - col + 1}, colour);
}

// The order matters: the bar's ground goes first because it covers the arrows and thumb as well.
void ScrollBar(HDC dc, const RECT& bar, const RECT& up, const RECT& down, const RECT& thumb) {
    int s = Scale();
    Fill(dc, bar, RGB(0xE0, 0xE0, 0xE0));
    Frame(dc, up, kInk, s);
    Frame(dc, down, kInk, s);
    ArrowDown(dc, down, kInk);
    // The up arrow: the down arrow's rows drawn bottom to top.
    int half = 3 * s, cx = (up.left + up.right) / 2, bottom = (up.top + up.bottom) / 2 + half / 2;
    for (int row = 0; row <= half; ++row)
        Fill(dc, RECT{cx - half + row, bottom - row, cx + half - row + 1, bottom - row + 1}, kInk);
    Fill(dc, thumb, kGrey);
}

// Draws two slanted strokes as columns one pixel wide, each t high and centred on the line. A box
// of 13 by 13 at the origin at scale 1 runs from (2, 6) down to (5, 11) and up to (11, 2).
void Check(HDC dc, const RECT& box, COLORREF colour) {
    int w = box.right - box.left, h = box.bottom - box.top;
    int t = std::max(1, Scale() * 2);
    // Down-stroke from the left third, up-stroke to the top right.
    int x0 = box.left + w / 5, y0 = box.top + h / 2;
    int x1 = box.left + w * 2 / 5, y1 = box.bottom - h / 5;
    int x2 = box.right - w / 6, y2 = box.top + h / 5;
    for (int x = x0; x <= x1; ++x) {
        // Finds the height on the line by proportion; the divisor is at least 1, so a tiny box
        // whose ends share a column doesn't divide by zero.
        int y = y0 + (y1 - y0) * (x - x0) / std::max(1, x1 - x0);
        Fill(dc, RECT{x, y - t / 2, x + 1, y - t / 2 + t}, colour);
    }
    for (int x = x1; x <= x2; ++x) {
        int y = y1 + (y2 - y1) * (x - x1) / std::max(1, x2 - x1);
        Fill(dc, RECT{x, y - t / 2, x + 1, y - t / 2 + t}, colour);
    }
}

// Reads the title stored by DefWindowProcW, bypassing the control's own WM_GETTEXT. At most 511
// characters fit beside the terminator, so longer titles are cut; a negative result counts as
// empty.
std::u16string TextOf(HWND hwnd) {
    WCHAR buffer[512];
    int n = static_cast<int>(DefWindowProcW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer)));
    return std::u16string(buffer, static_cast<size_t>(std::max(n, 0)));
}

}  // namespace ce::look
