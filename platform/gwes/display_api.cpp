// Display modes (the screen's orientation), system metrics and system colours.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "ce/user.h"
#include "platform/gwes/window_system.h"
#include "platform/kernel/device.h"

using namespace ce;

namespace {

// The three rotations are separate bits (1, 2 and 4), so one mask can name them all. The unrotated
// position is 0 and has no bit to show.
constexpr DWORD kAllRotations = DMDO_90 | DMDO_180 | DMDO_270;

}  // namespace

// The device's display driver knows one thing to change: the orientation. CDS_TEST reports
// the current one (or, with DM_DISPLAYQUERYORIENTATION, the ones it supports); otherwise the
// requested one is applied, the screen swaps its width and height between portrait and
// landscape, and every top-level window hears WM_SETTINGCHANGE with SETTINGCHANGE_RESET.
// A record shorter than the device's DEVMODEW is refused.
LONG ChangeDisplaySettingsEx(LPCWSTR, LPDEVMODEW mode, HWND, DWORD flags, LPVOID) {
    auto& ws = Gwes();
    // With no record, a test has nowhere to write its answer and fails, while a real change has
    // nothing to apply and counts as done.
    if (!mode) return (flags & CDS_TEST) ? DISP_CHANGE_BADPARAM : DISP_CHANGE_SUCCESSFUL;
    // The size is checked before any other field is read or written, since a shorter record would
    // not hold them all.
    if (mode->dmSize < sizeof(DEVMODEW)) return DISP_CHANGE_BADPARAM;
    if (flags & CDS_TEST) {
        auto lock = ws.Lock();
        // Both answers go into the same field, so when a caller sets both bits the query for
        // supported rotations wins.
        if (mode->dmFields & DM_DISPLAYQUERYORIENTATION)
            mode->dmDisplayOrientation = kAllRotations;
        else if (mode->dmFields & DM_DISPLAYORIENTATION)
            mode->dmDisplayOrientation = ws.display.Orientation();
        // Only fields whose bit the caller set are filled in. Width and height are those of the
        // current orientation, already swapped if the screen is turned.
        if (mode->dmFields & DM_PELSWIDTH) mode->dmPelsWidth = static_cast<DWORD>(ws.display.Width());
        if (mode->dmFields & DM_PELSHEIGHT) mode->dmPelsHeight = static_cast<DWORD>(ws.display.Height());
        if (mode->dmFields & DM_BITSPERPEL) mode->dmBitsPerPel = 16;
        return DISP_CHANGE_SUCCESSFUL;
    }
    int width = 0, height = 0;
    DWORD orientation = 0;
    {
        auto lock = ws.Lock();
        orientation = ws.display.Orientation();
        if (mode->dmFields & DM_DISPLAYORIENTATION) {
            // SetOrientation stores whatever it gets, so the value must be checked here: 3, for
            // one, is refused.
            if (!Display::IsValidOrientation(mode->dmDisplayOrientation)) return DISP_CHANGE_BADMODE;
            orientation = mode->dmDisplayOrientation;
        }
        // Size and depth may be named only as they will be; the driver has one mode for each.
        Display next = ws.display;
        // The request is tried on a copy, so a refusal leaves the real screen as it was. A 240 by
        // 320 screen turned to orientation 1 becomes 320 by 240, so a request that also names a
        // width of 240 fails.
        next.SetOrientation(orientation);
        if ((mode->dmFields & DM_PELSWIDTH) && mode->dmPelsWidth != static_cast<DWORD>(next.Width()))
            return DISP_CHANGE_BADMODE;
        if ((mode->dmFields & DM_PELSHEIGHT) && mode->dmPelsHeight != static_cast<DWORD>(next.Height()))
            return DISP_CHANGE_BADMODE;
        if ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != 16) return DISP_CHANGE_BADMODE;
        // This comes after the size checks, so a wrong size is refused even when the orientation
        // stays the same. With no change, no window is notified.
        if (orientation == ws.display.Orientation()) return DISP_CHANGE_SUCCESSFUL;
        ws.display.SetOrientation(orientation);
        width = ws.display.Width();
        height = ws.display.Height();
        // The last stylus position must stay on the turned screen: x = 300 on a 320 wide screen
        // becomes 239 once the width is 240.
        ws.stylus.pos.x = std::min<LONG>(ws.stylus.pos.x, width - 1);
        ws.stylus.pos.y = std::min<LONG>(ws.stylus.pos.y, height - 1);
    }
    ws.Dev().TraceLog().Record("display",
                               {{"orientation", orientation}, {"width", width}, {"height", height}});
    std::vector<uint32_t> windows;
    {
        auto lock = ws.Lock();
        // The list is copied under the lock so that the loop below can notify without holding it,
        // whatever happens to topLevel meanwhile.
        windows = ws.topLevel;
    }
    for (uint32_t h : windows) ws.Notify(h, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    return DISP_CHANGE_SUCCESSFUL;
}

