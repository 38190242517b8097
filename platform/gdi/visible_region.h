// What of a window shows on the screen: its client area (or whole rectangle), less its
// visible children, less every visible sibling in front of it and of each of its ancestors,
// cut to each ancestor's client area and to the screen. A window that is hidden (itself or
// an ancestor) shows nothing. The device clips children and siblings always, as if every
// window had WS_CLIPCHILDREN and WS_CLIPSIBLINGS.
#pragma once

#include "platform/gdi/region.h"

namespace ce {

class WindowSystem;
class Window;

// With the kernel lock held. Screen coordinates.
Region VisibleRegion(const WindowSystem& ws, const Window& w, bool clientOnly);

}  // namespace ce
