// Resource identifiers of the tray program's resource script; the code names the ones it loads.
#pragma once

#define IDI_APP 101
#define IDR_MENUBAR 102
#define IDS_OK 103
#define IDS_CANCEL 104
#define IDB_CURSORS 129
#define IDD_ABOUT 131

// The soft keys of the menu-bar resource, and the item of its menu.
#define IDM_OK 40000
#define IDM_CANCEL 40001
#define IDM_MENU_ABOUT 32775
