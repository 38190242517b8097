// The About dialog: banner, about text and logo; a tap opens the maker's web site.
#pragma once

#include <windows.h>

// The dialog procedure of dialog template 131 (IDD_ABOUT).
BOOL CALLBACK About(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the dialog, modeless and owned by `owner`, from the template in `instance`.
HWND OpenAboutDialog(HINSTANCE instance, HWND owner);
