/*
 * Derives a single scale from the taskbar's height and applies it to the fonts, so windows that
 * multiply their sizes by it grow together with their text.
 */
#include "platform/shell/shell_look.h"

#include <algorithm>

namespace ce {

int TaskbarHeightNow() {
    return GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYFULLSCREEN);
}

int ShellScale() {
    return std::max(1, TaskbarHeightNow() / 26);
}

HFONT MakeShellFont(int pixels, bool bold) {
    LOGFONTW font{};
    // A negative height asks for character height without internal leading: 12 at scale 2 gives
    // -24.
    font.lfHeight = -pixels * ShellScale();
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = NONANTIALIASED_QUALITY;  // crisp on the small screen
    return CreateFontIndirectW(&font);
}

void DrawShellText(HDC dc, const WCHAR* text, RECT box, UINT format, COLORREF colour, HFONT font) {
    HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ();
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &box, format | DT_SINGLELINE | DT_NOPREFIX);
    if (font) SelectObject(dc, old);
}

}  // namespace ce
