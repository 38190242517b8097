// The one loop every copying call runs: each destination pixel inside the clip region takes
// the source pixel nearest below-left of its place in the source rectangle (nearest
// neighbour, rounding down: shrinking by half takes every other pixel from the first one),
// combined with the destination and the pattern by a raster operation. Source pixels outside
// their surface, and with a transparent colour the pixels of that colour, leave the
// destination as it is. A negative width or height mirrors, as StretchBlt does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ce/gdi.h"
#include "platform/gdi/drawing_target.h"

namespace ce {

struct TransferSource {
    const Bitmap* surface = nullptr;  // null for operations without a source
    bool screen = false;
    POINT origin{};
};

struct Transfer {
    int x = 0, y = 0, width = 0, height = 0;  // destination, in its context's coordinates
    int sx = 0, sy = 0, sw = 0, sh = 0;       // source, in its context's coordinates
    uint32_t rop = 0;
    std::optional<uint32_t> transparent;  // 0x00RRGGBB
    std::optional<uint32_t> pattern;      // the destination context's brush, when it paints
};

// Inline: each drawing call asks these several times.
inline bool UsesSource(uint32_t rop) {
    return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == NOTSRCCOPY;
}
inline bool UsesPattern(uint32_t rop) {
    return rop == PATCOPY;
}
inline bool KnownRop(uint32_t rop) {
    return UsesSource(rop) || UsesPattern(rop) || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS;
}

// Where a transfer writes: a surface, where its context's (0, 0) lies on it, and the
// rectangles of it (surface coordinates) the transfer may change.
struct TransferTarget {
    Bitmap* surface = nullptr;
    bool screen = false;
    POINT origin{};
    std::span<const RECT> clip;
};

// Whether this build and its host can copy eight pixels a step with 256-bit instructions;
// Graphics asks once and keeps the answer (Graphics::WideCopies) for every copy to follow.
bool HostCopiesWide();

// With the graphics lock held: a plain colour copy from all of one surface onto all of another
// (no origin, no region), each pixel a whole number of source pixels on, as RunTransfer makes
// it. False, having done nothing, for any other transfer.
bool CopyWholeSurfaces(Graphics& g, Bitmap& out, bool outScreen, const Bitmap& from, bool fromScreen,
                       const Transfer& t);

// With the graphics lock held; counts what it reads and writes of the framebuffer.
void RunTransfer(Graphics& g, const TransferTarget& dst, const TransferSource& src, const Transfer& t);
inline void RunTransfer(Graphics& g, const DrawTarget& dst, const TransferSource& src, const Transfer& t) {
    RunTransfer(g, TransferTarget{dst.surface, dst.screen, dst.origin, {dst.clip.begin(), dst.clip.size()}},
                src, t);
}

}  // namespace ce
