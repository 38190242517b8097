// The touch panel and the buttons a pointing device adds: where the stylus is, which window
// it went down on, and what the shell needs to see a tap-and-hold.
#pragma once

#include <cstdint>

#include "ce/user.h"

namespace ce {

// A stylus held within this many pixels of where it went down, for at least kHoldMs of
// device time, is the shell's tap-and-hold. A synthetic hold of a full second passes.
inline constexpr int kHoldTolerance = 5;
inline constexpr uint64_t kHoldMs = 800;
// A second down on the same window of a CS_DBLCLKS class within this much device time of the
// first, and within the double-tap square (SM_CXDOUBLECLK by SM_CYDOUBLECLK, centred on the
// first), is a double tap: WM_LBUTTONDBLCLK in place of its WM_LBUTTONDOWN.
inline constexpr uint64_t kDoubleTapMs = 500;

// Guarded by the kernel lock.
struct TouchPanel {
    POINT pos{};            // screen pixels
    bool down = false;      // the stylus (left button) is on the panel
    uint32_t target = 0;    // the window it went down on; mouse messages go there until it is up
    uint64_t downTime = 0;  // device time of the down
    POINT downPos{};
    bool strayed = false;  // moved beyond the tolerance since the down
    bool held = false;     // tap-and-hold already delivered for this down
    bool rightDown = false;
    bool middleDown = false;
    uint32_t capture = 0;  // SetCapture's window
    // The last down that could begin a double tap (0: none; a double tap begins none).
    uint32_t lastDownTarget = 0;
    uint64_t lastDownTime = 0;
    POINT lastDownPos{};
};

// Screen pixel for a normalised absolute coordinate (0..65535): floor(v × size / 65536),
// so 0 is the first pixel and 65535 the last; values outside the range are clamped.
int AbsoluteToPixel(int64_t value, int size);

}  // namespace ce
