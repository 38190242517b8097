// A popup menu that owns its handle: created empty, destroyed when the wrapper ends.
#pragma once

#include <windows.h>

class PopupMenu {
public:
    PopupMenu();
    ~PopupMenu();

    // "-" is a separator; otherwise a string item, or a popup item when `isPopup` is set,
    // grayed when not `enabled`.
    void AddItem(const WCHAR* text, UINT command, BOOL isPopup, BOOL enabled);
    // Opens the menu with its bottom-left corner at (x, y); the chosen command reaches
    // `owner` later as a WM_COMMAND.
    void Track(int x, int y, HWND owner);

private:
    PopupMenu(const PopupMenu&);
    PopupMenu& operator=(const PopupMenu&);

    HMENU menu;
};