// Size and scale are read under one lock, so they belong to the same orientation. Most lengths are
// given for the small screen and multiplied by the scale, 1 or 2.
int GetSystemMetrics(int index) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    const Display& d = ws.display;
    int s = d.Scale();
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
        case SM_CXVIRTUALSCREEN:
            return d.Width();
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return d.Height();
        case SM_CYFULLSCREEN:
            // The taskbar takes height only, which is why the full-screen width equals the screen
            // width. At 240 by 320 this gives 320 - 26 = 294, and at 480 by 640 it gives 640 - 52
            // = 588.
            return d.Height() - d.TaskbarHeight();
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 13 * s;
        case SM_CYCAPTION:
        case SM_CYMENU:
            return 26 * s;
        case SM_CXBORDER:
        case SM_CYBORDER:
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            // Borders and edges keep their thickness in pixels on every screen; they are not
            // scaled.
            return 1;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXICON:
        case SM_CYICON:
            return 32 * s;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16 * s;
        case SM_CXICONSPACING:
        case SM_CYICONSPACING:
            return 43 * s;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return kDoubleTapSide * s;
        case SM_CMONITORS:
            return 1;
        case SM_MOUSEPRESENT:
            return 0;  // a touch panel is not a mouse
        case SM_DEBUG:
            return 0;
        default:
            // An unknown index gives 0 and sets no error, so a caller can't tell it from a metric
            // that is really 0.
            return 0;
    }
}

// The Pocket PC scheme: white windows, black text, the blue highlight.
DWORD GetSysColor(int index) {
    // The flag bit is cleared first, so an index gives the same colour with or without it.
    index &= ~SYS_COLOR_INDEX_FLAG;
    switch (index) {
        case COLOR_SCROLLBAR:
            return RGB(0xC0, 0xC0, 0xC0);
        case COLOR_BACKGROUND:
            return RGB(0x00, 0x80, 0x80);
        case COLOR_ACTIVECAPTION:
            return RGB(0x00, 0x00, 0x80);
        case COLOR_INACTIVECAPTION:
            return RGB(0x80, 0x80, 0x80);
        case COLOR_MENU:
            return RGB(0xFF, 0xFF, 0xFF);
        case COLOR_WINDOW:
            return RGB(0xFF, 0xFF, 0xFF);
        case COLOR_WINDOWFRAME:
            return RGB(0x00, 0x00, 0x00);
        case COLOR_MENUTEXT:
            return RGB(0x00, 0x00, 0x00);
        case COLOR_WINDOWTEXT:
            return RGB(0x00, 0x00, 0x00);
        case COLOR_CAPTIONTEXT:
            return RGB(0xFF, 0xFF, 0xFF);
        case COLOR_ACTIVEBORDER:
        case COLOR_INACTIVEBORDER:
            return RGB(0xC0, 0xC0, 0xC0);
        case COLOR_APPWORKSPACE:
            return RGB(0x80, 0x80, 0x80);
        case COLOR_HIGHLIGHT:
            return RGB(0x00, 0x00, 0x80);
        case COLOR_HIGHLIGHTTEXT:
            return RGB(0xFF, 0xFF, 0xFF);
        case COLOR_BTNFACE:
            return RGB(0xC0, 0xC0, 0xC0);
        case COLOR_BTNSHADOW:
            return RGB(0x80, 0x80, 0x80);
        case COLOR_GRAYTEXT:
            return RGB(0x80, 0x80, 0x80);
        case COLOR_BTNTEXT:
            return RGB(0x00, 0x00, 0x00);
        case COLOR_INACTIVECAPTIONTEXT:
            return RGB(0xC0, 0xC0, 0xC0);
        case COLOR_BTNHIGHLIGHT:
            return RGB(0xFF, 0xFF, 0xFF);
        case COLOR_3DDKSHADOW:
            return RGB(0x00, 0x00, 0x00);
        case COLOR_3DLIGHT:
            return RGB(0xE0, 0xE0, 0xE0);
        case COLOR_INFOTEXT:
            return RGB(0x00, 0x00, 0x00);
        case COLOR_INFOBK:
            return RGB(0xFF, 0xFF, 0xE1);
        case COLOR_STATIC:
            return RGB(0xFF, 0xFF, 0xFF);
        case COLOR_STATICTEXT:
            return RGB(0x00, 0x00, 0x00);
        case COLOR_GRADIENTACTIVECAPTION:
            return RGB(0x10, 0x84, 0xD0);
        case COLOR_GRADIENTINACTIVECAPTION:
            return RGB(0xB5, 0xB5, 0xB5);
        default:
            // An unknown index gives 0, which is also the value of black.
            return 0;
    }
}
