// The Pocket PC shell's helpers for dialogs and pictures.
#pragma once

#include "ce/base.h"
#include "ce/gdi.h"
#include "ce/user.h"

// SHInitDialog: what the shell does to a dialog as it starts.
#define SHIDIM_FLAGS 0x0001

#define SHIDIF_DONEBUTTON 0x0001          // an "ok" button in the title bar: WM_COMMAND IDOK
#define SHIDIF_SIZEDLG 0x0002             // the work area above the input panel
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004   // the whole screen below the title bar
#define SHIDIF_SIPDOWN 0x0008             // the input panel goes down
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010 // full screen, no room kept for a menu bar
#define SHIDIF_EMPTYMENU 0x0020           // an empty menu bar under the dialog
#define SHIDIF_WANTSCROLLBAR 0x0040

typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;

// FALSE when the record or the dialog is not usable. A full-screen dialog is shown and kept
// filling the screen below the title bar when the screen turns.
BOOL SHInitDialog(PSHINITDLGINFO info);

// SHFullScreen's states: what of the shell's chrome the window wants shown while it is in front.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020
// FALSE for a window that is not a top-level window.
BOOL SHFullScreen(HWND window, DWORD state);

// Reads a .jpg/.jpeg, .gif (first frame), .png or .bmp file into a new bitmap; NULL for a
// missing, unknown, cut-short or corrupt file.
HBITMAP SHLoadImageFile(LPCWSTR fileName);
