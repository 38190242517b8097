// Stylus input as the touch panel driver injects it: absolute mouse events on the screen.
#pragma once

#include <windows.h>

namespace ce::testing {

// The normalised absolute coordinate (0 to 65535) that lands on pixel `p` of a side of `size`.
DWORD AbsoluteCoordinate(int p, int size);

// Down then up at screen pixel (x, y), with nothing run in between.
void TapAt(int x, int y);
// A tap on the centre of `screen`, a rectangle in screen coordinates.
void TapCentreOf(const RECT& screen);

}  // namespace ce::testing
