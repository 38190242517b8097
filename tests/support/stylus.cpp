/*
 * Turns screen pixels into absolute mouse events: a press that also moves, then a release at the
 * same point.
 */
#include "tests/support/stylus.h"

namespace ce::testing {

DWORD AbsoluteCoordinate(int p, int size) {
    // Rounds up so that scaling back and truncating returns p: pixel 1 of 240 gives 274, and 274 *
    // 240 / 65536 is 1, where 273 would give 0.
    return static_cast<DWORD>((p * 65536 + size - 1) / size);
}

void TapAt(int x, int y) {
    const DWORD ax = AbsoluteCoordinate(x, GetSystemMetrics(SM_CXSCREEN));
    const DWORD ay = AbsoluteCoordinate(y, GetSystemMetrics(SM_CYSCREEN));
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, ax, ay, 0, 0);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, ax, ay, 0, 0);
}

void TapCentreOf(const RECT& screen) {
    TapAt((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
}

}  // namespace ce::testing
