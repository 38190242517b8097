// Copying pixels between contexts (BitBlt, StretchBlt, TransparentImage), patterns
// (PatBlt), and single pixels.
#include <optional>

#include "ce/gdi.h"
#include "platform/gdi/color.h"
#include "platform/gdi/drawing_target.h"
#include "platform/gdi/graphics.h"
#include "platform/gdi/pixel_transfer.h"
#include "platform/kernel/device.h"

using namespace ce;

namespace {

std::optional<uint32_t> PatternOf(const DeviceContext& dc) {
    const Brush* brush = dc.SelectedBrush();
    if (!brush || brush->Hollow()) return std::nullopt;
    return brush->Pixel();
}

// Either a context or, where the device takes one, a bitmap handle as the source.
struct Source {
    std::optional<Drawing> drawing;
    std::shared_ptr<Bitmap> bitmap;
    bool ok = false;

    Source(uint32_t handle, bool bitmapAllowed) {
        if (!handle) return;
        auto found = Device::Current().Handles().Find(handle);
        if (bitmapAllowed && found.kind == HandleKind::Bitmap) {
            bitmap = HandleTable::As<Bitmap>(std::move(found));
            ok = true;
            return;
        }
        drawing.emplace(HandleTable::As<DeviceContext>(std::move(found)));
        ok = static_cast<bool>(*drawing);
    }
    // With the graphics lock held.
    TransferSource Resolve(Graphics& g) const {
        TransferSource s;
        if (bitmap) {
            s.surface = bitmap.get();
            return s;
        }
        if (!drawing) return s;
        s.surface = drawing->Surface(g);
        s.screen = s.surface && !drawing->dc->IsMemory();
        s.origin = drawing->geometry.origin;
        return s;
    }
};

BOOL Copy(HDC dst, uint32_t src, bool bitmapAllowed, Transfer t) {
    if (!KnownRop(t.rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Drawing to(dst);
    if (!to) return FALSE;
    Source from(src, bitmapAllowed);
    if (UsesSource(t.rop) && !from.ok) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    DrawTarget target = to.Target(g);
    if (!target) return FALSE;
    TransferSource source = from.Resolve(g);
    if (UsesSource(t.rop) && !source.surface) return FALSE;
    if (UsesPattern(t.rop)) t.pattern = PatternOf(*to.dc);
    RunTransfer(g, target, source, t);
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

// Calls `use(g, surface, x, y, onScreen)` with the graphics lock held where the context may
// touch the point (x, y of its own); CLR_INVALID elsewhere. The whole screen and a memory
// context need no window geometry, so a probe of one of their pixels looks up only the context.
template <class Use>
COLORREF AtPixel(HDC handle, int x, int y, Use use) {
    auto dc = FindDC(handle);
    if (!dc) return CLR_INVALID;
    if (dc->IsMemory() || dc->IsScreen()) {
        const bool screen = dc->IsScreen();
        const SIZE size = screen ? ScreenExtent() : SIZE{};
        Graphics& g = Gdi();
        std::lock_guard lock(g.Mutex());
        Bitmap* surface = screen ? &g.Framebuffer(size.cx, size.cy) : dc->SelectedBitmap();
        if (!surface || x < 0 || y < 0 || x >= surface->Width() || y >= surface->Height()) return CLR_INVALID;
        return use(g, *surface, x, y, screen);
    }
    Drawing d(std::move(dc));
    if (!d) return CLR_INVALID;
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    Bitmap* surface = d.Surface(g);
    int px = x + d.geometry.origin.x, py = y + d.geometry.origin.y;
    if (!d.Touches(surface, px, py)) return CLR_INVALID;
    return use(g, *surface, px, py, true);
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
