#include "platform/gdi/drawing_target.h"

#include "platform/gdi/visible_region.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"

namespace ce {

namespace {

// The helpers below are local so that the drawing calls' own lookups inline them.
[[gnu::always_inline]] inline std::shared_ptr<DeviceContext> LookUpDC(HDC dc) {
    auto context = Device::Current().Handles().Get<DeviceContext>(dc.value);
    if (!context) SetLastError(ERROR_INVALID_HANDLE);
    return context;
}

DcGeometry WindowGeometry(WindowSystem& ws, const DeviceContext& dc) {
    DcGeometry g;
    auto lock = ws.Lock();
    g.screenWidth = ws.display.Width();
    g.screenHeight = ws.display.Height();
    auto w = ws.Find(dc.Window());
    if (!w || w->destroying) return g;
    bool client = dc.TargetKind() == DeviceContext::Target::Client;
    RECT area = client ? ws.ClientScreenRect(*w) : ws.ScreenRect(*w);
    g.valid = true;
    g.origin = POINT{area.left, area.top};
    g.clip = VisibleRegion(ws, *w, client);
    if (dc.Limited()) {
        const RECT& l = dc.Limit();
        IntersectRegion(g.clip,
                        RECT{l.left + area.left, l.top + area.top, l.right + area.left, l.bottom + area.top});
    }
    return g;
}

// Fills `g` in place: a memory context and the whole screen need neither lock nor region.
[[gnu::always_inline]] inline void ReadGeometry(const DeviceContext& dc, DcGeometry& g) {
    if (dc.IsMemory()) {
        g.valid = true;
        return;
    }
    WindowSystem* ws = GwesOrNull();
    if (!ws) {  // before the window system is up: the panel at its natural size
        const auto& config = Device::Current().Config();
        g.valid = dc.IsScreen();
        g.screenWidth = config.screenWidth;
        g.screenHeight = config.screenHeight;
        return;
    }
    if (dc.IsScreen()) {  // the whole screen: only its size, which reads without the lock
        g.valid = true;
        g.screenWidth = ws->display.Width();
        g.screenHeight = ws->display.Height();
        return;
    }
    g = WindowGeometry(*ws, dc);
}

}  // namespace

std::shared_ptr<DeviceContext> FindDC(HDC dc) {
    return LookUpDC(dc);
}

SIZE ScreenExtent() {
    WindowSystem* ws = GwesOrNull();
    if (!ws) {
        const auto& config = Device::Current().Config();
        return SIZE{config.screenWidth, config.screenHeight};
    }
    return SIZE{ws->display.Width(), ws->display.Height()};
}

DcGeometry GeometryOf(const DeviceContext& dc) {
    DcGeometry g;
    ReadGeometry(dc, g);
    return g;
}

Drawing::Drawing(HDC handle) : dc(LookUpDC(handle)) {
    if (dc) ReadGeometry(*dc, geometry);
}

Drawing::Drawing(std::shared_ptr<DeviceContext> context) : dc(std::move(context)) {
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    if (dc) ReadGeometry(*dc, geometry);
}

}  // namespace ce
