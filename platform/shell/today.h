// The Today screen: what the desktop window shows with the taskbar. A line with the date
// and time, and under it an owner-information row that lights up while it is tapped, both
// at the bottom of the screen. Everything else is the plain desktop colour.
#pragma once

#include <windows.h>

namespace ce {

// Paints the part `update` (client coordinates) of a desktop `width`×`height`.
void PaintToday(HDC dc, const RECT& update, int width, int height, bool ownerRowLit);

// The rows, in client coordinates of the desktop.
RECT TodayDateRow(int width, int height);
RECT TodayOwnerRow(int width, int height);

inline constexpr const WCHAR* kTodayOwnerText = u"Tap here to set owner information";

}  // namespace ce
