#include "platform/gdi/drawing_target.h"

#include "platform/gdi/visible_region.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"

namespace ce {

std::shared_ptr<DeviceContext> FindDC(HDC dc) {
    auto context = Device::Current().Handles().Get<DeviceContext>(dc.value);
    if (!context) SetLastError(ERROR_INVALID_HANDLE);
    return context;
}

DcGeometry GeometryOf(const DeviceContext& dc) {
    DcGeometry g;
    if (dc.IsMemory()) {
        g.valid = true;
        return g;
    }
    WindowSystem* ws = GwesOrNull();
    if (!ws) {  // before the window system is up: the panel at its natural size
        const auto& config = Device::Current().Config();
        g.valid = dc.IsScreen();
        g.screenWidth = config.screenWidth;
        g.screenHeight = config.screenHeight;
        g.clip = Region{RECT{0, 0, g.screenWidth, g.screenHeight}};
        return g;
    }
    if (dc.IsScreen()) {  // the whole screen: only its size, which reads without the lock
        g.valid = true;
        g.screenWidth = ws->display.Width();
        g.screenHeight = ws->display.Height();
        g.clip = Region{RECT{0, 0, g.screenWidth, g.screenHeight}};
        return g;
    }
    auto lock = ws->Lock();
    g.screenWidth = ws->display.Width();
    g.screenHeight = ws->display.Height();
    auto w = ws->Find(dc.Window());
    if (!w || w->destroying) return g;
    bool client = dc.TargetKind() == DeviceContext::Target::Client;
    RECT area = client ? ws->ClientScreenRect(*w) : ws->ScreenRect(*w);
    g.valid = true;
    g.origin = POINT{area.left, area.top};
    g.clip = VisibleRegion(*ws, *w, client);
    if (dc.Limited()) {
        const RECT& l = dc.Limit();
        IntersectRegion(g.clip,
                        RECT{l.left + area.left, l.top + area.top, l.right + area.left, l.bottom + area.top});
    }
    return g;
}

DrawTarget TargetOf(Graphics& g, const DeviceContext& dc, const DcGeometry& geometry, bool withClip) {
    DrawTarget t;
    if (dc.IsMemory()) {
        t.surface = dc.SelectedBitmap();
        if (t.surface && withClip) t.clip = Region{RECT{0, 0, t.surface->Width(), t.surface->Height()}};
        return t;
    }
    if (!geometry.valid) return t;
    t.surface = &g.Framebuffer(geometry.screenWidth, geometry.screenHeight);
    t.screen = true;
    t.origin = geometry.origin;
    if (withClip) t.clip = geometry.clip;
    return t;
}

Drawing::Drawing(HDC handle) : dc(FindDC(handle)) {
    if (dc) geometry = GeometryOf(*dc);
}

Drawing::Drawing(std::shared_ptr<DeviceContext> context) : dc(std::move(context)) {
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    if (dc) geometry = GeometryOf(*dc);
}

}  // namespace ce
