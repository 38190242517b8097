/*
 * Builds a menu item by item and shows it at a point on the screen; items must be added before
 * Track is called.
 */
#include "ui/popup_menu.h"

#include <string.h>

PopupMenu::PopupMenu() : menu(CreatePopupMenu()) {}

PopupMenu::~PopupMenu() {
    if (menu) DestroyMenu(menu);
}

void PopupMenu::AddItem(const WCHAR* text, UINT command, BOOL isPopup, BOOL enabled) {
    // Tested first, so a separator ignores the other arguments.
    if (wcscmp(text, TEXT("-")) == 0) {
        AppendMenuW(menu, MF_SEPARATOR, 0, NULL);
        return;
    }
    UINT flags = isPopup ? MF_POPUP : MF_STRING;
    if (!enabled) flags |= MF_GRAYED;
    AppendMenuW(menu, flags, command, text);
}

void PopupMenu::Track(int x, int y, HWND owner) {
    TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN, x, y, owner, NULL);
}
