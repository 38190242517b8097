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
    if (const WindowSystem* ws = device.Windows()) {
        const Display::Extent size = ws->display.Size();
        return SIZE{size.width, size.height};
    }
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
// for the call: ok when the handle names one (ERROR_INVALID_HANDLE otherwise).
struct Source {
    Bitmap* bitmap = nullptr;
    DeviceContext* dc = nullptr;
    bool ok = false;

    Source(HandleTable& handles, uint32_t handle, bool bitmapAllowed) {
        if (!handle) return;
        const HandleTable::Borrowed found = handles.BorrowEntry(handle);
        if (bitmapAllowed && found.kind == HandleKind::Bitmap) {
            bitmap = static_cast<Bitmap*>(found.object);
            ok = true;
        } else if (found.kind == HandleKind::DeviceContext) {
            dc = static_cast<DeviceContext*>(found.object);
            ok = true;
        } else {
            SetLastError(ERROR_INVALID_HANDLE);
        }
    }
    bool OfWindow() const { return dc && !WholeSurface(*dc); }
    bool OnScreen() const { return dc && dc->IsScreen(); }
};

// The copy itself, with the graphics lock held, once the target and the source are known.
[[gnu::always_inline]] inline void TransferOnto(Graphics& g, const TransferTarget& target,
                                                const DeviceContext& to, const TransferSource& source,
                                                const Transfer& t) {
    if (UsesPattern(t.rop)) {
        Transfer painted = t;
        painted.pattern = PatternOf(to);
        RunTransfer(g, target, source, painted);
    } else {
        RunTransfer(g, target, source, t);
    }
}

