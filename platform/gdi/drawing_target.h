// From a device context to the pixels it changes: the surface (the framebuffer or the
// bitmap selected into a memory context), where the context's (0, 0) lies on it, and the
// region drawing may touch. Window geometry is read first, under the kernel lock; the
// surface is then taken under the graphics lock, so a window that moves between two calls
// is drawn where it is at each call.
#pragma once

#include <memory>

#include "ce/base.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/graphics.h"
#include "platform/gdi/region.h"

namespace ce {

struct DcGeometry {
    bool valid = false;  // false when the window is gone
    int screenWidth = 0;
    int screenHeight = 0;
    POINT origin{};
    // Screen coordinates, for a window's context; the whole screen's context may touch all
    // of it and a memory context all of its bitmap, so neither builds a region.
    Region clip;
};

struct DrawTarget {
    Bitmap* surface = nullptr;
    bool screen = false;
    POINT origin{};
    Region clip;  // surface coordinates
    explicit operator bool() const { return surface != nullptr; }
};

// The context behind a handle, with ERROR_INVALID_HANDLE set when there is none.
std::shared_ptr<DeviceContext> FindDC(HDC dc);
// Without any lock held (takes the kernel lock for window contexts).
DcGeometry GeometryOf(const DeviceContext& dc);
// The whole screen's size now, which reads without a lock (the panel's natural size before
// the window system is up).
SIZE ScreenExtent();
// With the graphics lock held; without `withClip` the target's clip stays empty (a source
// of a copy needs only its surface and origin). Inline, as every drawing call takes one or two.
inline DrawTarget TargetOf(Graphics& g, const DeviceContext& dc, const DcGeometry& geometry, bool withClip = true) {
    DrawTarget t;
    if (dc.IsMemory()) {
        t.surface = dc.SelectedBitmap();
        if (t.surface && withClip) t.clip.push_back(RECT{0, 0, t.surface->Width(), t.surface->Height()});
        return t;
    }
    if (!geometry.valid) return t;
    t.surface = &g.Framebuffer(geometry.screenWidth, geometry.screenHeight);
    t.screen = true;
    t.origin = geometry.origin;
    if (!withClip) return t;
    if (dc.IsScreen())
        t.clip.push_back(RECT{0, 0, geometry.screenWidth, geometry.screenHeight});
    else
        t.clip = geometry.clip;
    return t;
}

// A context ready to draw on: looked up, its geometry read; take the graphics lock, then Target().
struct Drawing {
    std::shared_ptr<DeviceContext> dc;
    DcGeometry geometry;
    explicit Drawing(HDC handle);
    // A context already looked up (null when the handle named none: ERROR_INVALID_HANDLE).
    explicit Drawing(std::shared_ptr<DeviceContext> context);
    explicit operator bool() const { return dc && (dc->IsMemory() || geometry.valid); }
    DrawTarget Target(Graphics& g, bool withClip = true) const { return TargetOf(g, *dc, geometry, withClip); }
    // With the graphics lock held: only the surface, for a call that touches one pixel
    // (the context's (0, 0) lies at geometry.origin on it).
    Bitmap* Surface(Graphics& g) const {
        if (dc->IsMemory()) return dc->SelectedBitmap();
        return geometry.valid ? &g.Framebuffer(geometry.screenWidth, geometry.screenHeight) : nullptr;
    }
    // Whether drawing may touch a point of the surface (surface coordinates).
    bool Touches(const Bitmap* surface, int x, int y) const {
        if (!surface) return false;
        if (dc->IsMemory() || dc->IsScreen())
            return x >= 0 && y >= 0 && x < surface->Width() && y < surface->Height();
        return RegionContains(geometry.clip, x, y);
    }
};

}  // namespace ce
