#include "platform/gdi/pixel_transfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ce/gdi.h"

namespace ce {

namespace {

bool UsesDestination(uint32_t rop) {
    return rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == DSTINVERT;
}

uint32_t Apply(uint32_t rop, uint32_t s, uint32_t d, uint32_t p) {
    switch (rop) {
        case SRCCOPY:
            return s;
        case SRCPAINT:
            return s | d;
        case SRCAND:
            return s & d;
        case SRCINVERT:
            return s ^ d;
        case NOTSRCCOPY:
            return ~s & 0xFFFFFF;
        case DSTINVERT:
            return ~d & 0xFFFFFF;
        case PATCOPY:
            return p;
        case WHITENESS:
            return 0xFFFFFF;
        default:  // BLACKNESS
            return 0;
    }
}

}  // namespace

bool UsesSource(uint32_t rop) {
    return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == NOTSRCCOPY;
}
bool UsesPattern(uint32_t rop) {
    return rop == PATCOPY;
}
bool KnownRop(uint32_t rop) {
    return UsesSource(rop) || UsesPattern(rop) || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS;
}

void RunTransfer(Graphics& g, const DrawTarget& dst, const TransferSource& source, Transfer t) {
    bool flipX = false, flipY = false;
    if (t.width < 0) t.x += t.width, t.width = -t.width, flipX = !flipX;
    if (t.height < 0) t.y += t.height, t.height = -t.height, flipY = !flipY;
    if (t.sw < 0) t.sx += t.sw, t.sw = -t.sw, flipX = !flipX;
    if (t.sh < 0) t.sy += t.sh, t.sh = -t.sh, flipY = !flipY;
    if (t.width == 0 || t.height == 0) return;
    bool withSource = UsesSource(t.rop) && source.surface;
    if (UsesSource(t.rop) && (!source.surface || t.sw == 0 || t.sh == 0)) return;
    if (UsesPattern(t.rop) && !t.pattern) return;  // the hollow brush paints nothing

    Bitmap& out = *dst.surface;
    // A copy within one surface reads what was there before the call.
    std::vector<uint32_t> snapshot;
    const uint32_t* in = nullptr;
    int inWidth = 0, inHeight = 0;
    if (withSource) {
        inWidth = source.surface->Width();
        inHeight = source.surface->Height();
        if (source.surface == &out) {
            snapshot = out.Pixels();
            in = snapshot.data();
        } else {
            in = source.surface->Pixels().data();
        }
    }
    const bool readsDst = UsesDestination(t.rop);
    const bool straight = withSource && !flipX && !flipY && t.sw == t.width && t.sh == t.height &&
                          t.rop == SRCCOPY && !t.transparent && !out.Monochrome();
    // A colour copy needs neither the destination nor the monochrome fit, only the source.
    const bool colourCopy = withSource && t.rop == SRCCOPY && !out.Monochrome();
    const int left = t.x + dst.origin.x, top = t.y + dst.origin.y;
    uint64_t sourceRead = 0, destRead = 0, written = 0;
    const uint32_t pattern = t.pattern.value_or(0);
    std::vector<uint32_t>& pixels = out.Pixels();

    // The source column of every destination column, worked out once for the transfer;
    // -1 where it falls off the source surface.
    constexpr int kInlineColumns = 1024;
    int inlineColumns[kInlineColumns];
    std::vector<int> wideColumns;
    int* columns = inlineColumns;
    if (withSource && !straight) {
        if (t.width > kInlineColumns) {
            wideColumns.resize(static_cast<size_t>(t.width));
            columns = wideColumns.data();
        }
        for (int i = 0; i < t.width; ++i) {
            int ii = flipX ? t.width - 1 - i : i;
            int sx = t.sx + static_cast<int>(static_cast<int64_t>(ii) * t.sw / t.width) + source.origin.x;
            columns[i] = sx < 0 || sx >= inWidth ? -1 : sx;
        }
    }

    for (const RECT& clip : dst.clip) {
        RECT d = Intersection(clip, RECT{left, top, left + t.width, top + t.height});
        if (IsEmptyRect(d)) continue;
        for (int py = d.top; py < d.bottom; ++py) {
            int j = py - top;
            int sy = 0;
            if (withSource) {
                int jj = flipY ? t.height - 1 - j : j;
                sy = t.sy + static_cast<int>(static_cast<int64_t>(jj) * t.sh / t.height) + source.origin.y;
                if (sy < 0 || sy >= inHeight) continue;
            }
            uint32_t* row = pixels.data() + static_cast<size_t>(py) * out.Width();
            const uint32_t* sourceRow = withSource ? in + static_cast<size_t>(sy) * inWidth : nullptr;
            if (straight) {
                // Same size, plain copy: the part of the row whose source lies on its surface.
                int sxFirst = t.sx + source.origin.x + (d.left - left);
                int from = d.left, to = d.right;
                if (sxFirst < 0) from -= sxFirst, sxFirst = 0;
                if (sxFirst + (to - from) > inWidth) to = from + (inWidth - sxFirst);
                if (to <= from) continue;
                std::memcpy(row + from, sourceRow + sxFirst, static_cast<size_t>(to - from) * sizeof(uint32_t));
                if (source.screen) sourceRead += static_cast<uint64_t>(to - from);
                written += static_cast<uint64_t>(to - from);
                continue;
            }
            const int* rowColumns = columns + (d.left - left);
            if (colourCopy && t.transparent) {
                const uint32_t key = *t.transparent;
                uint64_t read = 0;
                for (int px = d.left; px < d.right; ++px) {
                    int sx = rowColumns[px - d.left];
                    if (sx < 0) continue;
                    uint32_t v = sourceRow[sx];
                    ++read;
                    if (v == key) continue;
                    row[px] = v & 0xFFFFFF;
                    ++written;
                }
                if (source.screen) sourceRead += read;
                continue;
            }
            if (colourCopy) {
                uint64_t copied = 0;
                for (int px = d.left; px < d.right; ++px) {
                    int sx = rowColumns[px - d.left];
                    if (sx < 0) continue;
                    row[px] = sourceRow[sx] & 0xFFFFFF;
                    ++copied;
                }
                if (source.screen) sourceRead += copied;
                written += copied;
                continue;
            }
            for (int px = d.left; px < d.right; ++px) {
                uint32_t s = 0;
                if (withSource) {
                    int sx = rowColumns[px - d.left];
                    if (sx < 0) continue;
                    s = sourceRow[sx];
                    if (source.screen) ++sourceRead;
                    if (t.transparent && s == *t.transparent) continue;
                }
                uint32_t dv = 0;
                if (readsDst) {
                    dv = row[px];
                    ++destRead;
                }
                row[px] = out.Fit(Apply(t.rop, s, dv, pattern));
                ++written;
            }
        }
    }
    if (dst.screen) {
        g.CountWritten(written);
        g.CountRead(destRead);
    }
    if (source.screen) g.CountRead(sourceRead);
}

}  // namespace ce