// A copy onto or from a window's context: the window's geometry, read before the graphics
// lock, places it, and the destination window's visible region clips it.
BOOL CopyWithWindows(Device& device, HDC dst, uint32_t src, bool bitmapAllowed, const Transfer& t) {
    Drawing to(dst);
    if (!to) return FALSE;
    const Source from(device.Handles(), src, bitmapAllowed);
    std::optional<Drawing> window;
    if (from.OfWindow()) window.emplace(HDC(src));
    if (UsesSource(t.rop) && (!from.ok || (window && !*window))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const SIZE screen = from.OnScreen() ? ScreenOf(device) : SIZE{};
    Graphics& g = device.Graphics();
    std::lock_guard lock(g.Mutex());
    const DrawTarget target = to.Target(g);
    if (!target) return FALSE;
    TransferSource source;
    if (from.bitmap) {
        source.surface = from.bitmap;
    } else if (window) {
        source.surface = window->Surface(g);
        source.screen = source.surface && !window->dc->IsMemory();
        source.origin = window->geometry.origin;
    } else if (from.dc) {
        source.surface = WholeSurfaceOf(g, *from.dc, screen);
        source.screen = from.dc->IsScreen();
    }
    if (UsesSource(t.rop) && !source.surface) return FALSE;
    TransferOnto(g,
                 TransferTarget{
                     target.surface, target.screen, target.origin, {target.clip.begin(), target.clip.size()}},
                 *to.dc, source, t);
    return TRUE;
}

// Between the whole screen's and memory contexts (and bitmaps): each draws on all of its
// surface, so the copy needs neither window geometry nor a region.
[[gnu::noinline]] BOOL CopyAny(HDC dst, uint32_t src, bool bitmapAllowed, const Transfer& t) {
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
    if (!WholeSurface(*to)) return CopyWithWindows(device, dst, src, bitmapAllowed, t);
    const Source from(device.Handles(), src, bitmapAllowed);
    if (from.OfWindow()) return CopyWithWindows(device, dst, src, bitmapAllowed, t);
    if (UsesSource(t.rop) && !from.ok) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const SIZE screen = to->IsScreen() || from.OnScreen() ? ScreenOf(device) : SIZE{};
    Graphics& g = device.Graphics();
    std::lock_guard lock(g.Mutex());
    Bitmap* surface = WholeSurfaceOf(g, *to, screen);
    if (!surface) return FALSE;
    TransferSource source;
    if (from.bitmap) {
        source.surface = from.bitmap;
    } else if (from.dc) {
        source.surface = WholeSurfaceOf(g, *from.dc, screen);
        source.screen = from.dc->IsScreen();
    }
    if (UsesSource(t.rop) && !source.surface) return FALSE;
    if (source.surface &&
        CopyWholeSurfaces(g, *surface, to->IsScreen(), *source.surface, source.screen, t))
        return TRUE;
    const RECT all{0, 0, surface->Width(), surface->Height()};
    TransferOnto(g, TransferTarget{surface, to->IsScreen(), POINT{}, {&all, 1}}, *to, source, t);
    return TRUE;
}

// A copy that CopyWholeSurfaces does not take (a stretch by an odd factor), with the lock held.
[[gnu::noinline]] void RunWhole(Graphics& g, Bitmap& surface, bool toScreen, const Bitmap& from, bool fromScreen,
                                const Transfer& t) {
    const RECT all{0, 0, surface.Width(), surface.Height()};
    RunTransfer(g, TransferTarget{&surface, toScreen, POINT{}, {&all, 1}}, TransferSource{&from, fromScreen, {}},
                t);
}

// The common copy, a plain one between the screen's or a memory context and a memory context
// or bitmap, resolved once in one straight line; anything else, errors included, goes to CopyAny,
// which looks the handles up again.
BOOL Copy(HDC dst, uint32_t src, bool bitmapAllowed, const Transfer& t) {
    if (t.rop != SRCCOPY) return CopyAny(dst, src, bitmapAllowed, t);
    Device& device = Device::Current();
    const HandleTable& handles = device.Handles();
    HandleTable::Borrowed found;
    const DeviceContext* to = handles.BorrowTwo<DeviceContext>(dst.value, src, found);
    if (!to || !WholeSurface(*to)) return CopyAny(dst, src, bitmapAllowed, t);
    const Bitmap* fromBitmap = nullptr;
    const DeviceContext* fromDc = nullptr;
    if (bitmapAllowed && found.kind == HandleKind::Bitmap)
        fromBitmap = static_cast<const Bitmap*>(found.object);
    else if (found.kind == HandleKind::DeviceContext)
        fromDc = static_cast<const DeviceContext*>(found.object);
    if (!fromBitmap && (!fromDc || !WholeSurface(*fromDc))) return CopyAny(dst, src, bitmapAllowed, t);
    const bool toScreen = to->IsScreen(), fromScreen = fromDc && fromDc->IsScreen();
    const SIZE screen = toScreen || fromScreen ? ScreenOf(device) : SIZE{};
    Graphics& g = device.Graphics();
    std::lock_guard lock(g.Mutex());
    Bitmap* surface = toScreen ? &g.Framebuffer(screen.cx, screen.cy) : to->SelectedBitmap();
    if (!surface) return FALSE;
    const Bitmap* from = fromBitmap       ? fromBitmap
                         : fromScreen     ? &g.Framebuffer(screen.cx, screen.cy)
                                          : fromDc->SelectedBitmap();
    if (!from) return FALSE;
    if (!CopyWholeSurfaces(g, *surface, toScreen, *from, fromScreen, t))
        RunWhole(g, *surface, toScreen, *from, fromScreen, t);
    return TRUE;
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
// The probe of a screen or memory pixel is the common case (a cursor reads four per move),
// so it runs straight; a window's context takes the general path.
COLORREF GetPixel(HDC handle, int x, int y) {
    Device& device = Device::Current();
    const DeviceContext* dc = device.Handles().Borrow<DeviceContext>(handle.value);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    const bool screen = dc->IsScreen();
    if (!screen && !dc->IsMemory())
        return AtWindowPixel(device, handle, x, y, [](Graphics& g, Bitmap& surface, int px, int py, bool) {
            g.CountRead(1);
            return ToColorRef(surface.At(px, py));
        });
    const SIZE size = screen ? ScreenOf(device) : SIZE{};
    Graphics& g = device.Graphics();
    std::lock_guard lock(g.Mutex());
    const Bitmap* surface = screen ? &g.Framebuffer(size.cx, size.cy) : dc->SelectedBitmap();
    // One unsigned comparison a side also refuses a negative coordinate.
    if (!surface || static_cast<unsigned>(x) >= static_cast<unsigned>(surface->Width()) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(surface->Height()))
        return CLR_INVALID;
    if (screen) g.CountRead(1);
    // 0x00BBGGRR from any 0xAARRGGBB: the bytes reversed, the top one dropped.
    static_assert((__builtin_bswap32(0xAA123456u) >> 8) == ToColorRef(0xAA123456u));
    return __builtin_bswap32(surface->At(x, y)) >> 8;
}

// The colour the pixel took (black or white on a monochrome bitmap); CLR_INVALID outside.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    return AtPixel(dc, x, y, [color](Graphics& g, Bitmap& surface, int px, int py, bool onScreen) {
        surface.Set(px, py, ToPixel(color));
        if (onScreen) g.CountWritten(1);
        return ToColorRef(surface.At(px, py));
    });
}
