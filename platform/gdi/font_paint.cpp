/*
 * Draws one laid-out line of text by blending glyph coverage into a surface and filling rectangles
 * for underline and strike-out. PaintLine turns the cell position into a baseline, gets each inked
 * glyph from the font's rasteriser and passes it to PaintGlyph in surface coordinates. The ruled
 * lines go through FillTextArea instead, still in context coordinates.
 */
#include "platform/gdi/font_paint.h"

#include "ce/gdi.h"
#include "platform/gdi/graphics.h"
#include "platform/gdi/pixel_transfer.h"

namespace ce {

uint32_t BlendCoverage(uint32_t under, uint32_t ink, uint8_t coverage) {
    uint32_t a = coverage, out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t u = under >> shift & 0xFF, i = ink >> shift & 0xFF;
        // Adding 127 before dividing by 255 rounds to nearest: ink 201 over 0 at coverage 128
        // gives 25728, and (25728 + 127) / 255 is 101, where plain division gives 100.
        out |= ((u * (255 - a) + i * a + 127) / 255) << shift;
    }
    return out;
}

DrawTarget ClippedTo(const DrawTarget& t, const RECT& r) {
    DrawTarget c = t;
    IntersectRegion(
        c.clip, RECT{r.left + t.origin.x, r.top + t.origin.y, r.right + t.origin.x, r.bottom + t.origin.y});
    return c;
}

void FillTextArea(Graphics& g, const DrawTarget& t, const RECT& r, uint32_t pixel) {
    if (IsEmptyRect(r)) return;
    Transfer fill{r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 0, 0, PATCOPY, {}, pixel};
    RunTransfer(g, t, TransferSource{}, fill);
}

namespace {

// With the graphics lock held: one glyph with its coverage's top-left at (gx, gy) on the surface.
void PaintGlyph(Graphics& g, const DrawTarget& t, const Glyph& glyph, int gx, int gy, uint32_t ink) {
    Bitmap& s = *t.surface;
    RECT box =
        Intersection(RECT{gx, gy, gx + glyph.width, gy + glyph.height}, RECT{0, 0, s.Width(), s.Height()});
    uint64_t read = 0, written = 0;
    // The clip's rectangles must not overlap: a partly covered pixel lying in two of them would be
    // blended twice.
    for (const RECT& clip : t.clip) {
        // Staying within box keeps x - gx and y - gy inside the glyph's coverage and (x, y) inside
        // the surface.
        RECT r = Intersection(box, clip);
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = &glyph.coverage[size_t(y - gy) * size_t(glyph.width)];
            for (int x = r.left; x < r.right; ++x) {
                uint8_t a = row[x - gx];
                if (a == 0) continue;
                if (a == 255) {
                    s.Set(x, y, ink);
                } else {
                    s.Set(x, y, BlendCoverage(s.At(x, y), ink, a));
                    ++read;
                }
                ++written;
            }
        }
    }
    if (t.screen) {
        g.CountRead(read);
        g.CountWritten(written);
    }
}

}  // namespace

void PaintLine(Graphics& g, const DrawTarget& t, const TextFont& font, const TextLine& line, int x, int y,
               uint32_t ink) {
    const FontMetrics& m = font.Metrics();
    int baseline = y + m.ascent;
    for (const PlacedChar& c : line.chars) {
        if (!c.ink) continue;
        auto glyph = font.Raster().GlyphOf(c.codePoint);
        if (glyph->coverage.empty()) continue;
        // The glyph's top counts upwards, so it is subtracted: with y 10, ascent 12, top 9 and no
        // origin, the first row lands at 13.
        PaintGlyph(g, t, *glyph, x + c.x + glyph->left + t.origin.x, baseline - glyph->top + t.origin.y, ink);
    }
    auto rows = [&](int left, int right, int top, int thickness) {
        FillTextArea(g, t, RECT{left, top, right, top + thickness}, ink);
    };
    int underlineTop = baseline + m.underlineOffset;
    // An underlined font rules the whole line once; the per-character marks matter only without
    // it.
    if (font.Underline())
        rows(x, x + line.width, underlineTop, m.underlineThickness);
    else
        for (size_t i : line.underlined) {
            const PlacedChar& c = line.chars[i];
            rows(x + c.x, x + c.x + c.advance, underlineTop, m.underlineThickness);
        }
    if (font.StrikeOut()) rows(x, x + line.width, baseline - m.strikeoutOffset, m.strikeoutThickness);
}

}  // namespace ce
