// The picker's window and its three controls, built the same way for both pickers; where
// the two differ (class name, control ids, first content) a variant says how.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "pickers/picker_record.h"

struct PickerVariant {
    const WCHAR* classBase;  // the class name's base; each opening adds its own suffix
    int targetLineId;
    int treeId;
    int argumentsLineId;
    WNDPROC windowProc;
    BOOL appletPicker;  // the applet picker; otherwise the program picker
};

extern const PickerVariant appletPickerVariant;
extern const PickerVariant filePickerVariant;

// The program's icon, its menu-bar resource and the commands of that bar's two buttons.
const int IDI_PICKER_ICON = 101;
const int IDR_PICKER_MENUBAR = 102;
const int IDM_PICKER_OK = 40000;
const int IDM_PICKER_CANCEL = 40001;

BOOL RegisterPickerClass(const PickerVariant* variant, HINSTANCE instance, const WCHAR* className);
int CreatePickerWindow(PickerRecord* record, const PickerVariant* variant, HINSTANCE instance, int showCommand,
                       const WCHAR* title);
int CreatePickerControls(PickerRecord* record, const PickerVariant* variant);
int CreatePickerImages(PickerRecord* record);
void CreateTreeFont();
// Fits the window to the screen again and moves the three controls, without repainting, to
// its client area above the menu bar.
void LayoutPickerControls(HWND window, const PickerVariant* variant);
void RunPickerLoop(PickerRecord* record);

LRESULT CALLBACK AppletPickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK FilePickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The tree's notifications, by code.
LRESULT OnPickerNotify(HWND window, const PickerVariant* variant, const NMHDR* header);
// The target of `node` and whether "OK" may return it, into `target` (MAX_PATH units).
void ComputePickerTarget(const PickerVariant* variant, HWND tree, HTREEITEM node, WCHAR* target,
                         bool* acceptable);
