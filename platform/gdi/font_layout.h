// Laying text out in lines before it is drawn or measured: '&' prefixes, line breaks, tab
// stops, word wrapping and the end ellipsis, with every character's place on its line.
// Nothing here touches pixels; DrawTextW, ExtTextOutW and the extent functions share it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gdi/font_rasterizer.h"

namespace ce {

struct PlacedChar {
    char32_t codePoint = 0;
    int x = 0;        // from the line's start
    int advance = 0;  // pixels to the next character
    bool ink = true;  // false for an expanded tab, which only moves the pen
    int units = 1;    // UTF-16 units it came from (2 for a surrogate pair)
};

struct TextLine {
    std::vector<PlacedChar> chars;
    int width = 0;
    std::vector<size_t> underlined;  // characters marked with '&'
};

struct LayoutOptions {
    bool singleLine = true;    // line breaks are characters like any other
    bool wordBreak = false;    // wrap at `maxWidth`: at spaces, inside a word only when it is too long
    bool prefixes = false;     // "&x" underlines x, "&&" is '&'
    bool expandTabs = false;   // tabs move to the next multiple of `tabChars` average widths
    bool endEllipsis = false;  // a line wider than `maxWidth` ends in "..." within it
    int tabChars = 8;
    int maxWidth = 0;
};

std::vector<TextLine> LayOutText(std::u16string_view text, const LayoutOptions& options,
                                 FontRasterizer& font);

// One line exactly as given (ExtTextOutW): no prefixes, breaks or tab stops. `dx`, when not
// null, gives the advance of each UTF-16 unit (a surrogate pair takes the sum of its two).
TextLine LayOutRun(std::u16string_view text, const int* dx, FontRasterizer& font);

}  // namespace ce
