// The text functions: fonts, drawing strings in a rectangle or at a point, and measuring.
// Text uses the context's text colour, background colour and mode: in OPAQUE mode each
// line's cell is filled with the background colour before its glyphs are drawn.
#include <algorithm>
#include <cstring>

#include "ce/gdi.h"
#include "ce/text.h"
#include "platform/gdi/color.h"
#include "platform/gdi/drawing_target.h"
#include "platform/gdi/font.h"
#include "platform/gdi/font_layout.h"
#include "platform/gdi/font_paint.h"
#include "platform/gdi/graphics.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using namespace ce;

namespace {

// The string a call names: `count` units, or up to the terminator when it is -1.
bool TextOf(LPCWSTR text, int count, std::u16string_view* out) {
    // A null text passes only with a count of 0. Null with -1 is refused here, so length() below
    // never gets a null pointer.
    if (count < -1 || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (count == -1) count = static_cast<int>(std::char_traits<char16_t>::length(text));
    *out = std::u16string_view(text ? text : u"", static_cast<size_t>(count));
    return true;
}

// With the graphics lock held: the context's font, with ERROR_FILE_NOT_FOUND when there is none.
std::shared_ptr<const TextFont> FontFor(DeviceContext& dc) {
    auto font = FontOf(dc);
    if (!font) SetLastError(ERROR_FILE_NOT_FOUND);
    return font;
}

// Measuring needs the context's font only, not its surface.
template <class F>
BOOL WithFont(HDC handle, F measure) {
    auto dc = FindDC(handle);
    if (!dc) return FALSE;
    // Declared outside the locked block: the shared pointer keeps the font alive after the lock is
    // released, so `measure` runs without holding up drawing. When there is no font `measure` is
    // not called, and the caller's results stay untouched.
    std::shared_ptr<const TextFont> font;
    {
        std::lock_guard lock(Gdi().Mutex());
        font = FontFor(*dc);
    }
    if (!font) return FALSE;
    measure(*font);
    return TRUE;
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* request) {
    if (!request) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Device& device = Device::Current();
    // Tested before any font is made, so a hit leaves nothing to undo and reports the same error
    // as a context without a font.
    if (device.Faults().Hit(fault::kFontCreate)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // MakeTextFont gives its reason for failing through `error`, which becomes the caller's last
    // error.
    DWORD error = 0;
    auto font = MakeTextFont(*request, &error);
    if (!font) {
        SetLastError(error);
        return nullptr;
    }
    return HFONT(device.Handles().Insert(font, CurrentProcessId()));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    // Compared with 0 before narrowing: a true flag of 0x100 would turn into 0 in a bare cast to
    // BYTE.
    f.lfItalic = BYTE(italic != 0);
    f.lfUnderline = BYTE(underline != 0);
    f.lfStrikeOut = BYTE(strikeOut != 0);
    f.lfCharSet = BYTE(charSet);
    f.lfOutPrecision = BYTE(outPrecision);
    f.lfClipPrecision = BYTE(clipPrecision);
    f.lfQuality = BYTE(quality);
    f.lfPitchAndFamily = BYTE(pitchAndFamily);
    // Stops one unit short of the array, so the last unit, zeroed above, still ends a name that is
    // too long. A null name leaves the face name empty.
    for (int i = 0; faceName && i < LF_FACESIZE - 1 && faceName[i]; ++i) f.lfFaceName[i] = faceName[i];
    return CreateFontIndirectW(&f);
}

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(dc, [&](const TextFont& font) { *metrics = font.TextMetrics(); });
}

int GetTextFaceW(HDC dc, int count, LPWSTR name) {
    std::u16string face;
    if (!WithFont(dc, [&](const TextFont& font) { face = font.FaceName(); })) return 0;
    // A null buffer asks for the size needed, terminator included, and `count` is not looked at.
    if (!name) return static_cast<int>(face.size()) + 1;
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One unit is kept for the terminator: a face name of six letters with a count of 4 copies
    // three letters, ends them and returns 4.
    size_t n = std::min(face.size(), static_cast<size_t>(count - 1));
    std::copy_n(face.data(), n, name);
    name[n] = 0;
    return static_cast<int>(n) + 1;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    std::u16string_view s;
    // The count is tested before TextOf, which would take -1 as "up to the terminator"; measuring
    // wants an explicit length.
    if (!size || count < 0 || !TextOf(text, count, &s)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(dc, [&](const TextFont& font) {
        *size = SIZE{LayOutRun(s, nullptr, font.Raster()).width, font.Metrics().height};
    });
}

// Lays the string out once and reads all three results from that one line. `size` and `extents`
// cover the whole string, also the part beyond maxExtent, so `extents` needs room for each unit
// laid out.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT extents,
                           LPSIZE size) {
    std::u16string_view s;
    if (!size || count < 0 || !TextOf(text, count, &s)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(dc, [&](const TextFont& font) {
        TextLine line = LayOutRun(s, nullptr, font.Raster());
        int fits = 0;
        size_t unit = 0;
        for (const PlacedChar& c : line.chars) {
            // Characters placed end to end with advances 5, 7 and 6 end at 5, 12 and 18; a
            // maxExtent of 12 then gives a fit of 2, as an end exactly on the limit still counts.
            int end = c.x + c.advance;
            for (int k = 0; k < c.units; ++k, ++unit)  // both halves of a pair end where the pair ends
                if (extents) extents[unit] = end;
            // Adds both units of a pair or neither, so the fit never splits one.
            if (end <= maxExtent) fits += c.units;
        }
        if (fit) *fit = fits;
        *size = SIZE{line.width, font.Metrics().height};
    });
}

// Lays the text out to the rectangle's width and measures it, then either writes the size back
// into the rectangle (DT_CALCRECT) or places and paints the lines. The graphics lock is held from
// the font lookup to the last line.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    std::u16string_view s;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!TextOf(text, count, &s)) return 0;
    Drawing d(dc);
    if (!d) return 0;
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    auto font = FontFor(*d.dc);
    if (!font) return 0;
    if (s.empty()) {
        // Empty text has no size, so the rectangle shrinks to its top left corner.
        if (format & DT_CALCRECT) rect->right = rect->left, rect->bottom = rect->top;
        return 0;
    }
    LayoutOptions o;
    o.singleLine = format & DT_SINGLELINE;
    o.wordBreak = format & DT_WORDBREAK;
    o.prefixes = !(format & DT_NOPREFIX);
    o.expandTabs = format & DT_EXPANDTABS;
    o.endEllipsis = format & DT_END_ELLIPSIS;
    // Bits 8 to 15 of the format carry the tab width in characters; 0 there keeps the default of
    // LayoutOptions.
    if ((format & DT_TABSTOP) && (format >> 8 & 0xFF)) o.tabChars = static_cast<int>(format >> 8 & 0xFF);
    o.maxWidth = rect->right - rect->left;
    std::vector<TextLine> lines = LayOutText(s, o, font->Raster());

    const FontMetrics& m = font->Metrics();
    int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    // The leading counts for the last line too: two lines of height 16 with an external leading of
    // 2 make 36.
    int height = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const TextLine& l : lines) widest = std::max(widest, l.width);
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }

    int top = rect->top;
    // Vertical placement works for DT_SINGLELINE only, and DT_BOTTOM wins over DT_VCENTER. It also
    // changes the result, which then runs from the rectangle's top to the text's bottom: a line of
    // 16 centred in a height of 40 starts 12 down and returns 28.
    bool vertical = o.singleLine && (format & (DT_VCENTER | DT_BOTTOM));
    if (o.singleLine && (format & DT_BOTTOM))
        top = rect->bottom - lineHeight;
    else if (o.singleLine && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;

    // Asked for only now, so DT_CALCRECT can measure even when there is no target to draw on.
    DrawTarget t = d.Target(g);
    if (!t) return 0;
    // Narrows the target itself, so the background fill and the glyphs are both held to the
    // rectangle.
    if (!(format & DT_NOCLIP)) t = ClippedTo(t, *rect);
    uint32_t ink = ToPixel(d.dc->textColor), paper = ToPixel(d.dc->bkColor);
    bool opaque = d.dc->bkMode == OPAQUE;
    int y = top;
    for (const TextLine& l : lines) {
        // Each line is aligned by its own width, and DT_RIGHT wins over DT_CENTER. A line wider
        // than the rectangle starts left of it: 60 centred in 50 begins at -5 from the left edge.
        int x = rect->left;
        if (format & DT_RIGHT)
            x = rect->right - l.width;
        else if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - l.width) / 2;
        if (opaque) FillTextArea(g, t, RECT{x, y, x + l.width, y + lineHeight}, paper);
        PaintLine(g, t, *font, l, x, y, ink);
        y += lineHeight;
    }
    return vertical ? top + height - rect->top : height;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
    // The count is unsigned, so a negative number passed by a caller arrives above 0x7FFFFFFF and
    // is refused here.
    if (count > 0x7FFFFFFF || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view s(text ? text : u"", count);
    Drawing d(dc);
    if (!d) return FALSE;
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    DrawTarget t = d.Target(g);
    if (!t) return FALSE;
    uint32_t ink = ToPixel(d.dc->textColor), paper = ToPixel(d.dc->bkColor);
    // Filling a rectangle with the background colour needs no font: programs use it alone.
    if ((options & ETO_OPAQUE) && rect) FillTextArea(g, t, *rect, paper);
    if (s.empty()) return TRUE;
    // Looked up after the fill, so without a font the call returns FALSE with the rectangle
    // already painted.
    auto font = FontFor(*d.dc);
    if (!font) return FALSE;
    TextLine line = LayOutRun(s, dx, font->Raster());
    // From here the clip holds for the line's own background as well as its glyphs; both may reach
    // outside the rectangle without ETO_CLIPPED.
    if ((options & ETO_CLIPPED) && rect) t = ClippedTo(t, *rect);
    if (d.dc->bkMode == OPAQUE)
        FillTextArea(g, t, RECT{x, y, x + line.width, y + font->Metrics().height}, paper);
    PaintLine(g, t, *font, line, x, y, ink);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    // Here -1 does not mean "up to the terminator": a negative count is refused before the cast
    // makes it a huge unsigned one.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
