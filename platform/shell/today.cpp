/*
 * Draws the desktop's date line and owner row into a device context, working out both rows from
 * the window size and the shell's scale on each call. It keeps no state between paints; the caller
 * passes the size, the part to repaint and whether the owner row is lit. That part is filled with
 * the plain colour first, and then each row is drawn if it overlaps it.
 */
#include "platform/shell/today.h"

#include <stdio.h>

#include "platform/programs/shell32.h"
#include "platform/shell/shell_look.h"

namespace ce {

namespace {

constexpr const WCHAR* kDays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                  u"Thursday", u"Friday", u"Saturday"};
constexpr const WCHAR* kMonths[] = {u"January",   u"February", u"March",    u"April",
                                    u"May",       u"June",     u"July",     u"August",
                                    u"September", u"October",  u"November", u"December"};

// Right and bottom edges are exclusive, so rectangles that merely touch don't overlap.
bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

// Both rows keep to the bottom band, so the middle of the desktop stays its plain colour
// for what is drawn over it (a software pointer, say) and the corners stay plain too.
RECT TodayDateRow(int width, int height) {
    int s = ShellScale();
    // On 240 by 320 at scale 1 the date takes y 280 to 298 and the owner row 300 to 318.
    return RECT{4 * s, height - 40 * s, width - 4 * s, height - 22 * s};
}

RECT TodayOwnerRow(int width, int height) {
    int s = ShellScale();
    return RECT{4 * s, height - 20 * s, width - 4 * s, height - 2 * s};
}

void PaintToday(HDC dc, const RECT& update, int width, int height, bool ownerRowLit) {
    Fill(dc, update, kDesktopColour);
    RECT date = TodayDateRow(width, height);
    if (Overlaps(update, date)) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        WCHAR text[64];
        // wMonth counts from 1 and the table from 0: January is (1 + 11) % 12 = 0, December (12 +
        // 11) % 12 = 11. The remainders also keep both indexes inside their tables.
        _snwprintf(text, 64, u"%s, %s %d, %d   %d:%02d", kDays[now.wDayOfWeek % 7],
                   kMonths[(now.wMonth + 11) % 12], now.wDay, now.wYear, now.wHour, now.wMinute);
        HFONT font = MakeShellFont(11, true);
        DrawShellText(dc, text, date, DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS, RGB(0x1C, 0x3C, 0x8C), font);
        DeleteObject(font);
    }
    RECT owner = TodayOwnerRow(width, height);
    if (Overlaps(update, owner)) {
        if (ownerRowLit) Fill(dc, owner, RGB(0x1C, 0x3C, 0x8C));
        RECT text = owner;
        text.left += 4 * ShellScale();
        HFONT font = MakeShellFont(11, false);
        DrawShellText(dc, kTodayOwnerText, text, DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS,
                      ownerRowLit ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x30, 0x30, 0x30), font);
        DeleteObject(font);
    }
}

}  // namespace ce
