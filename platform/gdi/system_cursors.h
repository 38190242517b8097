// The images of the system's cursors: the arrow programs name for their classes, and the
// hourglass the device shows while a program is busy.
#pragma once

#include <memory>

#include "platform/gdi/icon.h"

namespace ce {

// A 12 × 19 arrow: black outline, white inside, transparent around it.
std::shared_ptr<Icon> MakeArrowCursor();
// An hourglass 20 × 28 pixels (times `scale`): black frame and glass, white glass, amber sand
// mostly run down, transparent around it.
std::shared_ptr<Icon> MakeWaitCursor(int scale);

}  // namespace ce
