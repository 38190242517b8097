/*
 * Copies the state of live windows into self-contained values, so callers keep no pointer into the
 * window table. The three queries take the window system's lock, pick their windows and pass each
 * to Snap, which reads several tables and so needs that lock held until it returns.
 */
#include "platform/probe/window_probe.h"

#include <algorithm>

#include "platform/gwes/window_system.h"

namespace ce::probe {

namespace {

// With the kernel lock held.
WindowSnapshot Snap(const WindowSystem& ws, const ce::Window& w) {
    WindowSnapshot s;
    s.hwnd = HWND(w.handle);
    s.parent = HWND(w.parent);
    s.owner = HWND(w.owner);
    s.text = w.title;
    s.className = w.cls ? w.cls->name : u"";
    s.id = w.id;
    s.processId = w.processId;
    s.threadId = w.threadId;
    s.style = w.style;
    s.exStyle = w.exStyle;
    s.rect = ws.ScreenRect(w);
    s.visible = ws.IsVisible(w);
    s.enabled = ws.IsEnabled(w);
    s.front = ws.TopLevelOf(w.handle) == ws.foreground;
    s.foreground = w.handle == ws.foreground;
    s.topLevel = !w.IsChild();
    uint32_t top = ws.TopLevelOf(w.handle);
    s.topLevelWindow = HWND(top);
    // A child takes the place of its top-level window: a button in the second window from the
    // front gets 1, as that window does.
    auto at = std::find(ws.topLevel.begin(), ws.topLevel.end(), top);
    if (at != ws.topLevel.end()) s.zOrder = static_cast<int>(at - ws.topLevel.begin());
    return s;
}

}  // namespace

std::vector<WindowSnapshot> Windows() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    std::vector<WindowSnapshot> out;
    for (auto& [handle, w] : ws.windows)
        if (!w->destroying) out.push_back(Snap(ws, *w));
    return out;
}

std::optional<WindowSnapshot> Window(HWND hwnd) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = ws.Find(static_cast<uint32_t>(hwnd.value));
    // A window being torn down counts as absent here, as it does in Windows().
    if (!w || w->destroying) return std::nullopt;
    return Snap(ws, *w);
}

std::optional<WindowSnapshot> ForegroundWindow() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = ws.Find(ws.foreground);
    if (!w) return std::nullopt;
    return Snap(ws, *w);
}

}  // namespace ce::probe
