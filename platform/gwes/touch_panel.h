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

// A second down on the same window of a class with CS_DBLCLKS, at most kDoubleTapMs after the
// first and within the SM_CXDOUBLECLK × SM_CYDOUBLECLK rectangle centred on it, is a double
// tap: WM_LBUTTONDBLCLK takes the place of its WM_LBUTTONDOWN. A third down starts afresh.
inline constexpr uint64_t kDoubleTapMs = 500;
inline constexpr int kDoubleTapSide = 4;  // pixels, doubled on a VGA screen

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
    // The down that a next one may make a double tap of (target 0: none).
    uint32_t firstTapTarget = 0;
    uint64_t firstTapTime = 0;
    POINT firstTapPos{};
};

// Screen pixel for a normalised absolute coordinate (0..65535): floor(v × size / 65536),
// so 0 is the first pixel and 65535 the last; values outside the range are clamped.
int AbsoluteToPixel(int64_t value, int size);

}  // namespace ce
