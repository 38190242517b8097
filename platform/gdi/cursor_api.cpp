// Cursors. The shell shows no pointer, but programs still name the system's cursors for
// their window classes, and make the wait cursor current while they are busy: that one the
// device draws at the centre of the screen.
#include "ce/base.h"
#include "ce/user.h"
#include "platform/gdi/graphics.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/screen_cursor.h"
#include "platform/kernel/device.h"
#include "platform/kernel/kernel.h"

using namespace ce;

namespace {

// After a change to the current cursor or the show count: the trace hears when the wait
// cursor comes onto the screen or leaves it.
void TraceIfChanged(bool wasDrawn, bool drawn, const RECT& at) {
    if (wasDrawn == drawn) return;
    if (drawn)
        Device::Current().TraceLog().Record("cursor", {{"op", "show"}, {"x", at.left}, {"y", at.top}});
    else
        Device::Current().TraceLog().Record("cursor", {{"op", "hide"}});
}

template <class Change>
auto ChangeCursor(Change change) {
    Graphics& g = Gdi();
    bool wasDrawn = false, drawn = false;
    RECT at{};
    decltype(change(g.Cursor())) result{};
    {
        std::lock_guard lock(g.Mutex());
        ScreenCursor& c = g.Cursor();
        wasDrawn = c.Drawn();
        result = change(c);
        drawn = c.Drawn();
        const Bitmap& fb = g.Framebuffer();
        at = c.Where(fb.Width(), fb.Height());
    }
    TraceIfChanged(wasDrawn, drawn, at);
    return result;
}

}  // namespace

// The system's cursors are shared: every load gives the same handle, and it is never destroyed.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance || !IS_INTRESOURCE(name)) {
        // Programs of this device carry no cursor resources.
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    auto id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
    uint32_t handle = Gdi().SystemCursor(id);
    if (!handle) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return HCURSOR(handle);
}

BOOL DestroyCursor(HCURSOR cursor) {
    Device& d = Device::Current();
    if (!d.Handles().Get<Icon>(cursor.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Gdi().IsSystemCursor(cursor.value)) return TRUE;
    return d.Handles().Close(cursor.value) ? TRUE : FALSE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    if (cursor && !Device::Current().Handles().Get<Icon>(cursor.value)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return HCURSOR(ChangeCursor([&](ScreenCursor& c) { return c.Set(cursor.value); }));
}

HCURSOR GetCursor() {
    Graphics& g = Gdi();
    std::lock_guard lock(g.Mutex());
    return HCURSOR(g.Cursor().Current());
}

int ShowCursor(BOOL show) {
    return ChangeCursor([&](ScreenCursor& c) { return c.Show(show != FALSE); });
}
