// The tray icon: the program icon with a callback message and no tip.
#include "ui/tray_icon.h"


BOOL NotifyTrayIcon(HWND owner, DWORD operation, UINT id, HICON icon) {
    NOTIFYICONDATA data = {};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = WM_TRAY_NOTIFY;
    data.hIcon = icon;
    data.szTip[0] = 0;
    return Shell_NotifyIcon(operation, &data);
}

void AddTrayIcon(HWND owner, UINT id, HICON icon) {
    NotifyTrayIcon(owner, NIM_ADD, id, icon);
}

void RemoveTrayIcon(HWND owner, UINT id) {
    NotifyTrayIcon(owner, NIM_DELETE, id, NULL);
}
