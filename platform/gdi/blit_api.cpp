// Copying pixels between contexts (BitBlt, StretchBlt, TransparentImage), patterns
// (PatBlt), and single pixels.
#include <optional>

#include "ce/gdi.h"
#include "platform/gdi/color.h"
#include "platform/gdi/drawing_target.h"
#include "platform/gdi/graphics.h"
#include "platform/gdi/pixel_transfer.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"

using namespace ce;

namespace {

std::optional<uint32_t> PatternOf(const DeviceContext& dc) {
    const Brush* brush = dc.SelectedBrush();
    if (!brush || brush->Hollow()) return std::nullopt;
    return brush->Pixel();
}

// The whole screen's size now, as ScreenExtent() reads it, from the device at hand.
[[gnu::always_inline]] inline SIZE ScreenOf(Device& device) {
    if (const WindowSystem* ws = device.Windows()) return SIZE{ws->display.Width(), ws->display.Height()};
    return SIZE{device.Config().screenWidth, device.Config().screenHeight};
}

// The whole screen's context and a memory context draw on all of their surface, so a copy
// between them needs no window geometry and no region.
bool WholeSurface(const DeviceContext& dc) {
    return dc.IsMemory() || dc.IsScreen();
}

// With the graphics lock held: the surface of a context that draws on all of it; `screen`
// is the screen's size, read before the lock.
Bitmap* WholeSurfaceOf(Graphics& g, const DeviceContext& dc, SIZE screen) {
    return dc.IsMemory() ? dc.SelectedBitmap() : &g.Framebuffer(screen.cx, screen.cy);
}

// Either a context or, where the device takes one, a bitmap handle as the source, borrowed
// for the call. A window's context has its geometry read here, before the graphics lock.
struct Source {
    Bitmap* bitmap = nullptr;       // a bitmap handle
    DeviceContext* dc = nullptr;    // the whole screen's or a memory context
    std::optional<Drawing> window;  // a window's context
    bool ok = false;

