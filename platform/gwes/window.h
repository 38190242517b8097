// A window: its class, text, styles, place in its parent's client area (or on the screen),
// its owner, its children in z-order, the thread it belongs to and what needs painting.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ce/user.h"
#include "platform/gwes/window_class.h"
#include "platform/kernel/handle_table.h"

namespace ce {

class Thread;

class Window : public KernelObject {
public:
    const char* Kind() const override { return "window"; }

    // Everything below is guarded by the kernel lock.
    uint32_t handle = 0;
    std::shared_ptr<WindowClass> cls;
    std::u16string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    RECT rect{};          // the window's rectangle: screen coordinates, or the parent's client ones
    uint32_t parent = 0;  // child windows only
    uint32_t owner = 0;   // top-level windows only
    std::vector<uint32_t> children;  // front to back
    WNDPROC proc = nullptr;
    HINSTANCE instance{};
    uint32_t id = 0;  // a child's control id (the menu argument of CreateWindowEx)
    LONG_PTR userData = 0;
    // Extra window memory: one host-sized slot per 4-byte offset the device program uses
    // (DWL_MSGRESULT at 0, DWL_DLGPROC at 4, ...), so a pointer fits where the device keeps one.
    std::map<int, LONG_PTR> extra;
    int extraBytes = 0;
    Thread* thread = nullptr;
    uint32_t threadId = 0;
    uint32_t processId = 0;
    bool gestures = false;  // takes part in tap-and-hold (class style or asked at run time)
    bool followsOwner = false;  // a top-level window that shows, hides and stays just in front with its owner
    uint32_t shellHides = 0;  // SHFullScreen: the SHFS_HIDE* parts of the shell hidden while it is in front
    bool tapThrough = false;  // a child that taps pass through to what lies beneath (group boxes, labels)
    bool invalid = false;   // needs WM_PAINT
    bool erase = false;
    RECT update{};  // client coordinates of what needs painting
    bool destroying = false;
    bool created = false;  // WM_CREATE accepted: the window has been seen, its end is traced

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

// The non-client frame a style gives: border, caption, client edge and scroll bars.
struct FrameInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
FrameInsets FrameOf(uint32_t style, uint32_t exStyle, int scale);

bool PointIn(const RECT& r, POINT p);
RECT UnionRect(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);

}  // namespace ce
