/*
 * Starts from the window's own rectangle and walks up the parent chain, cutting to each parent's
 * client area and taking away whatever lies in front, and ends with the top-level windows and the
 * screen edges.
 */
#include "platform/gdi/visible_region.h"

#include "platform/gwes/window_system.h"

namespace ce {

namespace {

bool Shows(const Window* w) {
    return w && (w->style & WS_VISIBLE) && !w->destroying;
}

}  // namespace

Region VisibleRegion(const WindowSystem& ws, const Window& w, bool clientOnly) {
    if (!ws.IsVisible(w) || w.destroying) return {};
    Region region{clientOnly ? ws.ClientScreenRect(w) : ws.ScreenRect(w)};
    for (uint32_t c : w.children)
        if (auto child = ws.Find(c); Shows(child.get())) SubtractRegion(region, ws.ScreenRect(*child));
    const Window* at = &w;
    while (at->parent) {
        auto parent = ws.Find(at->parent);
        if (!parent) return {};
        IntersectRegion(region, ws.ClientScreenRect(*parent));
        for (uint32_t s : parent->children) {
            // Handles are listed front to back, so those after this window lie behind it and cover
            // nothing.
            if (s == at->handle) break;
            if (auto sibling = ws.Find(s); Shows(sibling.get()))
                SubtractRegion(region, ws.ScreenRect(*sibling));
        }
        at = parent.get();
    }
    for (uint32_t h : ws.topLevel) {
        // The walk has ended, so `at` is the top-level ancestor, or `w` itself if it has no
        // parent.
        if (h == at->handle) break;
        if (auto other = ws.Find(h); Shows(other.get())) SubtractRegion(region, other->rect);
    }
    IntersectRegion(region, RECT{0, 0, ws.display.Width(), ws.display.Height()});
    return region;
}

}  // namespace ce
