// Putting laid-out text on a surface: each glyph's coverage blends the text colour over what
// is there (a fully covered pixel takes the text colour exactly), then the underlines and the
// strike-out are filled in whole rows. Only pixels inside the target's clip are touched.
#pragma once

#include <cstdint>

#include "ce/base.h"
#include "platform/gdi/drawing_target.h"
#include "platform/gdi/font.h"
#include "platform/gdi/font_layout.h"

namespace ce {

// The colour (0x00RRGGBB) that `coverage` of `ink` over `under` gives, rounded to nearest.
uint32_t BlendCoverage(uint32_t under, uint32_t ink, uint8_t coverage);

// With the graphics lock held. The line's cell has its top-left corner at (x, y) in the
// context's coordinates; `ink` is 0x00RRGGBB.
void PaintLine(Graphics& g, const DrawTarget& t, const TextFont& font, const TextLine& line, int x, int y,
               uint32_t ink);

// With the graphics lock held: fills a rectangle of the context's coordinates.
void FillTextArea(Graphics& g, const DrawTarget& t, const RECT& r, uint32_t pixel);

// The target with its clip narrowed to `r` (context coordinates).
DrawTarget ClippedTo(const DrawTarget& t, const RECT& r);

}  // namespace ce
