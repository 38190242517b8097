// Filling and outlining: FillRect with any brush, Rectangle and lines with the context's
// pen and brush.
#include <cstdlib>

#include "ce/gdi.h"
#include "ce/user.h"
#include "platform/gdi/color.h"
#include "platform/gdi/drawing_target.h"
#include "platform/gdi/graphics.h"
#include "platform/gdi/pixel_transfer.h"
#include "platform/kernel/device.h"

using namespace ce;

namespace {

constexpr uint32_t kLastSysColorPlusOne = COLOR_GRADIENTINACTIVECAPTION + 1;

// A brush handle, or a system colour plus one, as its colour; nullopt for the hollow brush.
// False for a handle that is neither.
bool BrushColour(HBRUSH brush, std::optional<uint32_t>* pixel) {
    if (brush.value >= 1 && brush.value <= kLastSysColorPlusOne) {
        *pixel = ToPixel(GetSysColor(static_cast<int>(brush.value) - 1));
        return true;
    }
    auto b = Device::Current().Handles().Get<Brush>(brush.value);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    *pixel = b->Hollow() ? std::nullopt : std::optional<uint32_t>(b->Pixel());
    return true;
}

// With the graphics lock held: fills a rectangle of the context's coordinates.
void Fill(Graphics& g, const DrawTarget& t, const RECT& r, uint32_t pixel) {
    if (IsEmptyRect(r)) return;
    Transfer fill{r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 0, 0, PATCOPY, {}, pixel};
    RunTransfer(g, t, TransferSource{}, fill);
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<uint32_t> pixel;
    if (!BrushColour(brush, &pixel)) return 0;
    Drawing d(dc);
    if (!d) return 0;
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    DrawTarget t = d.Target(g);
    if (!t) return 0;
    if (pixel) Fill(g, t, *rect, *pixel);
    return 1;
}

// The pen outlines the rectangle inside its edges (a wide pen grows inwards); the brush fills
// what is inside the outline. Right and bottom are exclusive. With the null pen the brush
// fills the rectangle less its last column and row, as on the device.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Drawing d(dc);
    if (!d) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    DrawTarget t = d.Target(g);
    if (!t) return FALSE;
    const Pen* pen = d.dc->SelectedPen();
    const Brush* brush = d.dc->SelectedBrush();
    if (!pen || pen->Null()) {
        if (brush && !brush->Hollow()) Fill(g, t, RECT{left, top, right - 1, bottom - 1}, brush->Pixel());
        return TRUE;
    }
    int w = pen->Width();
    if (brush && !brush->Hollow()) Fill(g, t, RECT{left + w, top + w, right - w, bottom - w}, brush->Pixel());
    uint32_t c = pen->Pixel();
    Fill(g, t, RECT{left, top, right, std::min(top + w, bottom)}, c);
    Fill(g, t, RECT{left, std::max(bottom - w, top), right, bottom}, c);
    Fill(g, t, RECT{left, top + w, std::min(left + w, right), bottom - w}, c);
    Fill(g, t, RECT{std::max(right - w, left), top + w, right, bottom - w}, c);
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    auto context = FindDC(dc);
    if (!context) return FALSE;
    std::lock_guard lock(Gdi().Mutex());
    if (previous) *previous = context->penPosition;
    context->penPosition = POINT{x, y};
    return TRUE;
}

// A one-pixel line in the pen's colour from the current position up to, not including,
// (x, y), which becomes the current position. A wide pen draws one pixel wide here.
BOOL LineTo(HDC dc, int x, int y) {
    Drawing d(dc);
    if (!d) return FALSE;
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    DrawTarget t = d.Target(g);
    POINT from = d.dc->penPosition;
    d.dc->penPosition = POINT{x, y};
    if (!t) return FALSE;
    const Pen* pen = d.dc->SelectedPen();
    if (!pen || pen->Null()) return TRUE;
    int dx = std::abs(x - from.x), sx = from.x < x ? 1 : -1;
    int dy = -std::abs(y - from.y), sy = from.y < y ? 1 : -1;
    int err = dx + dy;
    uint64_t written = 0;
    for (int px = from.x, py = from.y; px != x || py != y;) {
        int ox = px + t.origin.x, oy = py + t.origin.y;
        if (RegionContains(t.clip, ox, oy)) {
            t.surface->Set(ox, oy, pen->Pixel());
            ++written;
        }
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, px += sx;
        if (e2 <= dx) err += dx, py += sy;
    }
    if (t.screen) g.CountWritten(written);
    return TRUE;
}
