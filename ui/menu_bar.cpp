/*
 * Wraps the shell's menu bar, which is driven as a toolbar through messages. Create must come
 * first, because the other methods send to the window it stores. Buttons are addressed by
 * position, so each insertion or deletion shifts those after it.
 */
#include "ui/menu_bar.h"

#include <aygshell.h>
#include <commctrl.h>

// The menu-bar definition, its menu and its strings share this resource id.
#define IDR_MENUBAR 102

HWND MenuBar::Create(HWND owner, HINSTANCE resourceInstance) {
    instance = resourceInstance;
    SHMENUBARINFO info = {};
    info.cbSize = sizeof(info);
    info.hwndParent = owner;
    info.dwFlags = 0;
    info.nToolBarId = IDR_MENUBAR;
    info.hInstRes = resourceInstance;
    info.nBmpId = 0;
    info.cBmpImages = 0;
    // The shell returns the new window in hwndMB.
    window = SHCreateMenuBar(&info) ? info.hwndMB : NULL;
    return window;
}

BOOL MenuBar::InsertButton(int position, const WCHAR* text, int command) {
    TBBUTTON button = {};
    // No picture, so the key shows text alone.
    button.iBitmap = I_IMAGENONE;
    button.idCommand = command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = TBSTYLE_AUTOSIZE;
    button.dwData = 0;
    button.iString = (INT_PTR)text;  // the text itself, not a string-table id
    return SendMessage(window, TB_INSERTBUTTON, (WPARAM)position, (LPARAM)&button) != 0;
}

BOOL MenuBar::DeleteButton(int position) {
    return SendMessage(window, TB_DELETEBUTTON, (WPARAM)position, 0) != 0;
}
