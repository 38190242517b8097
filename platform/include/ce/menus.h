// Menus: popup menus built at run time or loaded from a menu resource, and tracking one
// on the screen until the user picks an item or taps elsewhere.
#pragma once

#include "ce/base.h"
#include "ce/user.h"

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_END 0x00000080L  // in a menu resource: the last item of its level

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// A menu resource (RT_MENU) of the module, as a menu bar whose items are its popups.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
#define LoadMenu LoadMenuW
// Destroys the menu and every popup it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// With MF_POPUP, `idOrPopup` is the popup's HMENU value, which then belongs to this menu.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
#define AppendMenu AppendMenuW
#define InsertMenu InsertMenuW
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // a removed popup lives on
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // a deleted popup is destroyed
// The item's former MF_GRAYED / MF_DISABLED state, or -1 (0xFFFFFFFF) when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);

// Shows the popup at (x, y) in screen coordinates, aligned by `flags`, and returns once the
// user has picked an item or tapped outside it. The picked item's WM_COMMAND is posted to
// `owner` (with TPM_RETURNCMD its id is returned instead); 0 when nothing was picked.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
