#include "platform/gwes/window.h"

#include <algorithm>

namespace ce {

// Pocket PC draws a caption only where the style asks for one; a 1-pixel line for a border
// or dialog frame, a 2-pixel sunken edge for WS_EX_CLIENTEDGE, scroll bars 13 pixels wide
// (all doubled on a VGA screen).
FrameInsets FrameOf(uint32_t style, uint32_t exStyle, int scale) {
    FrameInsets f;
    auto all = [&](int n) {
        f.left += n;
        f.top += n;
        f.right += n;
        f.bottom += n;
    };
    if ((style & WS_CAPTION) == WS_CAPTION) {
        all(1);
        f.top += 26 * scale - 1;
    } else if (style & (WS_BORDER | WS_DLGFRAME)) {
        all(1);
    }
    if (exStyle & WS_EX_CLIENTEDGE) all(2);
    if (style & WS_VSCROLL) f.right += 13 * scale;
    if (style & WS_HSCROLL) f.bottom += 13 * scale;
    return f;
}

bool PointIn(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT UnionRect(const RECT& a, const RECT& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace ce
