// The Pocket PC shell's menu bar (the soft-key bar along the bottom of the screen) and its
// helpers for activation and setting changes.
#pragma once

#include "ce/base.h"
#include "ce/user.h"

// A menu-bar definition (resource type SHMENUBAR, stored as RCDATA) is 16-bit words: the
// menu id, the button count, then per button the image, command, state, style, string id,
// 0 and the index of its popup in the menu (NOMENU for none).

#define NOMENU 0xFFFF

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

// Crosses from the program to the shell, so it keeps the device's 36-byte layout.
typedef struct tagSHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;  // the menu-bar resource's id (or an HMENU value with SHCMBF_HMENU)
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;  // out: the menu bar
    COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;
#ifdef __cplusplus
static_assert(sizeof(SHMENUBARINFO) == 36, "SHMENUBARINFO keeps the device's size");
static_assert(offsetof(SHMENUBARINFO, nToolBarId) == 12 && offsetof(SHMENUBARINFO, hwndMB) == 28,
              "SHMENUBARINFO keeps the device's offsets");
#endif

// Creates the menu bar of `hwndParent` along the bottom of the screen from the definition,
// its menu and the module's string table. FALSE when the owner or a resource is missing.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
HWND SHFindMenuBar(HWND owner);

#define SHCMBM_SETSUBMENU (WM_USER + 400)
#define SHCMBM_GETSUBMENU (WM_USER + 401)  // lParam: a button's command; its popup
#define SHCMBM_GETMENU (WM_USER + 402)

// What a top-level window keeps for the shell between activations.
typedef struct {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
} SHACTIVATEINFO, *PSHACTIVATEINFO;
#ifdef __cplusplus
static_assert(sizeof(SHACTIVATEINFO) == 12, "SHACTIVATEINFO keeps the device's size");
#endif

#define SHA_INPUTDIALOG 0x00000001

// WM_ACTIVATE: remembers the focus when the window is left and gives it back when it is
// activated again.
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
// WM_SETTINGCHANGE: after a change of the screen (or the input panel) a window that filled
// the work area is fitted to the new one.
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);
