// The page's menu bar: made from the program's menu-bar resource, its soft keys replaced.
#pragma once

#include <windows.h>

struct MenuBar {
    HINSTANCE instance;
    HWND window;  // none until Create succeeds

    // Records the instance; the new menu-bar window, or none when the shell refuses it.
    HWND Create(HWND owner, HINSTANCE resourceInstance);
    // A text-only soft key; true when the menu bar accepts it.
    BOOL InsertButton(int position, const WCHAR* text, int command);
    BOOL DeleteButton(int position);
};
