// What a test or the runner sees of the device's windows: a snapshot of each, taken at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ce/base.h"

namespace ce::probe {

struct WindowSnapshot {
    HWND hwnd;
    HWND parent;          // child windows only
    HWND owner;           // top-level windows only
    std::u16string text;  // the window's text: a top-level window's title, a control's caption
    std::u16string className;
    uint32_t id = 0;  // a child's control id
    uint32_t processId = 0;
    uint32_t threadId = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    RECT rect{};           // on the screen
    bool visible = false;  // WS_VISIBLE on it and every ancestor
    bool enabled = false;
    bool front = false;       // its top-level window is the foreground window
    bool foreground = false;  // it is the foreground window itself
    bool topLevel = false;
    HWND topLevelWindow;  // itself for a top-level window, else the top-level window it is in
    int zOrder = -1;      // that top-level window's place, front to back (0 in front); -1 when none
};

// Every window not being destroyed, by handle (lowest first).
std::vector<WindowSnapshot> Windows();
std::optional<WindowSnapshot> Window(HWND hwnd);
std::optional<WindowSnapshot> ForegroundWindow();

}  // namespace ce::probe
