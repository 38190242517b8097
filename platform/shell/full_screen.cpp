// SHFullScreen: a top-level window hides the taskbar, the Start icon or the input panel's
// button for as long as it is in front; the taskbar follows the foreground window.
#include "platform/shell/full_screen.h"

#include <aygshell.h>

#include "platform/gwes/window_system.h"
#include "platform/shell/taskbar.h"

namespace ce {

DWORD ShellPartsHiddenBy(HWND window) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = ws.Find(window.value);
    return w ? w->shellHides : 0;
}

DWORD ShellPartsHiddenByForeground() {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    auto w = ws.Find(ws.foreground);
    return w ? w->shellHides : 0;
}

}  // namespace ce

using namespace ce;

BOOL SHFullScreen(HWND window, DWORD state) {
    auto& ws = Gwes();
    {
        auto lock = ws.Lock();
        auto w = ws.Find(window.value);
        if (!w || w->IsChild() || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        struct Pair {
            DWORD show, hide;
        };
        for (Pair p : {Pair{SHFS_SHOWTASKBAR, SHFS_HIDETASKBAR}, Pair{SHFS_SHOWSIPBUTTON, SHFS_HIDESIPBUTTON},
                       Pair{SHFS_SHOWSTARTICON, SHFS_HIDESTARTICON}}) {
            if (state & p.hide) w->shellHides |= p.hide;
            if (state & p.show) w->shellHides &= ~p.hide;  // asking for both shows it
        }
        if (auto bar = ws.Find(ws.foregroundWatcher); bar && bar->thread)
            ws.Post(*ws.QueueOf(*bar->thread),
                    ws.MakeMsg(bar->handle, kForegroundChanged, 0, 0, ws.stylus.pos));
        // The window's own soft-key bar redraws its input-panel button.
        for (auto& [h, x] : ws.windows)
            if (x->owner == window.value && x->followsOwner) ws.Invalidate(*x, nullptr, false);
    }
    return TRUE;
}
