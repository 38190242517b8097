// What the default window procedure does to paint: WM_PAINT validates the window through
// BeginPaint and EndPaint (erasing on the way when asked), WM_ERASEBKGND fills the client
// area with the class's background brush.
#pragma once

#include "ce/user.h"

namespace ce {

LRESULT DefaultPaint(HWND hwnd);
// 1 when the class has a background brush and the area was filled, 0 otherwise.
LRESULT DefaultEraseBackground(HWND hwnd, HDC dc);

}  // namespace ce
