// What one opening of a picker holds: its windows, the program's instance, and the image list
// and icon strip it releases before it returns. The caller provides the storage.
#pragma once

#include <windows.h>
#include <commctrl.h>

struct PickerRecord {
    HWND window;
    HWND owner;
    HINSTANCE instance;
    HWND tree;
    HIMAGELIST imageList;
    HBITMAP iconStrip;
};