    Source(HandleTable& handles, uint32_t handle, bool bitmapAllowed) {
        if (!handle) return;
        const HandleTable::Borrowed found = handles.BorrowEntry(handle);
        if (bitmapAllowed && found.kind == HandleKind::Bitmap) {
            bitmap = static_cast<Bitmap*>(found.object);
            ok = true;
            return;
        }
        if (found.kind != HandleKind::DeviceContext) {
            SetLastError(ERROR_INVALID_HANDLE);
            return;
        }
        auto* context = static_cast<DeviceContext*>(found.object);
        if (WholeSurface(*context)) {
            dc = context;
            ok = true;
            return;
        }
        window.emplace(HDC(handle));
        ok = static_cast<bool>(*window);
    }
    bool OnScreen() const { return dc && dc->IsScreen(); }
    // With the graphics lock held.
    TransferSource Resolve(Graphics& g, SIZE screen) const {
        TransferSource s;
        if (bitmap) {
            s.surface = bitmap;
        } else if (dc) {
            s.surface = WholeSurfaceOf(g, *dc, screen);
            s.screen = dc->IsScreen();
        } else if (window) {
            s.surface = window->Surface(g);
            s.screen = s.surface && !window->dc->IsMemory();
            s.origin = window->geometry.origin;
        }
        return s;
    }
};

// The copy itself, with the graphics lock held, once the target is known.
[[gnu::always_inline]] inline BOOL TransferOnto(Graphics& g, const TransferTarget& target,
                                                const DeviceContext& to, const Source& from, SIZE screen,
                                                const Transfer& t) {
    const TransferSource source = from.Resolve(g, screen);
    if (UsesSource(t.rop) && !source.surface) return FALSE;
    if (UsesPattern(t.rop)) {
        Transfer painted = t;
        painted.pattern = PatternOf(to);
        RunTransfer(g, target, source, painted);
    } else {
        RunTransfer(g, target, source, t);
    }
    return TRUE;
}

// Onto a window's context: its visible region clips the copy.
BOOL CopyToWindow(Device& device, Drawing to, uint32_t src, bool bitmapAllowed, const Transfer& t) {
    if (!to) return FALSE;
    Source from(device.Handles(), src, bitmapAllowed);
    if (UsesSource(t.rop) && !from.ok) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const SIZE screen = from.OnScreen() ? ScreenOf(device) : SIZE{};
    Graphics& g = device.Graphics();
    std::lock_guard lock(g.Mutex());
    DrawTarget target = to.Target(g);
    if (!target) return FALSE;
    return TransferOnto(
        g,
        TransferTarget{
            target.surface, target.screen, target.origin, {target.clip.begin(), target.clip.size()}},
        *to.dc, from, screen, t);
}

BOOL Copy(HDC dst, uint32_t src, bool bitmapAllowed, const Transfer& t) {
    if (!KnownRop(t.rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Device& device = Device::Current();
    DeviceContext* to = device.Handles().Borrow<DeviceContext>(dst.value);
    if (!to) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!WholeSurface(*to)) return CopyToWindow(device, Drawing(dst), src, bitmapAllowed, t);
    Source from(device.Handles(), src, bitmapAllowed);
    if (UsesSource(t.rop) && !from.ok) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const SIZE screen = to->IsScreen() || from.OnScreen() ? ScreenOf(device) : SIZE{};
    Graphics& g = device.Graphics();
    std::lock_guard lock(g.Mutex());
    Bitmap* surface = WholeSurfaceOf(g, *to, screen);
    if (!surface) return FALSE;
    const RECT all{0, 0, surface->Width(), surface->Height()};
    return TransferOnto(g, TransferTarget{surface, to->IsScreen(), POINT{}, {&all, 1}}, *to, from, screen, t);
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    return Copy(dst, src.value, false, Transfer{x, y, width, height, sx, sy, width, height, rop, {}, {}});
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) {
    return Copy(dst, src.value, false, Transfer{x, y, width, height, sx, sy, sw, sh, rop, {}, {}});
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (UsesSource(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Copy(dc, 0, false, Transfer{x, y, width, height, 0, 0, 0, 0, rop, {}, {}});
}

// Sizes must be positive: this call does not mirror.
BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HANDLE src, int sx, int sy, int sw,
                      int sh, COLORREF transparent) {
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Copy(dst, src.value, true,
                Transfer{x, y, width, height, sx, sy, sw, sh, SRCCOPY, ToPixel(transparent), {}});
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparent) {
    return TransparentImage(dst, x, y, width, height, HANDLE(src), sx, sy, sw, sh, transparent);
}

namespace {

// A window's context: its geometry says where it may touch.
template <class Use>
[[gnu::noinline]] COLORREF AtWindowPixel(Device& device, HDC handle, int x, int y, Use use) {
    Drawing d(handle);
    if (!d) return CLR_INVALID;
    Graphics& g = device.Graphics();
    std::lock_guard lock(g.Mutex());
    Bitmap* surface = d.Surface(g);
    int px = x + d.geometry.origin.x, py = y + d.geometry.origin.y;
    if (!d.Touches(surface, px, py)) return CLR_INVALID;
    return use(g, *surface, px, py, true);
}

// Calls `use(g, surface, x, y, onScreen)` with the graphics lock held where the context may
// touch the point (x, y of its own); CLR_INVALID elsewhere. The whole screen and a memory
// context need no window geometry, so a probe of one of their pixels looks up only the context.
template <class Use>
COLORREF AtPixel(HDC handle, int x, int y, Use use) {
    Device& device = Device::Current();
    const DeviceContext* dc = device.Handles().Borrow<DeviceContext>(handle.value);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    if (!WholeSurface(*dc)) return AtWindowPixel(device, handle, x, y, use);
    const bool screen = dc->IsScreen();
    const SIZE size = screen ? ScreenOf(device) : SIZE{};
    Graphics& g = device.Graphics();
    std::lock_guard lock(g.Mutex());
    Bitmap* surface = WholeSurfaceOf(g, *dc, size);
    if (!surface || x < 0 || y < 0 || x >= surface->Width() || y >= surface->Height()) return CLR_INVALID;
    return use(g, *surface, x, y, screen);
}

}  // namespace

// CLR_INVALID for a point outside what the context may touch (its surface, its window's
// visible part, a painting context's update rectangle).
COLORREF GetPixel(HDC dc, int x, int y) {
    return AtPixel(dc, x, y, [](Graphics& g, Bitmap& surface, int px, int py, bool onScreen) {
        if (onScreen) g.CountRead(1);
        return ToColorRef(surface.At(px, py));
    });
}

// The colour the pixel took (black or white on a monochrome bitmap); CLR_INVALID outside.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    return AtPixel(dc, x, y, [color](Graphics& g, Bitmap& surface, int px, int py, bool onScreen) {
        surface.Set(px, py, ToPixel(color));
        if (onScreen) g.CountWritten(1);
        return ToColorRef(surface.At(px, py));
    });
}
