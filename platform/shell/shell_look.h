// What the shell's windows share in how they look: the screen's scale and their fonts.
#pragma once

#include <windows.h>

namespace ce {

// 2 on a 480×640 screen, 1 on smaller ones (the taskbar is 26 pixels high per step).
int ShellScale();
// The taskbar's height: what the screen keeps above the full-screen area.
int TaskbarHeightNow();

// A font of the shell, `pixels` high at scale 1; the caller deletes it.
HFONT MakeShellFont(int pixels, bool bold);

// Draws one line of text in `colour` inside `box`, over whatever is there.
void DrawShellText(HDC dc, const WCHAR* text, RECT box, UINT format, COLORREF colour, HFONT font);

}  // namespace ce
