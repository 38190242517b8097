/*
 * Finds the font of a dialog and converts dialog units to pixels with it. DialogFontRequest
 * describes the font, DialogBaseUnits measures the font made from it, and the measured size is
 * passed to the conversion functions, which all round through Scaled.
 */
#include "platform/controls/dialog_units.h"

#include <algorithm>

#include "platform/gdi/font.h"

namespace ce {

namespace {

bool IsShellDialogFace(const std::u16string& face) {
    return face == u"MS Shell Dlg" || face == u"MS Shell Dlg 2";
}

// Halves round away from zero, alike on both sides: 7 * 6 / 4 gives 11 and -7 * 6 / 4 gives -11.
int Scaled(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

}  // namespace

LOGFONTW DialogFontRequest(const std::u16string& face, int pointSize, int weight, bool italic) {
    LOGFONTW f = SystemFontRequest();
    if (!face.empty() && !IsShellDialogFace(face)) {
        std::fill(std::begin(f.lfFaceName), std::end(f.lfFaceName), u'\0');
        // A long name is cut so that the last element stays zero.
        std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), f.lfFaceName);
    }
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // Points to pixels, rounded: 8 points are 11 pixels at 96 dots per inch.
    f.lfHeight = -((pointSize * dpi + 36) / 72);
    f.lfWidth = 0;
    f.lfWeight = weight ? weight : FW_NORMAL;
    f.lfItalic = italic ? 1 : 0;
    return f;
}

SIZE DialogBaseUnits(HFONT font) {
    SIZE base{4, 8};
    HDC dc = GetDC(nullptr);
    if (!dc) return base;
    HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    static const WCHAR kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    TEXTMETRICW tm{};
    if (GetTextExtentPoint32W(dc, kLetters, 52, &extent) && GetTextMetricsW(dc, &tm)) {
        // Dividing by 26 gives twice the average width, and the second step halves it with
        // rounding: 338 pixels give 13, then 7.
        base.cx = std::max(1, static_cast<int>((extent.cx / 26 + 1) / 2));
        base.cy = std::max(1, static_cast<int>(tm.tmHeight));
    }
    // The font must be out of the device context before its owner can delete it.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return base;
}

int DialogX(int units, SIZE base) {
    return Scaled(units, base.cx, 4);
}
int DialogY(int units, SIZE base) {
    return Scaled(units, base.cy, 8);
}

RECT DialogUnitsToPixels(const RECT& units, SIZE base) {
    return RECT{Scaled(units.left, base.cx, 4), Scaled(units.top, base.cy, 8), Scaled(units.right, base.cx, 4),
                Scaled(units.bottom, base.cy, 8)};
}

}  // namespace ce
