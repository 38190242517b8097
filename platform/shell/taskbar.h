// The taskbar of the shell: a strip across the top of the screen, in front of every other
// window and never the foreground one, with "Start" at the left, the clock, and the
// notification icons at the right; the foreground window's ok button at the right end when
// it asks for one.
#pragma once

#include <windows.h>

#include "platform/shell/notify_icons.h"

namespace ce {

inline constexpr const WCHAR* kTaskbarClass = u"HHTaskBar";
inline constexpr const WCHAR* kTaskbarTitle = u"Taskbar";
inline constexpr uint32_t kTaskbarColour = 0x008C3C1C;  // RGB(0x1C, 0x3C, 0x8C)

// The width of the Start area at the bar's left edge, and of the clock left of the icons.
inline constexpr int kStartWidth = 56;
inline constexpr int kClockWidth = 40;
// The ok button at the bar's right end while the foreground window has WS_EX_CAPTIONOKBTN.
inline constexpr int kOkWidth = 28;

// Registers the class and makes the bar on the calling (shell) thread; null on failure.
HWND CreateTaskbar();
// The bar paints afresh (the ok button of the foreground window came or went).
void RepaintTaskbar();

}  // namespace ce
