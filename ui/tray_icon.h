// The notification-area icon of the main window.
#pragma once

#include <windows.h>

#define ID_TRAY_ICON 5000
#define WM_TRAY_NOTIFY 3025

// Fills the icon record and hands it to the shell with `operation`; the shell's result.
BOOL NotifyTrayIcon(HWND owner, DWORD operation, UINT id, HICON icon);
void AddTrayIcon(HWND owner, UINT id, HICON icon);
void RemoveTrayIcon(HWND owner, UINT id);
