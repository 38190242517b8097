// Shell_NotifyIcon hands the request to the shell's taskbar, which keeps the icons; every
// call leaves a "tray" event, whatever its outcome.
#include <windows.h>

#include "platform/kernel/device.h"
#include "platform/shell/notify_icons.h"
#include "platform/shell/taskbar.h"

namespace {

// Rejected calls are traced too, so a value outside the three NIM_ operations needs a name as
// well.
const char* OpName(DWORD message) {
    switch (message) {
        case NIM_ADD:
            return "add";
        case NIM_MODIFY:
            return "modify";
        case NIM_DELETE:
            return "delete";
        default:
            return "unknown";
    }
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
    DWORD error = ERROR_SUCCESS;
    bool ok = false;
    if (!data || data->cbSize != sizeof(NOTIFYICONDATAW) || message > NIM_DELETE) {
        error = ERROR_INVALID_PARAMETER;
    } else if (HWND bar = FindWindowW(ce::kTaskbarClass, nullptr); !bar) {
        error = ERROR_INVALID_WINDOW_HANDLE;  // no shell running
    } else {
        // The request lives on this stack frame. That works because SendMessageW returns only
        // after the taskbar has handled it, and the same record brings the error back.
        ce::shell::NotifyIconRequest request{*data};
        ok = SendMessageW(bar, ce::shell::kNotifyIconRequest, message, reinterpret_cast<LPARAM>(&request)) !=
             0;
        // A zero result with no error filled in means the request got no proper answer, so it is
        // reported like a missing taskbar.
        if (!ok) error = request.error ? request.error : ERROR_INVALID_WINDOW_HANDLE;
    }
    ce::Device::Current().TraceLog().Record("tray",
                                            {{"op", OpName(message)},
                                             {"hwnd", static_cast<int64_t>(data ? data->hWnd.value : 0)},
                                             {"id", static_cast<int64_t>(data ? data->uID : 0)},
                                             {"ok", ok}});
    // Set last, after the trace is recorded, so that nothing done in between can replace the
    // caller's error code.
    if (!ok) SetLastError(error);
    return ok ? TRUE : FALSE;
}

namespace ce::probe {

// The taskbar fills the local vector during the synchronous send; with no taskbar it stays empty.
std::vector<NotifyIconView> NotifyIcons() {
    std::vector<NotifyIconView> icons;
    if (HWND bar = FindWindowW(kTaskbarClass, nullptr))
        SendMessageW(bar, shell::kListNotifyIcons, 0, reinterpret_cast<LPARAM>(&icons));
    return icons;
}

}  // namespace ce::probe
