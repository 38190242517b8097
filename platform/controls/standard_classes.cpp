/*
 * Registers the standard control classes, each with room for a control's record, and gives the
 * controls two helpers, one that sends notifications to the parent and one that sets a window's
 * tap-through flag.
 */
#include "platform/controls/standard_classes.h"

#include "platform/gwes/window_system.h"

namespace ce {

void RegisterStandardControls(WindowSystem& ws) {
    auto lock = ws.Lock();
    for (WNDCLASSW wc : {ButtonClass(), StaticClass(), EditClass(), ComboBoxClass(), ComboListClass(),
                         PopupMenuClass(), MenuBarClass(), DialogClass(), TreeViewClass()}) {
        // ControlState reads slot 0, so a class that asks for no extra bytes gets four; a size of
        // its own is kept.
        if (!wc.cbWndExtra) wc.cbWndExtra = 4;  // the control's record
        uint32_t error = 0;
        ws.classes.Register(wc, 0, &error);  // the platform's classes: every process sees them
    }
}

void NotifyParent(HWND control, int code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 static_cast<LPARAM>(control.value));
}

void SetTapThrough(HWND hwnd, bool through) {
    auto& ws = Gwes();
    auto lock = ws.Lock();
    if (auto w = ws.Find(hwnd.value)) w->tapThrough = through;
}

}  // namespace ce
